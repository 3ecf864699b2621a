// What the plug-in's formatter must print for one floating directive, built from the C
// library's printf: the library formats the value, and two rules of the plug-in are laid over
// it. A zero is printed without a minus sign, and a value exactly halfway between two
// printable results is rounded away from zero where the C library rounds it to even. The tie
// is found from the value's exact decimal expansion, worked out here with integers.
//
// Shared by the unit tests and the formatter's fuzz target.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace format_reference {

// The C library's output, however long.
inline std::string LibcV(const char* format, va_list values) {
  va_list again;
  va_copy(again, values);
  const int length = std::vsnprintf(nullptr, 0, format, values);
  std::string text(length > 0 ? static_cast<size_t>(length) + 1 : 1, '\0');
  if (length > 0) std::vsnprintf(&text[0], text.size(), format, again);
  va_end(again);
  text.resize(length > 0 ? static_cast<size_t>(length) : 0);
  return text;
}

inline std::string Libc(const char* format, ...) {
  va_list values;
  va_start(values, format);
  std::string text = LibcV(format, values);
  va_end(values);
  return text;
}

// The exact decimal expansion of |value|, finite and not zero: its significant digits without
// trailing zeros, and the power of ten of the first one.
struct Expansion {
  std::string digits;
  int exponent = 0;
};

inline Expansion ExactExpansion(double value) {
  // |value| = m x 2^e = (m x 5^-e) / 10^-e for e < 0, and m x 2^e for e >= 0: an integer in
  // base 10^9 limbs (lowest first) and a count of decimals.
  int e = 0;
  const double fraction = std::frexp(std::fabs(value), &e);
  const uint64_t m = static_cast<uint64_t>(std::ldexp(fraction, 53));
  e -= 53;
  constexpr uint32_t kBase = 1000000000;
  std::vector<uint32_t> limbs = {static_cast<uint32_t>(m % kBase),
                                 static_cast<uint32_t>(m / kBase % kBase),
                                 static_cast<uint32_t>(m / kBase / kBase)};
  const auto multiply = [&limbs](uint32_t factor) {
    uint64_t carry = 0;
    for (uint32_t& limb : limbs) {
      const uint64_t product = uint64_t{limb} * factor + carry;
      limb = static_cast<uint32_t>(product % kBase);
      carry = product / kBase;
    }
    while (carry != 0) {
      limbs.push_back(static_cast<uint32_t>(carry % kBase));
      carry /= kBase;
    }
  };
  int decimals = 0;
  for (int left = e; left > 0; left -= 29) multiply(uint32_t{1} << (left < 29 ? left : 29));
  for (int left = -e; left > 0; left -= 13) {
    uint32_t power = 1;
    for (int i = 0; i < (left < 13 ? left : 13); ++i) power *= 5;
    multiply(power);
  }
  if (e < 0) decimals = -e;

  std::string text;
  for (size_t i = limbs.size(); i-- > 0;) {
    char limb[16];
    std::snprintf(limb, sizeof limb, i + 1 == limbs.size() ? "%u" : "%09u", limbs[i]);
    text += limb;
  }
  const size_t first = text.find_first_not_of('0');
  const size_t last = text.find_last_not_of('0');
  Expansion expansion;
  expansion.digits = text.substr(first, last - first + 1);
  expansion.exponent = static_cast<int>(text.size() - first) - 1 - decimals;
  return expansion;
}

// Where the conversion (f, e or g, either case) with this precision (-1: none) rounds a value.
struct Rounding {
  bool tie = false;            // the value lies exactly halfway between two results
  bool truncatedEven = false;  // the result nearer zero ends in an even digit...
  char truncatedDigit = '0';   // ...this one
  int exponent = 0;            // power of ten of the value's first digit
};

inline Rounding RoundingOf(double value, char conversion, int precision) {
  Rounding rounding;
  if (!std::isfinite(value) || value == 0.0) return rounding;
  if (precision < 0) precision = 6;
  const Expansion expansion = ExactExpansion(value);
  long kept;  // significant digits the conversion keeps; the next one decides the rounding
  switch (conversion | 0x20) {
    case 'f':
      kept = static_cast<long>(expansion.exponent) + 1 + precision;
      break;
    case 'e':
      kept = static_cast<long>(precision) + 1;
      break;
    default:
      kept = precision == 0 ? 1 : precision;
      break;
  }
  rounding.exponent = expansion.exponent;
  rounding.tie = kept >= 0 && static_cast<long>(expansion.digits.size()) == kept + 1 &&
                 expansion.digits.back() == '5';
  if (rounding.tie && kept > 0) rounding.truncatedDigit = expansion.digits[kept - 1];
  rounding.truncatedEven = rounding.tie && (rounding.truncatedDigit - '0') % 2 == 0;
  return rounding;
}

