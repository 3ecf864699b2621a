// The digit-conversion routine. Every answer is the value's exact binary expansion rounded
// to the requested digits, to nearest, with a value exactly halfway rounded away from zero
// (0.125 with two decimals gives 0.13, as amounts in grosze are rounded).
//
// Two ways to the same digits: fixed notation with a few decimals for a value whose scaled
// magnitude fits in 64 bits (every amount of an invoice) is done here in integer arithmetic;
// everything else comes from std::to_chars with an explicit precision, which rounds correctly
// but ties to even, and an exact tie is then found from the value's bits and corrected.
#include "format/digit_conversion.h"

#include <charconv>
#include <cmath>
#include <cstring>

#include "format/digit_conversion_paths.h"

// On i386 the frame patches the routine's first five bytes at load, so the entry must begin
// with the hot-patch prologue 8B FF 55 8B EC, and every caller must go through that entry: the
// compiler may neither inline it, nor clone it, nor call a specialised copy.
#if defined(__i386__)
#define QARN_HOT_PATCHABLE __attribute__((ms_hook_prologue))
#else
#define QARN_HOT_PATCHABLE
#endif
#if defined(__clang__)
#define QARN_REAL_ENTRY __attribute__((noinline, used))
#else
#define QARN_REAL_ENTRY __attribute__((noipa, used))
#endif

