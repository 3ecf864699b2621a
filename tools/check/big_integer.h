// A signed integer of any size, for exact sums and products of the invoice's numbers: "%.2f"
// prints a double with all its digits, so a price in the file can be far longer than 64 bits.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace invoice_check {

class BigInteger {
 public:
  BigInteger() = default;

  // "-?[0-9]+", already checked by the caller.
  static BigInteger FromDigits(std::string_view text);

  BigInteger operator+(const BigInteger& other) const;
  BigInteger operator*(const BigInteger& other) const;
  BigInteger& operator+=(const BigInteger& other) { return *this = *this + other; }

  // This divided by `divisor`, rounded half away from zero.
  BigInteger DividedRounded(uint32_t divisor) const;

  bool IsZero() const { return limbs_.empty(); }

  // The value as a count of units of 10^-decimals: -1234 with 2 decimals is "-12.34".
  std::string ToFixed(int decimals) const;

 private:
  // Base 10^9, least significant limb first, no zero limb at the top (zero has none).
  using Limbs = std::vector<uint32_t>;
  static constexpr uint32_t kBase = 1000000000;

  static int CompareMagnitudes(const Limbs& a, const Limbs& b);
  static Limbs AddMagnitudes(const Limbs& a, const Limbs& b);
  static Limbs SubtractMagnitudes(const Limbs& larger, const Limbs& smaller);
  static void Trim(Limbs* limbs);
  static BigInteger Make(bool negative, Limbs limbs);

  bool negative_ = false;
  Limbs limbs_;
};

}  // namespace invoice_check
