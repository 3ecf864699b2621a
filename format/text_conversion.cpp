// Texts into the output: %s (a null text reads "(null)"), %c, and the fixed texts other
// conversions show, padded alike.
#include <cstring>

#include "format/format_parts.h"

namespace formatter {

void FormatPlain(Output& out, const Directive& directive, const char* text, size_t count) {
  Field field;
  field.Text(text, count);
  Emit(out, directive, field, false);
}

void FormatString(Output& out, const Directive& directive, const char* text) {
  if (text == nullptr) {
    // Only a precision that leaves room for all of "(null)" shows it; a shorter one shows
    // nothing rather than a piece of it.
    static constexpr char kNull[] = "(null)";
    constexpr int kNullLength = sizeof kNull - 1;
    const bool shown = directive.precision < 0 || directive.precision >= kNullLength;
    FormatPlain(out, directive, kNull, shown ? kNullLength : 0);
    return;
  }
  // Never read past the precision: the text need not be terminated within it.
  size_t count;
  if (directive.precision < 0) {
    count = std::strlen(text);
  } else {
    const size_t limit = static_cast<size_t>(directive.precision);
    const void* terminator = std::memchr(text, '\0', limit);
    count = terminator != nullptr ? static_cast<size_t>(static_cast<const char*>(terminator) - text)
                                  : limit;
  }
  if (directive.width == 0) {
    out.Write(text, count);  // the common case: no padding to work out
    return;
  }
  FormatPlain(out, directive, text, count);
}

}  // namespace formatter
