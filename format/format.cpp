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

}  // namespace

}  // namespace formatter

using formatter::CopyLiteral;
using formatter::FormatCommonDirective;
using formatter::FormatDirective;
using formatter::Output;

size_t FormatText(char* buffer, size_t size, const char* format, va_list args) {
  if (buffer == nullptr || size == 0) return 0;
  Output out{buffer, buffer + size - 1};
  if (format == nullptr) format = "";
  va_list values;
  va_copy(values, args);
  const char* p = format;
  for (;;) {
    const char* const percent = CopyLiteral(out, p);
    if (percent == nullptr || out.Full()) break;
    const char* const common = FormatCommonDirective(out, percent + 1, values);
    p = common != nullptr ? common : FormatDirective(out, percent, values);
    if (p[0] == '\n' && p[1] == '\0' && !out.Full()) {
      *out.next++ = '\n';  // a line's closing line feed
      break;
    }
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
