// The plug-in's own printf-style formatter: the format's walk. Literal text is copied as it is,
// the directives of nearly every line (%s, %d, %.Nf) go straight to their conversions, and any
// other directive is read in full first (format_reading.cpp). It owns no memory beyond its stack,
// knows no locale and stops writing at the end of the caller's buffer.
#include "format/format.h"

#include <cstdint>
#include <cstring>

#include "format/format_parts.h"
#include "format/format_reading.h"

namespace formatter {

namespace {

// The directives of nearly every line the plug-in writes, without the general reading of flags,
// width and length: %s, %d, %i and a fixed conversion with a one-digit precision (%.2f). `p` is
// just past the '%'; on true it is past the letter and the argument is taken; on false nothing
// was read or written.
bool FormatCommonDirective(Output& out, const char*& p, va_list& args) {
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
    ++p;
    return true;
  }
  if (letter == 'd' || letter == 'i') {
    FormatPlainInt(out, va_arg(args, int));
    ++p;
    return true;
  }
  if (letter == '.' && IsDigit(p[1]) && (p[2] == 'f' || p[2] == 'F')) {
    FormatPlainFixed(out, p[1] - '0', p[2], va_arg(args, double));
    p += 3;
    return true;
  }
  return false;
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
  const char* const end = format + std::strlen(format);
  for (;;) {
    p = CopyLiteral(out, p, end);
    if (p == end || out.Full()) break;
    const char* const percent = p++;
    if (!FormatCommonDirective(out, p, values)) FormatDirective(out, percent, p, values);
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
