// Floating conversions: e, E, f, F, g and G of any value, infinities and NaN among them. The
// digits come from the digit-conversion routine; this file lays them out.
#include <cmath>

#include "format/format_parts.h"

namespace formatter {

namespace {

size_t Clamp(int64_t value) { return value > 0 ? static_cast<size_t>(value) : 0; }

// e+dd, e-dd or e+ddd after the digits.
size_t ExponentText(char* text, char letter, int32_t exponent) {
  size_t count = 0;
  text[count++] = letter;
  text[count++] = exponent < 0 ? '-' : '+';
  const int32_t magnitude = exponent < 0 ? -exponent : exponent;
  if (magnitude >= 100) text[count++] = static_cast<char>('0' + magnitude / 100);
  text[count++] = static_cast<char>('0' + magnitude / 10 % 10);
  text[count++] = static_cast<char>('0' + magnitude % 10);
  return count;
}

void FormatNonFinite(Output& out, const Directive& directive, double value, bool upper) {
  Field field;
  if (std::signbit(value)) {
    field.Prefix('-');
  } else if (directive.plus) {
    field.Prefix('+');
  } else if (directive.space) {
    field.Prefix(' ');
  }
  const char* text = std::isnan(value) ? (upper ? "NAN" : "nan") : (upper ? "INF" : "inf");
  field.Text(text, 3);
  Emit(out, directive, field, false);
}

// d.ddd(e|E)(+|-)dd from `significant` requested digits, of which `record` holds the first
// record.length; `fractionShown` digits follow the point (zeros past the given ones).
void LayOutExponential(Field& field, const DigitRecord& record, size_t available,
                       size_t fractionShown, bool point, char* exponentText, char letter) {
  field.Text(record.digits, 1);
  if (point) field.Text(".", 1);
  const size_t fractionGiven = available - 1 < fractionShown ? available - 1 : fractionShown;
  field.Text(record.digits + 1, fractionGiven);
  field.Fill('0', fractionShown - fractionGiven);
  field.Text(exponentText, ExponentText(exponentText, letter, record.exponent));
}

// Fixed notation from significant digits with the first at 10^record.exponent: `available`
// of them are given, `fractionShown` digits follow the point.
void LayOutFixedFromSignificant(Field& field, const DigitRecord& record, size_t available,
                                size_t fractionShown, bool point) {
  const int32_t exponent = record.exponent;
  if (exponent >= 0) {
    const size_t integerDigits = static_cast<size_t>(exponent) + 1;
    const size_t integerGiven = available < integerDigits ? available : integerDigits;
    field.Text(record.digits, integerGiven);
    field.Fill('0', integerDigits - integerGiven);
    if (point) field.Text(".", 1);
    const size_t fractionGiven =
        available - integerGiven < fractionShown ? available - integerGiven : fractionShown;
    field.Text(record.digits + integerGiven, fractionGiven);
    field.Fill('0', fractionShown - fractionGiven);
  } else {
    field.Text("0", 1);
    if (point) field.Text(".", 1);
    const size_t leadingZeros = static_cast<size_t>(-exponent) - 1;
    field.Fill('0', leadingZeros);
    const size_t rest = fractionShown - leadingZeros;
    const size_t given = available < rest ? available : rest;
    field.Text(record.digits, given);
    field.Fill('0', rest - given);
  }
}

}  // namespace

// Pads and lays out the digits of a finite value in any style, with `sign` ('\0' for none).
__attribute__((noinline)) void LayOutFloat(Output& out, const Directive& directive,
                                           const DigitRecord& record, int64_t precision,
                                           char sign) {
  const char conversion = directive.conversion;
  const char kind = static_cast<char>(conversion | 0x20);  // f, e or g
  const char letter = (conversion == 'E' || conversion == 'G') ? 'E' : 'e';
  const size_t available = static_cast<size_t>(record.length);
  Field field;
  if (sign != '\0') field.Prefix(sign);
  char exponentText[8];

  if (kind == 'f') {
    const size_t integerDigits = static_cast<size_t>(record.exponent);
    const size_t fraction = static_cast<size_t>(precision);
    const size_t fractionGiven = available - integerDigits;
    field.Text(record.digits, integerDigits);
    if (fraction > 0 || directive.alternate) field.Text(".", 1);
    field.Text(record.digits + integerDigits, fractionGiven);
    field.Fill('0', fraction - fractionGiven);
  } else if (kind == 'e') {
    const size_t fraction = static_cast<size_t>(precision);
    LayOutExponential(field, record, available, fraction, fraction > 0 || directive.alternate,
                      exponentText, letter);
  } else {
    const int64_t significant = precision == 0 ? 1 : precision;
    const int64_t exponent = record.exponent;
    // Without # the trailing zeros of the significant digits go, and the point with them when
    // nothing follows it.
    size_t kept = available;
    if (!directive.alternate) {
      while (kept > 1 && record.digits[kept - 1] == '0') --kept;
    }
    const int64_t total = directive.alternate ? significant : static_cast<int64_t>(kept);
    if (exponent < significant && exponent >= -4) {
      const size_t fraction = Clamp(total - 1 - exponent);
      LayOutFixedFromSignificant(field, record, kept, fraction,
                                 fraction > 0 || directive.alternate);
    } else {
      const size_t fraction = Clamp(total - 1);
      LayOutExponential(field, record, kept, fraction, fraction > 0 || directive.alternate,
                        exponentText, letter);
    }
  }
  Emit(out, directive, field, true);
}

void FormatFloat(Output& out, const Directive& directive, double value) {
  const char conversion = directive.conversion;
  if (!std::isfinite(value)) {
    FormatNonFinite(out, directive, value,
                    conversion == 'F' || conversion == 'E' || conversion == 'G');
    return;
  }
  const int64_t precision = directive.precision < 0 ? 6 : directive.precision;
  const bool fixed = conversion == 'f' || conversion == 'F';

  // Room for every answer.
  char digitBuffer[kDigitBufferSize];
  DigitRecord record{};
  int64_t requested;
  if (fixed) {
    record.mode = 'f';
    requested = precision < kMaxFractionDigits ? precision : kMaxFractionDigits;
  } else {
    // e: one digit before the point and `precision` after it; g: `precision` significant
    // digits, at least one, laid out from the e digits.
    const int64_t significant =
        (conversion | 0x20) == 'e' ? precision + 1 : (precision == 0 ? 1 : precision);
    record.mode = 'e';
    requested = significant < kMaxSignificantDigits ? significant : kMaxSignificantDigits;
  }
  if (ConvertForFormat(value, static_cast<int32_t>(requested), &record, digitBuffer,
                       kDigitBufferSize) != 0) {
    return;  // cannot happen for a finite value with this buffer
  }
  const char sign = record.sign == '-' ? '-' : directive.plus ? '+' : directive.space ? ' ' : '\0';
  LayOutFloat(out, directive, record, precision, sign);
}

}  // namespace formatter