namespace {

// IEEE 754 double: sign bit 63, biased exponent in bits 52-62, fraction in bits 0-51. A
// finite value is significand x 2^exponent with an integer significand below 2^53.
constexpr int kSignBit = 63;
constexpr int kFractionBits = 52;
constexpr uint64_t kFractionMask = (uint64_t{1} << kFractionBits) - 1;
constexpr uint64_t kHiddenBit = uint64_t{1} << kFractionBits;
constexpr int kExponentMask = 0x7FF;
constexpr int kExponentBias = 1023 + kFractionBits;  // of the integer significand
constexpr int kDenormalExponent = 1 - kExponentBias;

struct Binary {
  bool negative;
  uint64_t significand;  // odd, or 0 for a zero
  int exponent;          // value = significand x 2^exponent
};

// The value's bits with the significand's trailing zero bits moved into the exponent, so that
// a value is a multiple of 2^k exactly when its exponent is at least k.
inline __attribute__((always_inline)) Binary Decompose(double value) {
  uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  Binary binary{(bits >> kSignBit) != 0, bits & kFractionMask, kDenormalExponent};
  const int biased = static_cast<int>(bits >> kFractionBits) & kExponentMask;
  if (biased != 0) {
    binary.significand |= kHiddenBit;
    binary.exponent = biased - kExponentBias;
  }
  if (binary.significand != 0) {
    const int zeros = __builtin_ctzll(binary.significand);
    binary.significand >>= zeros;
    binary.exponent += zeros;
  }
  return binary;
}

// The fast path keeps its products below 2^63. 5^27 is the largest power of five below it.
constexpr int kScaledBits = 63;
constexpr int kMaxPowerOfFive = 27;
constexpr uint64_t PowerOfFive(int k) { return k == 0 ? 1 : 5 * PowerOfFive(k - 1); }
struct PowersOfFive {
  uint64_t value[kMaxPowerOfFive + 1];
  constexpr PowersOfFive() : value() {
    for (int k = 0; k <= kMaxPowerOfFive; ++k) value[k] = PowerOfFive(k);
  }
};
constexpr PowersOfFive kPowersOfFive;

// Is |value| x 10^decimals exactly halfway between two integers? With |value| = s x 2^e, s
// odd, and 10^d = 2^d x 5^d, the product is s x 5^d x 2^(e+d) for d >= 0 (s x 5^d odd): a
// half exactly when e + d = -1. For d < 0 the division by 5^-d must leave an odd integer, so
// also 5^-d must divide s. `truncatedEven` tells whether the integer below the half is even.
bool IsExactTie(const Binary& binary, int decimals, bool* truncatedEven) {
  if (binary.significand == 0 || binary.exponent != -(decimals + 1)) return false;
  uint64_t odd = binary.significand;
  if (decimals < 0) {
    if (-decimals > kMaxPowerOfFive) return false;  // 5^28 exceeds any significand
    const uint64_t power = kPowersOfFive.value[-decimals];
    if (odd % power != 0) return false;
    odd /= power;
  }
  // The product is odd' / 2 with odd' = odd x 5^d, so the integer below it is (odd' - 1) / 2,
  // which is even exactly when odd' is 1 modulo 4; and 5^d is 1 modulo 4.
  *truncatedEven = (odd & 3) == 1;
  return true;
}

// "00" to "99", for writing two digits at a time.
constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// How many decimal digits `n` has (1 for zero): the bit length gives it to within one.
int32_t DecimalLength(uint64_t n) {
  static constexpr uint64_t kPowersOfTen[] = {1,
                                              10,
                                              100,
                                              1000,
                                              10000,
                                              100000,
                                              1000000,
                                              10000000,
                                              100000000,
                                              1000000000,
                                              10000000000,
                                              100000000000,
                                              1000000000000,
                                              10000000000000,
                                              100000000000000,
                                              1000000000000000,
                                              10000000000000000,
                                              100000000000000000,
                                              1000000000000000000,
                                              10000000000000000000u};
  const int bits = 64 - __builtin_clzll(n | 1);
  const int guess = bits * 1233 >> 12;  // 1233 / 4096 is just above log10(2)
  return guess + (n >= kPowersOfTen[guess] ? 1 : 0);
}

// Writes `n` as exactly `length` decimal digits, zeros in front; `length` is at least
// DecimalLength(n).
void WriteDecimal(uint64_t n, char* digits, int32_t length) {
  char* end = digits + length;
  // 64-bit division is a library call on a 32-bit processor: leave the wide part early.
  while (n > UINT32_MAX) {
    const uint64_t rest = n / 100;
    std::memcpy(end -= 2, kDigitPairs + 2 * (n - rest * 100), 2);
    n = rest;
  }
  // Four digits a step, then two, then the odd one.
  uint32_t small = static_cast<uint32_t>(n);
  while (end - digits >= 4) {
    const uint32_t rest = small / 10000;
    const uint32_t low = small - rest * 10000;
    const uint32_t high = low / 100;
    std::memcpy(end - 2, kDigitPairs + size_t{2} * (low - high * 100), 2);
    std::memcpy(end - 4, kDigitPairs + size_t{2} * high, 2);
    end -= 4;
    small = rest;
  }
  if (end - digits >= 2) {
    const uint32_t rest = small / 100;
    std::memcpy(end -= 2, kDigitPairs + size_t{2} * (small - rest * 100), 2);
    small = rest;
  }
  if (end != digits) *--end = static_cast<char>('0' + small);
}

// The fixed notation in integer arithmetic (ConvertFixedInIntegers) from the value's bits. The
// room asked of the buffer is what the general path asks: sign, digits, point and terminator.
bool ConvertFixedInteger(const Binary& binary, int32_t decimals, DigitRecord* record, char* buffer,
                         int32_t size) {
  if (decimals > kMaxPowerOfFive) return false;
  uint64_t scaled;  // significand x 5^decimals
  if (__builtin_mul_overflow(binary.significand, kPowersOfFive.value[decimals], &scaled) ||
      (scaled >> kScaledBits) != 0) {
    return false;
  }
  const int shift = binary.exponent + decimals;  // |value| x 10^decimals = scaled x 2^shift
  uint64_t rounded;
  if (shift >= 0) {
    if (shift >= kScaledBits || (scaled >> (kScaledBits - shift)) != 0) return false;
    rounded = scaled << shift;
  } else if (shift <= -(kScaledBits + 1)) {
    rounded = 0;  // below 2^63 x 2^-64: less than a half
  } else {
    // Half of the last kept unit added before the cut, so that an exact half goes away from
    // zero; scaled is below 2^63 and the half at most 2^62, so the sum cannot wrap.
    const int drop = -shift;
    rounded = (scaled + (uint64_t{1} << (drop - 1))) >> drop;
  }

  // At least one digit before the point.
  const int32_t digits = DecimalLength(rounded);
  const int32_t length = digits > decimals ? digits : decimals + 1;
  const int32_t needed = (binary.negative ? 1 : 0) + length + (decimals > 0 ? 1 : 0) + 1;
  if (needed > size) return false;
  WriteDecimal(rounded, buffer, length);
  buffer[length] = '\0';
  record->exponent = length - decimals;
  record->length = length;
  return true;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The general path: the digits of std::to_chars, packed in place, then an exact tie that it
// rounded down to the even neighbour moved up. Returns false when the buffer is too small.
__attribute__((noinline)) bool ConvertThroughToChars(double value, bool scientific, int precision,
                                                     DigitRecord* record, char* buffer,
                                                     int32_t size) {
  // One byte stays free for the terminator; the digits are then packed in place (they never
  // grow), dropping the sign, the point and the exponent text.
  const std::chars_format format =
      scientific ? std::chars_format::scientific : std::chars_format::fixed;
  const std::to_chars_result written =
      std::to_chars(buffer, buffer + size - 1, value, format, precision);
  if (written.ec != std::errc()) {
    return false;
  }
  const char* read = buffer;
  if (*read == '-') {
    ++read;
  }
  int32_t length = 0;
  int32_t beforePoint = 0;
  bool pointSeen = false;
  while (read < written.ptr && (IsDigit(*read) || *read == '.')) {
    if (*read == '.') {
      pointSeen = true;
    } else {
      buffer[length++] = *read;
      if (!pointSeen) {
        ++beforePoint;
      }
    }
    ++read;
  }

  int32_t exponent = beforePoint;
  int decimals = precision;  // the position of the last digit, as decimals after the point
  if (scientific) {
    // to_chars writes e+dd, e-dd or e+ddd.
    if (read >= written.ptr || *read != 'e') {
      return false;
    }
    ++read;
    const bool negativeExponent = *read == '-';
    ++read;
    exponent = 0;
    while (read < written.ptr) {
      exponent = exponent * 10 + (*read - '0');
      ++read;
    }
    if (negativeExponent) {
      exponent = -exponent;
    }
    // Where rounding carried into a new first digit (9.96 -> 1.0e+01) the value lies too
    // close to that power of ten to be a tie at this position, so the test stays exact.
    decimals = precision - exponent;
  }

  // A tie between an even and an odd last digit went to the even one; it belongs to the
  // digit further from zero. The even digit below it is never a 9, so nothing carries.
  bool truncatedEven = false;
  if (IsExactTie(Decompose(value), decimals, &truncatedEven) && truncatedEven &&
      (buffer[length - 1] - '0') % 2 == 0) {
    ++buffer[length - 1];
  }

  buffer[length] = '\0';
  record->exponent = exponent;
  record->length = length;
  return true;
}

// The whole answer of the fixed notation in integer arithmetic, inside the routine's entry.
inline __attribute__((always_inline)) bool AnswerFixedInIntegers(double value, int32_t decimals,
                                                                 DigitRecord* record, char* buffer,
                                                                 int32_t size) {
  const Binary binary = Decompose(value);
  if (!ConvertFixedInteger(binary, decimals, record, buffer, size)) return false;
  record->sign = binary.negative ? '-' : ' ';
  record->digits = buffer;
  return true;
}

}  // namespace

namespace digit_conversion {

bool ConvertFixedInIntegers(double value, int32_t decimals, DigitRecord* record, char* buffer,
                            int32_t size) {
  return AnswerFixedInIntegers(value, decimals, record, buffer, size);
}

// Apart, so that the routine's own entry stays small for the amounts.
__attribute__((noinline)) int ConvertGeneral(double value, int32_t ndigits, DigitRecord* record,
                                             char* buffer, int32_t size) {
  const char mode = record->mode;
  if (mode == 'f' && ndigits >= 0) {
    const int precision = ndigits < kMaxFractionDigits ? ndigits : kMaxFractionDigits;
    if (!ConvertThroughToChars(value, false, precision, record, buffer, size)) return -1;
  } else if (mode == 'e' && ndigits >= 1) {
    const int precision = (ndigits < kMaxSignificantDigits ? ndigits : kMaxSignificantDigits) - 1;
    if (!ConvertThroughToChars(value, true, precision, record, buffer, size)) return -1;
  } else {
    return -1;
  }
  record->sign = std::signbit(value) ? '-' : ' ';
  record->digits = buffer;
  return 0;
}

}  // namespace digit_conversion

extern "C" QARN_HOT_PATCHABLE QARN_REAL_ENTRY int HOST_CDECL
ConvertDigits(double value, int32_t ndigits, DigitRecord* record, char* buffer, int32_t size) {
  if (record == nullptr || buffer == nullptr || size < 2 || !std::isfinite(value)) {
    return -1;
  }
  // Fixed notation in integer arithmetic where the scaled value fits (every amount).
  if (record->mode == 'f' && ndigits >= 0 &&
      AnswerFixedInIntegers(value, ndigits, record, buffer, size)) {
    return 0;
  }
  return digit_conversion::ConvertGeneral(value, ndigits, record, buffer, size);
}
