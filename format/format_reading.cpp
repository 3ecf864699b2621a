// Reading a conversion directive in full (flags, width, precision, length) and handing it to its
// conversion.
#include "format/format_reading.h"

#include <climits>

namespace formatter {

namespace {

// A decimal number in the format, saturated so that a huge width cannot overflow.
int ReadNumber(const char*& p) {
  int value = 0;
  for (; IsDigit(*p); ++p) {
    const int digit = *p - '0';
    value = value > (INT_MAX - digit) / 10 ? INT_MAX : value * 10 + digit;
  }
  return value;
}

// The characters that may stand between '%' and the conversion letter.
struct DirectiveParts {
  bool part[256];
  constexpr DirectiveParts() : part() {
    for (const char c : "-+ 0#*.123456789hljzt") part[static_cast<unsigned char>(c)] = true;
    part[0] = false;
  }
};
constexpr DirectiveParts kDirectiveParts;

}  // namespace

void ReadDirective(const char*& p, Directive& directive, va_list& args) {
  if (!kDirectiveParts.part[static_cast<unsigned char>(*p)]) {
    directive.conversion = *p;  // the common bare "%s" or "%d"
    return;
  }
  for (;; ++p) {
    switch (*p) {
      case '-':
        directive.left = true;
        continue;
      case '+':
        directive.plus = true;
        continue;
      case ' ':
        directive.space = true;
        continue;
      case '0':
        directive.zero = true;
        continue;
      case '#':
        directive.alternate = true;
        continue;
      default:
        break;
    }
    break;
  }
  if (*p == '*') {
    ++p;
    const int width = va_arg(args, int);
    if (width < 0) {
      directive.left = true;  // a negative width given through * means - and its magnitude
      directive.width = static_cast<size_t>(-static_cast<int64_t>(width));
    } else {
      directive.width = static_cast<size_t>(width);
    }
  } else if (IsDigit(*p)) {
    directive.width = static_cast<size_t>(ReadNumber(p));
  }
  if (*p == '.') {
    ++p;
    if (*p == '*') {
      ++p;
      directive.precision = PrecisionArgument(args);
    } else {
      directive.precision = ReadNumber(p);
    }
  }
  switch (*p) {
    case 'h':
      ++p;
      directive.length = Length::kShort;
      if (*p == 'h') {
        ++p;
        directive.length = Length::kChar;
      }
      break;
    case 'l':
      ++p;
      directive.length = Length::kLong;
      if (*p == 'l') {
        ++p;
        directive.length = Length::kLongLong;
      }
      break;
    case 'j':
      ++p;
      directive.length = Length::kIntMax;
      break;
    case 'z':
      ++p;
      directive.length = Length::kSize;
      break;
    case 't':
      ++p;
      directive.length = Length::kPtrDiff;
      break;
    default:
      break;
  }
  directive.conversion = *p;
}

namespace {

// Formats one conversion; false when the letter is not one this formatter knows.
bool FormatConversion(Output& out, const Directive& directive, va_list& args) {
  const bool plainLength = directive.length == Length::kDefault;
  switch (directive.conversion) {
    case 'd':
    case 'i': {
      const int64_t value = ReadSigned(directive, args);
      const uint64_t magnitude =
          value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
      FormatInteger(out, directive, magnitude, value < 0, true);
      return true;
    }
    case 'u':
    case 'o':
    case 'x':
    case 'X':
      FormatInteger(out, directive, ReadUnsigned(directive, args), false, false);
      return true;
    case 'c': {
      if (!plainLength) return false;  // wide characters are not supported
      const char c = static_cast<char>(va_arg(args, int));
      FormatPlain(out, directive, &c, 1);
      return true;
    }
    case 's':
      if (!plainLength) return false;  // wide texts are not supported
      FormatString(out, directive, va_arg(args, const char*));
      return true;
    case 'p': {
      if (!plainLength) return false;
      const void* pointer = va_arg(args, const void*);
      if (pointer == nullptr) {
        Directive nil = directive;
        nil.precision = -1;
        FormatPlain(out, nil, "(nil)", 5);
      } else {
        // glibc shows a + or space flag before a pointer as before a positive number.
        FormatInteger(out, directive, reinterpret_cast<uintptr_t>(pointer), false, true);
      }
      return true;
    }
    case 'f':
    case 'F':
    case 'e':
    case 'E':
    case 'g':
    case 'G':
      if (!plainLength && directive.length != Length::kLong) return false;  // %lf is %f
      FormatFloat(out, directive, va_arg(args, double));
      return true;
    case '%':
      out.Put('%');
      return true;
    default:
      return false;  // %n among them: nothing is ever written through an argument
  }
}

}  // namespace

const char* FormatDirective(Output& out, const char* percent, va_list& args) {
  const char* p = percent + 1;
  Directive directive;
  ReadDirective(p, directive, args);
  if (FormatConversion(out, directive, args)) return p + 1;
  // Unknown: copied as written, up to and including the letter (if any).
  if (*p != '\0') ++p;
  out.Write(percent, static_cast<size_t>(p - percent));
  return p;
}

}  // namespace formatter
