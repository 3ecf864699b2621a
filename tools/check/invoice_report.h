// What the invoice file adds up to: the value of each position, the totals per VAT text and
// overall, and the table the qarn-check tool prints. Exact decimal arithmetic throughout.
#pragma once

#include <string>
#include <vector>

#include "tools/check/invoice_check.h"

namespace invoice_check {

// Amounts with two decimals, as "2450.70" or "-85.80".
struct Amounts {
  std::string net;
  std::string gross;
};

// Quantity × net and gross unit price, each rounded to two decimals, half away from zero, on
// the exact decimal product. A price of any length; "-0.00" is worth zero.
Amounts PositionValue(const Position& position);

struct VatTotal {
  std::string vat;  // the VAT text as in the file
  Amounts value;
};

struct Totals {
  std::vector<VatTotal> byVat;  // in the order the VAT texts first appear
  Amounts overall;
};

// Sums of the positions' rounded values.
Totals TotalsOf(const Invoice& invoice);

// The positions as an aligned table in UTF-8 (widths in characters), then the totals; every
// line ends with "\n".
std::string FormatTable(const Invoice& invoice);

}  // namespace invoice_check
