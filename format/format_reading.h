// Reading the format: its literal text, copied into the output up to the next directive, and a
// directive's flags, width, precision and length.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstring>

#include "format/format_parts.h"

namespace formatter {

// Copies the format's literal text from `p` up to its next '%' or its end, cut at the output's
// end. Returns that '%', or null where the format ends first. The C library finds the '%' (and
// the terminator with it) a machine word or more at a time, never reading past the format.
inline const char* CopyLiteral(Output& out, const char* p) {
  const char* const percent = std::strchr(p, '%');
  out.Write(p, percent != nullptr ? static_cast<size_t>(percent - p) : std::strlen(p));
  return percent;
}

// A precision given through '*': the next int argument; a negative one counts as none given.
inline int PrecisionArgument(va_list& args) {
  const int precision = va_arg(args, int);
  return precision < 0 ? -1 : precision;
}

// Reads flags, width, precision and length after a '%'; `p` ends on the conversion letter.
void ReadDirective(const char*& p, Directive& directive, va_list& args);

// Reads the directive whose '%' is at `percent` in full and formats it; a conversion this
// formatter does not know is copied as written, up to and including its letter (if any), and
// takes no argument of its own. Returns where the format goes on past the directive.
const char* FormatDirective(Output& out, const char* percent, va_list& args);

}  // namespace formatter
