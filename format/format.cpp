// The plug-in's own printf-style formatter: the format's walk. Literal text is copied as it is,
// the directives of nearly every line (%s, %.Nf, %.*s, %d) go straight to their conversions, and
// any other directive is read in full first (format_reading.cpp). It owns no memory beyond its
// stack, knows no locale and stops writing at the end of the caller's buffer.
#include "format/format.h"

#include <cstdint>
#include <cstring>

#include "format/fixed_fast_path.h"
#include "format/format_parts.h"
#include "format/format_reading.h"

namespace formatter {

namespace {

// The directives of nearly every line the plug-in writes, without the general reading of flags,
// width and length: %s, %.Nf and %.NF with a one-digit precision (the amounts), %.*s (a text
// with its bound) and %d or %i. `p` is just past the '%'. Returns where the format goes on past
// the directive, its arguments taken; null, nothing read or written, for any other directive.
inline __attribute__((always_inline)) const char* FormatCommonDirective(Output& out, const char* p,
                                                                        va_list& args) {
  const char letter = *p;
  if (letter == 's') {
    const char* const text = va_arg(args, const char*);
    if (text != nullptr) {
      out.Write(text, std::strlen(text));
    } else {
      Directive directive;
      directive.conversion = 's';
      FormatString(out, directive, text);
    }
    return p + 1;
  }
  if (letter == '.') {
    // The third byte is read only behind a second that is not the format's end.
    const char second = p[1];
    if (IsDigit(second) && (p[2] == 'f' || p[2] == 'F')) {
      FormatPlainFixed(out, second - '0', p[2], va_arg(args, double));
    } else if (second == '*' && p[2] == 's') {
      Directive directive;
      directive.precision = PrecisionArgument(args);
      directive.conversion = 's';
      FormatString(out, directive, va_arg(args, const char*));
    } else {
      return nullptr;
    }
    return p + 3;
  }
  if (letter == 'd' || letter == 'i') {
    FormatPlainInt(out, va_arg(args, int));
    return p + 1;
  }
  return nullptr;
}

// Literal text after a directive that is more than a line's closing line feed: none of the
// plug-in's lines has any. Apart, so that the walk does not keep the word search's constants
// at hand for every line.
__attribute__((noinline)) const char* CopyLiteralAfterDirective(Output& out, const char* p,
                                                                const char* end) {
  return CopyLiteral(out, p, end);
}

}  // namespace

}  // namespace formatter

using formatter::CopyLiteral;
using formatter::CopyLiteralAfterDirective;
using formatter::FormatCommonDirective;
using formatter::FormatDirective;
using formatter::Output;

size_t FormatText(char* buffer, size_t size, const char* format, va_list args) {
  if (buffer == nullptr || size == 0) return 0;
  Output out{buffer, buffer + size - 1};
  if (format == nullptr) format = "";
  va_list values;
  va_copy(values, args);
  const char* const end = format + std::strlen(format);
  const char* p = CopyLiteral(out, format, end);
  while (p != end && !out.Full()) {
    const char* const common = FormatCommonDirective(out, p + 1, values);
    p = common != nullptr ? common : FormatDirective(out, p, values);
    if (end - p == 1 && *p != '%' && !out.Full()) {
      *out.next++ = *p;  // a line's closing line feed
      break;
    }
    p = CopyLiteralAfterDirective(out, p, end);
  }
  va_end(values);
  *out.next = '\0';
  return static_cast<size_t>(out.next - buffer);
}

size_t FormatTextF(char* buffer, size_t size, const char* format, ...) {
  va_list values;
  va_start(values, format);
  const size_t length = FormatText(buffer, size, format, values);
  va_end(values);
  return length;
}