// The C library's e or f output at a tie whose even digit nearer zero is `truncated`: where
// the library's number ends in that digit (it rounded the tie to even), the digit is raised,
// which rounds the tie away from zero; an even digit is never a 9, so nothing carries and the
// text keeps its length. Where it ends otherwise, the library rounded away already.
inline std::string BumpLastDigit(std::string text, bool exponentStyle, char truncated) {
  const size_t end = exponentStyle ? text.find_first_of("eE") : text.size();
  char& last = text[text.find_last_of("0123456789", end - 1)];
  if (last == truncated) ++last;
  return text;
}

// A directive's flags, width and precision (-1: none); no '*'.
struct Directive {
  bool left = false, plus = false, space = false, zero = false, alternate = false;
  size_t width = 0;
  int precision = -1;
  char conversion = '\0';
};

inline Directive ParseDirective(const std::string& text) {
  Directive directive;
  size_t i = 1;
  for (; i < text.size() && std::strchr("-+ 0#", text[i]) != nullptr; ++i) {
    directive.left |= text[i] == '-';
    directive.plus |= text[i] == '+';
    directive.space |= text[i] == ' ';
    directive.zero |= text[i] == '0';
    directive.alternate |= text[i] == '#';
  }
  directive.width = std::strtoul(text.c_str() + i, nullptr, 10);
  const size_t point = text.find('.');
  if (point != std::string::npos) directive.precision = std::atoi(text.c_str() + point + 1);
  directive.conversion = text.back();
  return directive;
}

// A g conversion at a tie whose digit nearer zero is even. No carry follows, so the style is
// the one the C library chose: the e or f digits with the last one raised, the
// trailing zeros dropped as g drops them, and the field padded as printf pads it.
inline std::string TieAwayG(const Directive& directive, double value, const Rounding& rounding) {
  const int exponent = rounding.exponent;
  const int significant =
      directive.precision < 0 ? 6 : (directive.precision == 0 ? 1 : directive.precision);
  const bool exponentStyle = exponent < -4 || exponent >= significant;
  const int precision = exponentStyle ? significant - 1 : significant - 1 - exponent;
  const char letter = exponentStyle ? (directive.conversion == 'G' ? 'E' : 'e') : 'f';
  const std::string format = std::string("%#.*") + letter;
  std::string number = BumpLastDigit(Libc(format.c_str(), precision, std::fabs(value)),
                                     exponentStyle, rounding.truncatedDigit);
  if (!directive.alternate) {
    const size_t mantissaEnd = exponentStyle ? number.find_first_of("eE") : number.size();
    size_t cut = number.find_last_not_of('0', mantissaEnd - 1);
    if (number[cut] != '.') ++cut;
    number.erase(cut, mantissaEnd - cut);
  }
  const std::string sign = std::signbit(value) ? "-"
                           : directive.plus    ? "+"
                           : directive.space   ? " "
                                               : "";
  const size_t length = sign.size() + number.size();
  const size_t padding = directive.width > length ? directive.width - length : 0;
  if (directive.left) return sign + number + std::string(padding, ' ');
  if (directive.zero) return sign + std::string(padding, '0') + number;
  return std::string(padding, ' ') + sign + number;
}

// One floating directive ("%...f" and so on, with its precision resolved: no '*') and the
// value. A zero is formatted without its sign, and a tie the C library rounded to an even
// digit nearer zero is rounded away from zero. One more correction: where a g conversion with #
// takes the e style, the standard makes it the e conversion with precision P-1, and glibc
// drops the zeros that # keeps when rounding carries the value up to 10^P (999999.5 with %#g
// gives "1.e+06" instead of "1.00000e+06"); the reference then comes from that e conversion.
inline std::string FloatReference(const std::string& text, double value) {
  if (value == 0.0) value = 0.0;
  const Directive directive = ParseDirective(text);
  const char conversion = directive.conversion;
  const Rounding rounding = RoundingOf(value, conversion, directive.precision);
  if (rounding.tie && rounding.truncatedEven) {
    switch (conversion | 0x20) {
      case 'f':
        return BumpLastDigit(Libc(text.c_str(), value), false, rounding.truncatedDigit);
      case 'e':
        return BumpLastDigit(Libc(text.c_str(), value), true, rounding.truncatedDigit);
      default:
        return TieAwayG(directive, value, rounding);
    }
  }
  const bool alternateG = (conversion == 'g' || conversion == 'G') && directive.alternate &&
                          std::isfinite(value) && value != 0.0;
  if (!alternateG) return Libc(text.c_str(), value);
  int significant = directive.precision < 0 ? 6 : directive.precision;
  if (significant == 0) significant = 1;
  const std::string exponentStyle = Libc("%.*e", significant - 1, value);
  const int exponent = std::atoi(exponentStyle.c_str() + exponentStyle.find('e') + 1);
  if (exponent < significant && exponent >= -4) return Libc(text.c_str(), value);
  // Flags and width stay; the precision, a length letter and the conversion are replaced.
  const std::string asE = text.substr(0, std::min(text.find_first_of(".lL"), text.size() - 1)) +
                          "." + std::to_string(significant - 1) + (conversion == 'g' ? "e" : "E");
  return Libc(asE.c_str(), value);
}

}  // namespace format_reference
