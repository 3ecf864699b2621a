// The invoice's amounts (%.2f, %.3f): %.Nf with a one-digit precision, no flags and no width,
// the formatter's one fast route for the fixed notation. The digits come from the digit
// conversion, as every e, f and g digit does (for an amount its integer arithmetic answers);
// they are laid out here as two block copies where the general layout (LayOutFloat) would build
// a field, with the same bytes. Inline: it is the body of the format's walk for four lines of
// every position.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstring>

#include "format/format_parts.h"

namespace formatter {

// What the fast route leaves to the general path (fixed_fast_path.cpp): a value that is not
// finite or a room too short for the block copies, and digits the blocks do not hold.
__attribute__((cold)) void FormatFixedByGeneralPath(Output& out, int precision, char conversion,
                                                    double value);
__attribute__((cold)) void LayOutFixedByGeneralPath(Output& out, int precision, char conversion,
                                                    const DigitRecord& record, char sign);

// %.Nf or %.NF (`precision` 0 to 9, `conversion` 'f' or 'F'): the integer digits and the
// decimals are each copied as one block straight behind the sign, where the room holds both
// blocks. Anything else (not finite, little room, more integer digits than a block holds)
// takes the general path.
inline __attribute__((always_inline)) void FormatPlainFixed(Output& out, int precision,
                                                            char conversion, double value) {
  constexpr size_t kRun = Output::kWordRun;
  if (__builtin_expect(!std::isfinite(value) || out.Room() < 2 * kRun + 2, 0)) {
    FormatFixedByGeneralPath(out, precision, conversion, value);
    return;
  }
  // Room for every answer, and a block read never leaves the buffer.
  char digitBuffer[kDigitBufferSize + kRun];
  DigitRecord record{};
  record.mode = 'f';
  if (ConvertForFormat(value, precision, &record, digitBuffer, kDigitBufferSize) != 0) return;
  const char sign = record.sign == '-' ? '-' : '\0';
  const size_t integerDigits = static_cast<size_t>(record.exponent);
  if (__builtin_expect(record.length - record.exponent != precision || integerDigits > kRun, 0)) {
    LayOutFixedByGeneralPath(out, precision, conversion, record, sign);
    return;
  }
  char* next = out.next;
  if (sign != '\0') *next++ = sign;
  std::memcpy(next, record.digits, kRun);
  next += integerDigits;
  if (precision > 0) *next++ = '.';
  std::memcpy(next, record.digits + integerDigits, kRun);
  out.next = next + precision;
}

}  // namespace formatter
