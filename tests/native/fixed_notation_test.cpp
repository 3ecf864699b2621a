// The fixed notation's fast route against its general path, byte for byte. Two pairs must agree
// on every double: the digit conversion's integer arithmetic and its std::to_chars path, and the
// formatter's own route for the amounts (%.2f) and its general directive reading and layout. The
// values sit where the two could part: exact ties and their neighbours, decimal halves binary
// cannot hold, carries into a new digit, negative values that print as zeros, and magnitudes on
// both sides of the integer arithmetic's reach.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "format/digit_conversion.h"
#include "format/digit_conversion_paths.h"
#include "format/format.h"

namespace {

// Magnitudes; each is taken positive and negative.
const double kMagnitudes[] = {
    0.0,
    // exact ties at a few decimals, and their neighbours
    0.5,
    1.5,
    2.5,
    0.125,
    0.375,
    0.0625,
    1.0625,
    0x1p-20,
    0x1p-30,
    1099511627776.5,
    std::nextafter(0.125, 0.0),
    std::nextafter(0.125, 1.0),
    std::nextafter(2.5, 0.0),
    // decimal halves that binary holds just below or just above
    0.005,
    0.015,
    0.045,
    0.145,
    1.005,
    2.675,
    1.0005,
    0.0005,
    // carries into a new digit, and values just short of one
    9.5,
    99.5,
    9.995,
    99.995,
    999.9995,
    0.95,
    0.995,
    0.9999999999,
    9.999999999999998,
    99999999.995,
    999999999999.995,
    std::nextafter(9.995, 10.0),
    std::nextafter(0.995, 0.0),
    // values that print as zeros (a negative one keeps its sign)
    0.001,
    0.004,
    0.0049,
    1e-10,
    1e-300,
    DBL_MIN,
    std::numeric_limits<double>::denorm_min(),
    // amounts and quantities
    0.1,
    0.7,
    12.5,
    1234.567,
    214748.3647,
    221400.0,
    123456.789,
    // around 2^63 once scaled by the decimals, and far beyond
    92233720368.54775807,
    9223372036854775807.0,
    9007199254740993.0,
    1e15,
    1e16,
    1e17,
    1e18,
    1e19,
    1e20,
    1e22,
    0x1p63,
    0x1p64,
    1e100,
    1e300,
    DBL_MAX,
};

std::vector<double> Values() {
  std::vector<double> values;
  for (const double magnitude : kMagnitudes) {
    values.push_back(magnitude);
    values.push_back(-magnitude);
  }
  return values;
}

struct Digits {
  char sign;
  int32_t exponent;
  std::string digits;
};

Digits Answered(const DigitRecord& record, const char* buffer) {
  EXPECT_EQ(record.digits, buffer) << "the digits stand in the caller's buffer";
  EXPECT_EQ(static_cast<size_t>(record.length), std::strlen(record.digits));
  return {record.sign, record.exponent, std::string(record.digits)};
}

// Every value at 0 to 20 decimals: where integer arithmetic answers, it answers what
// std::to_chars (its ties moved away from zero) answers. Every value below a million at up to
// four decimals (every amount) must be answered in integers: a fast path that declined it would
// leave this test comparing nothing.
TEST(FixedNotation, IntegerArithmeticGivesTheGeneralPathsDigits) {
  std::vector<char> fast(kDigitBufferSize);
  std::vector<char> general(kDigitBufferSize);
  int inIntegers = 0;
  int beyondIntegers = 0;
  for (const double value : Values()) {
    for (int32_t decimals = 0; decimals <= 20; ++decimals) {
      SCOPED_TRACE(testing::Message() << std::hexfloat << value << " with " << decimals);
      DigitRecord generalRecord{};
      generalRecord.mode = 'f';
      ASSERT_EQ(digit_conversion::ConvertGeneral(value, decimals, &generalRecord, general.data(),
                                                 kDigitBufferSize),
                0);
      const Digits expected = Answered(generalRecord, general.data());

      DigitRecord fastRecord{};
      fastRecord.mode = 'f';
      if (!digit_conversion::ConvertFixedInIntegers(value, decimals, &fastRecord, fast.data(),
                                                    kDigitBufferSize)) {
        ++beyondIntegers;
        EXPECT_FALSE(std::fabs(value) < 1e6 && decimals <= 4) << "an amount left to to_chars";
        continue;
      }
      ++inIntegers;
      const Digits answered = Answered(fastRecord, fast.data());
      EXPECT_EQ(answered.sign, expected.sign);
      EXPECT_EQ(answered.exponent, expected.exponent);
      EXPECT_EQ(answered.digits, expected.digits);
    }
  }
  EXPECT_GT(inIntegers, 0);
  EXPECT_GT(beyondIntegers, 0);
}

size_t FormatInto(char* buffer, size_t size, const char* format, ...) {
  va_list values;
  va_start(values, format);
  const size_t length = FormatText(buffer, size, format, values);
  va_end(values);
  return length;
}

// Formats into a block of exactly `size` bytes (AddressSanitizer stops a write one byte past
// it); the bytes stored, or "<length differs>" when the returned length is not theirs.
template <typename... Arguments>
std::string Cut(size_t size, const char* format, Arguments... arguments) {
  std::unique_ptr<char[]> buffer(new char[size]);
  std::memset(buffer.get(), '\x7f', size);
  const size_t length = FormatInto(buffer.get(), size, format, arguments...);
  if (size == 0) return length == 0 ? "" : "<length differs>";
  if (length >= size || buffer[length] != '\0' || length != std::strlen(buffer.get())) {
    return "<length differs>";
  }
  return std::string(buffer.get(), length);
}

// %.Nf and %.NF as the invoice writes them take the formatter's own route; the same conversion
// with its precision through '*' is read and laid out by the general path. Both write the same
// bytes, whole and cut at every buffer size (the route leaves a buffer too short for its block
// copies to the general path).
TEST(FixedNotation, AmountRouteWritesTheGeneralPathsBytes) {
  constexpr size_t kWhole = 4096;
  for (const double value : Values()) {
    for (int precision = 0; precision <= 9; ++precision) {
      for (const char conversion : {'f', 'F'}) {
        const char route[] = {'%', '.', static_cast<char>('0' + precision), conversion, '\0'};
        const char general[] = {'%', '.', '*', conversion, '\0'};
        SCOPED_TRACE(testing::Message() << route << " with " << std::hexfloat << value);
        const std::string whole = Cut(kWhole, route, value);
        ASSERT_EQ(whole, Cut(kWhole, general, precision, value));
        for (size_t size = 0; size <= whole.size() + 1; ++size) {
          ASSERT_EQ(Cut(size, route, value), Cut(size, general, precision, value))
              << "buffer of " << size;
        }
      }
    }
  }
}

}  // namespace
