// The fixed notation of the invoice's amounts (%.2f, %.3f): the common directive's own route.
#include <cmath>
#include <cstring>

#include "format/format_parts.h"

namespace formatter {

// %.Nf (N one digit) without flags or width, as every amount of an invoice is written: the
// integer digits and the decimals each copied as one block straight behind the sign, where the
// room holds both blocks. Anything else (not finite, long, little room) takes the general path.
void FormatPlainFixed(Output& out, int precision, char conversion, double value) {
  constexpr size_t kRun = Output::kWordRun;
  Directive directive;
  directive.precision = precision;
  directive.conversion = conversion;
  if (__builtin_expect(!std::isfinite(value) || out.Room() < 2 * kRun + 2, 0)) {
    FormatFloat(out, directive, value);
    return;
  }
  // Room for every answer, and a block read never leaves the buffer.
  char digitBuffer[kDigitBufferSize + kRun];
  DigitRecord record{};
  record.mode = 'f';
  if (ConvertForFormat(value, precision, &record, digitBuffer, kDigitBufferSize) != 0) return;
  const char sign = record.sign == '-' ? '-' : '\0';
  const size_t integerDigits = static_cast<size_t>(record.exponent);
  if (record.length - record.exponent != precision || integerDigits > kRun) {
    LayOutFloat(out, directive, record, precision, sign);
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
