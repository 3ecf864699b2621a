// What the formatter's files share: one conversion directive as read from the format, and the
// routines that write each kind of conversion into the bounded output. Internal to format/; the
// plug-in's interface is format.h.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>

#include "format/digit_conversion.h"
#include "format/negative_zero_filter.h"
#include "format/output_buffer.h"

namespace formatter {

enum class Length { kDefault, kChar, kShort, kLong, kLongLong, kIntMax, kSize, kPtrDiff };

struct Directive {
  bool left = false;       // -
  bool plus = false;       // +
  bool space = false;      // space
  bool zero = false;       // 0
  bool alternate = false;  // #
  size_t width = 0;
  int precision = -1;  // -1: none given
  Length length = Length::kDefault;
  char conversion = '\0';
};

inline bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// ---- where the e, f and g digits come from --------------------------------------------------

// Once the frame's load-time patch is in force (QARN_DIGITS_PATCHED), the digit-conversion
// routine's own entry leads through NegativeZeroFilter, so calling the routine is enough.
// Without the patch (natively, or before it exists) the formatter goes through the filter
// itself. Either way a zero never reaches the digits with its sign bit set.
inline int ConvertForFormat(double value, int32_t ndigits, DigitRecord* record, char* buffer,
                            int32_t size) {
#if defined(QARN_DIGITS_PATCHED)
  return ConvertDigits(value, ndigits, record, buffer, size);
#else
  return NegativeZeroFilter(value, ndigits, record, buffer, size);
#endif
}

// ---- the bounded output (output_buffer.cpp) ---------------------------------------------------

// Pads the field to the width: spaces after it (-), zeros between prefix and body (0, where
// the conversion allows it), or spaces before it.
void Emit(Output& out, const Directive& directive, const Field& field, bool zeroPadAllowed);

// ---- integers (integer_conversion.cpp) --------------------------------------------------------

void FormatInteger(Output& out, const Directive& directive, uint64_t magnitude, bool negative,
                   bool isSigned);
int64_t ReadSigned(const Directive& directive, va_list& args);
uint64_t ReadUnsigned(const Directive& directive, va_list& args);
// A bare %d.
void FormatPlainInt(Output& out, int value);

// ---- texts (text_conversion.cpp) --------------------------------------------------------------

void FormatPlain(Output& out, const Directive& directive, const char* text, size_t count);
void FormatString(Output& out, const Directive& directive, const char* text);

// ---- floating values (float_conversion.cpp) ---------------------------------------------------

// Any e, f or g conversion of any value but the amounts' (fixed_fast_path.h).
void FormatFloat(Output& out, const Directive& directive, double value);
// Pads and lays out the digits of a finite value in any style, with `sign` ('\0' for none).
void LayOutFloat(Output& out, const Directive& directive, const DigitRecord& record,
                 int64_t precision, char sign);

}  // namespace formatter
