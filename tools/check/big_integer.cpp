/*
 * Stores a signed integer of any size as base-10^9 limbs, least significant first, with a separate
 * sign flag, and supports parsing from decimal digits, addition, multiplication, rounded division
 * by a 32-bit divisor, and fixed-point text. Every result goes through Make, which trims zero
 * limbs from the top and drops the sign of zero, so zero is always an empty limb list and
 * CompareMagnitudes can compare lengths first. Mixed-sign addition subtracts the smaller magnitude
 * from the larger and takes the larger one's sign.
 */
#include "tools/check/big_integer.h"

#include <algorithm>
#include <utility>

namespace invoice_check {

namespace {

// Nine decimal digits per limb match kBase of 10^9, and 999999999 fits in 32 bits.
constexpr size_t kLimbDigits = 9;

}  // namespace

BigInteger BigInteger::FromDigits(std::string_view text) {
  // A lone "-" leaves no digits and becomes zero; "-0" becomes zero without a sign through Make.
  bool negative = !text.empty() && text.front() == '-';
  if (negative) text.remove_prefix(1);
  Limbs limbs;
  // Nine digits at a time from the right.
  for (size_t end = text.size(); end > 0;) {
    // "1234567890123" gives limb 567890123 first, then 1234.
    size_t begin = end > kLimbDigits ? end - kLimbDigits : 0;
    uint32_t limb = 0;
    for (size_t i = begin; i < end; ++i) limb = limb * 10 + static_cast<uint32_t>(text[i] - '0');
    limbs.push_back(limb);
    end = begin;
  }
  return Make(negative, std::move(limbs));
}

BigInteger BigInteger::operator+(const BigInteger& other) const {
  if (negative_ == other.negative_) return Make(negative_, AddMagnitudes(limbs_, other.limbs_));
  // Equal magnitudes take this branch and give an empty difference, so the result is an unsigned
  // zero.
  if (CompareMagnitudes(limbs_, other.limbs_) >= 0) {
    return Make(negative_, SubtractMagnitudes(limbs_, other.limbs_));
  }
  return Make(other.negative_, SubtractMagnitudes(other.limbs_, limbs_));
}

BigInteger BigInteger::operator*(const BigInteger& other) const {
  // Wide enough for every digit of the product; multiplying by zero leaves all limbs zero, which
  // Make trims away.
  Limbs product(limbs_.size() + other.limbs_.size(), 0);
  for (size_t i = 0; i < limbs_.size(); ++i) {
    uint64_t carry = 0;
    for (size_t j = 0; j < other.limbs_.size(); ++j) {
      // Below 10^18 + 2 * 10^9: fits 64 bits.
      uint64_t sum = product[i + j] + static_cast<uint64_t>(limbs_[i]) * other.limbs_[j] + carry;
      product[i + j] = static_cast<uint32_t>(sum % kBase);
      carry = sum / kBase;
    }
    // Carries past the row into higher limbs; the product is as long as both factors together, so
    // the index stays in range.
    for (size_t k = i + other.limbs_.size(); carry != 0; ++k) {
      uint64_t sum = product[k] + carry;
      product[k] = static_cast<uint32_t>(sum % kBase);
      carry = sum / kBase;
    }
  }
  return Make(negative_ != other.negative_, std::move(product));
}

BigInteger BigInteger::DividedRounded(uint32_t divisor) const {
  Limbs quotient(limbs_.size(), 0);
  uint64_t remainder = 0;
  for (size_t i = limbs_.size(); i-- > 0;) {
    uint64_t current = remainder * kBase + limbs_[i];  // below 2^32 * 10^9
    quotient[i] = static_cast<uint32_t>(current / divisor);
    remainder = current % divisor;
  }
  // Rounding is applied to the magnitude before the sign is added back: 25 / 10 gives 2 remainder
  // 5, so 3, and -25 gives -3.
  if (remainder * 2 >= divisor) quotient = AddMagnitudes(quotient, Limbs{1});
  return Make(negative_, std::move(quotient));
}

std::string BigInteger::ToFixed(int decimals) const {
  std::string digits;
  for (size_t i = limbs_.size(); i-- > 0;) {
    std::string limb = std::to_string(limbs_[i]);
    // Only the top limb is printed unpadded; every lower limb is padded to nine digits.
    if (i + 1 != limbs_.size()) limb.insert(0, kLimbDigits - limb.size(), '0');
    digits += limb;
  }
  const size_t width = static_cast<size_t>(decimals) + 1;  // at least one digit before the point
  // Zero with 2 decimals prints "000" and then "0.00"; 5 with 2 decimals prints "0.05".
  if (digits.size() < width) digits.insert(0, width - digits.size(), '0');
  if (decimals > 0) digits.insert(digits.size() - static_cast<size_t>(decimals), 1, '.');
  return negative_ ? "-" + digits : digits;
}

int BigInteger::CompareMagnitudes(const Limbs& a, const Limbs& b) {
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  for (size_t i = a.size(); i-- > 0;) {
    if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
  }
  return 0;
}

BigInteger::Limbs BigInteger::AddMagnitudes(const Limbs& a, const Limbs& b) {
  // One extra limb holds the final carry, and Make trims it when it stays zero.
  Limbs sum(std::max(a.size(), b.size()) + 1, 0);
  uint32_t carry = 0;
  for (size_t i = 0; i < sum.size(); ++i) {
    uint32_t limb = carry + (i < a.size() ? a[i] : 0) + (i < b.size() ? b[i] : 0);
    // At most 2 * (10^9 - 1) + 1, which fits in 32 bits.
    carry = limb >= kBase ? 1 : 0;
    sum[i] = limb - carry * kBase;
  }
  return sum;
}

// Requires larger's magnitude to be at least smaller's, so no borrow is left after the top limb.
BigInteger::Limbs BigInteger::SubtractMagnitudes(const Limbs& larger, const Limbs& smaller) {
  Limbs difference(larger.size(), 0);
  uint32_t borrow = 0;
  for (size_t i = 0; i < larger.size(); ++i) {
    uint32_t subtrahend = borrow + (i < smaller.size() ? smaller[i] : 0);
    borrow = larger[i] < subtrahend ? 1 : 0;
    difference[i] = larger[i] + borrow * kBase - subtrahend;
  }
  return difference;
}

void BigInteger::Trim(Limbs* limbs) {
  while (!limbs->empty() && limbs->back() == 0) limbs->pop_back();
}

BigInteger BigInteger::Make(bool negative, Limbs limbs) {
  BigInteger result;
  Trim(&limbs);
  result.negative_ = negative && !limbs.empty();  // zero has no sign
  result.limbs_ = std::move(limbs);
  return result;
}

}  // namespace invoice_check
