// The amounts' fast route handing over to the general path (fixed_fast_path.h).
#include "format/fixed_fast_path.h"

namespace formatter {

namespace {

// The directive the fast route stands for.
Directive PlainFixed(int precision, char conversion) {
  Directive directive;
  directive.precision = precision;
  directive.conversion = conversion;
  return directive;
}

}  // namespace

void FormatFixedByGeneralPath(Output& out, int precision, char conversion, double value) {
  FormatFloat(out, PlainFixed(precision, conversion), value);
}

void LayOutFixedByGeneralPath(Output& out, int precision, char conversion,
                              const DigitRecord& record, char sign) {
  LayOutFloat(out, PlainFixed(precision, conversion), record, precision, sign);
}

}  // namespace formatter
