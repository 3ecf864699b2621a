// Integer conversions: d i u o x X, the pointer (p) and the bare %d of the common directives.
#include <type_traits>

#include "format/format_parts.h"

namespace formatter {

namespace {

// Writes the digits of `magnitude` so that they end at `end`; returns where they begin.
// Nothing for zero. The base is a constant in each loop, so no division is a real one.
char* IntegerDigits(uint64_t magnitude, char conversion, char* end) {
  char* first = end;
  if (conversion == 'o') {
    for (; magnitude != 0; magnitude >>= 3) *--first = static_cast<char>('0' + (magnitude & 7));
  } else if (conversion == 'x' || conversion == 'X' || conversion == 'p') {
    const char* digitSet = conversion == 'X' ? "0123456789ABCDEF" : "0123456789abcdef";
    for (; magnitude != 0; magnitude >>= 4) *--first = digitSet[magnitude & 15];
  } else {
    // 64-bit division is a library call on a 32-bit processor: leave the wide part early.
    for (; magnitude > UINT32_MAX; magnitude /= 10) {
      *--first = static_cast<char>('0' + magnitude % 10);
    }
    for (uint32_t rest = static_cast<uint32_t>(magnitude); rest != 0; rest /= 10) {
      *--first = static_cast<char>('0' + rest % 10);
    }
  }
  return first;
}

}  // namespace

void FormatInteger(Output& out, const Directive& directive, uint64_t magnitude, bool negative,
                   bool isSigned) {
  const char conversion = directive.conversion;
  // 22 octal digits for 64 bits end at kDigitsEnd; what follows keeps a short run's block
  // read inside the array.
  constexpr size_t kDigitsEnd = 24;
  // Filled by IntegerDigits through a pointer.
  // cppcheck-suppress unassignedVariable
  char digits[kDigitsEnd + Output::kWordRun];
  const char* first = IntegerDigits(magnitude, conversion, digits + kDigitsEnd);
  const size_t count = static_cast<size_t>(digits + kDigitsEnd - first);
  // Without a precision at least one digit is shown; precision 0 shows nothing for zero.
  const size_t minimumDigits =
      directive.precision < 0 ? 1 : static_cast<size_t>(directive.precision);
  size_t leadingZeros = minimumDigits > count ? minimumDigits - count : 0;
  if (conversion == 'o' && directive.alternate && leadingZeros == 0 &&
      (count == 0 || *first != '0')) {
    leadingZeros = 1;  // # makes an octal number start with 0
  }

  Field field;
  if (isSigned) {
    if (negative) {
      field.Prefix('-');
    } else if (directive.plus) {
      field.Prefix('+');
    } else if (directive.space) {
      field.Prefix(' ');
    }
  }
  if ((directive.alternate && magnitude != 0 && (conversion == 'x' || conversion == 'X')) ||
      conversion == 'p') {
    field.Prefix('0');
    field.Prefix(conversion == 'X' ? 'X' : 'x');
  }
  if (directive.width == 0 && leadingZeros == 0) {
    // Nothing to pad: the prefix and the digits as they are.
    for (size_t i = 0; i < field.prefixLength; ++i) out.Put(field.prefix[i]);
    out.WriteShort(first, count);
    return;
  }
  field.Fill('0', leadingZeros);
  field.Text(first, count);
  Emit(out, directive, field, directive.precision < 0);
}

int64_t ReadSigned(const Directive& directive, va_list& args) {
  switch (directive.length) {
    case Length::kChar:
      return static_cast<signed char>(va_arg(args, int));
    case Length::kShort:
      return static_cast<short>(va_arg(args, int));
    case Length::kLong:
      return va_arg(args, long);
    case Length::kLongLong:
      return va_arg(args, long long);
    case Length::kIntMax:
      return va_arg(args, intmax_t);
    case Length::kSize:
      return va_arg(args, std::make_signed_t<size_t>);
    case Length::kPtrDiff:
      return va_arg(args, ptrdiff_t);
    case Length::kDefault:
      break;
  }
  return va_arg(args, int);
}

uint64_t ReadUnsigned(const Directive& directive, va_list& args) {
  switch (directive.length) {
    case Length::kChar:
      return static_cast<unsigned char>(va_arg(args, unsigned));
    case Length::kShort:
      return static_cast<unsigned short>(va_arg(args, unsigned));
    case Length::kLong:
      return va_arg(args, unsigned long);
    case Length::kLongLong:
      return va_arg(args, unsigned long long);
    case Length::kIntMax:
      return va_arg(args, uintmax_t);
    case Length::kSize:
      return va_arg(args, size_t);
    case Length::kPtrDiff:
      return static_cast<std::make_unsigned_t<ptrdiff_t>>(va_arg(args, ptrdiff_t));
    case Length::kDefault:
      break;
  }
  return va_arg(args, unsigned);
}

// A bare %d: the sign and the digits, straight into the output when its room holds the longest
// int; through the general path otherwise, so that a short buffer cuts the same bytes.
void FormatPlainInt(Output& out, int value) {
  constexpr size_t kLongest = 11;  // -2147483648
  const uint32_t magnitude =
      value < 0 ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
  if (out.Room() < kLongest) {
    Directive directive;
    directive.conversion = 'd';
    FormatInteger(out, directive, magnitude, value < 0, true);
    return;
  }
  const size_t count = magnitude < 10 ? 1 : magnitude < 100 ? 2 : 0;
  char* next = out.next;
  if (value < 0) *next++ = '-';
  if (count == 1) {
    *next = static_cast<char>('0' + magnitude);
  } else if (count == 2) {
    next[0] = static_cast<char>('0' + magnitude / 10);
    next[1] = static_cast<char>('0' + magnitude % 10);
  } else {
    char digits[10];
    char* const end = digits + sizeof digits;
    const char* const first = IntegerDigits(magnitude, 'd', end);
    const size_t length = static_cast<size_t>(end - first);
    std::memcpy(next, first, length);
    out.next = next + length;
    return;
  }
  out.next = next + count;
}

}  // namespace formatter
