// The digit conversion's two paths, each on its own. ConvertDigits answers the fixed notation in
// integer arithmetic where the value scaled by its decimals fits in 64 bits (every amount of an
// invoice), and everything else through std::to_chars; each path answers as the routine does
// (sign, exponent, digits and their terminator, `record->digits` pointing at `buffer`).
// Declared apart from the routine for the tests that hold the two against each other; the
// formatter reaches the digits through ConvertDigits alone.
#pragma once

#include <cstdint>

#include "format/digit_conversion.h"

namespace digit_conversion {

// Fixed notation with `decimals` (0 or more) decimals, when |value| x 10^decimals rounds to an
// integer below 2^63 and `size` holds the answer; false, and nothing answered, otherwise. `value`
// must be finite.
bool ConvertFixedInIntegers(double value, int32_t decimals, DigitRecord* record, char* buffer,
                            int32_t size);

// Any request the routine accepts (record->mode 'f' with `ndigits` decimals, 'e' with `ndigits`
// significant digits), through std::to_chars with an exact tie moved away from zero. 0, or -1
// when the request or the buffer will not do. `value` must be finite, `size` at least 2.
int ConvertGeneral(double value, int32_t ndigits, DigitRecord* record, char* buffer, int32_t size);

}  // namespace digit_conversion
