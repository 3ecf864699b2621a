// The invoice's amounts (%.2f, %.3f): %.Nf with a one-digit precision, no flags and no width,
// the formatter's one fast route for the fixed notation. The digits come from the digit
// conversion, as every e, f and g digit does (for an amount its integer arithmetic answers);
// they are laid out here as two block copies where the general layout (LayOutFloat) would build
// a field, with the same bytes.
#include <cmath>
#include <cstring>

#include "format/format_parts.h"

namespace formatter {

namespace {

// The directive the fast route stands for, for the general path.
Directive PlainFixed(int precision, char conversion) {
  Directive directive;
  directive.precision = precision;
  directive.conversion = conversion;
  return directive;
}

__attribute__((noinline, cold)) void FormatInGeneral(Output& out, int precision, char conversion,
                                                     double value) {
  FormatFloat(out, PlainFixed(precision, conversion), value);
}

__attribute__((noinline, cold)) void LayOutInGeneral(Output& out, int precision, char conversion,
                                                     const DigitRecord& record, char sign) {
  LayOutFloat(out, PlainFixed(precision, conversion), record, precision, sign);
}

}  // namespace

// The integer digits and the decimals are each copied as one block straight behind the sign,
// where the room holds both blocks. Anything else (not finite, little room, more integer digits
// than a block holds) takes the general path.
void FormatPlainFixed(Output& out, int precision, char conversion, double value) {
  constexpr size_t kRun = Output::kWordRun;
  if (__builtin_expect(!std::isfinite(value) || out.Room() < 2 * kRun + 2, 0)) {
    FormatInGeneral(out, precision, conversion, value);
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
    LayOutInGeneral(out, precision, conversion, record, sign);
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
