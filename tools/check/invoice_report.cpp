/*
 * Turns a read invoice into exact money values and a printed table. Each number in the file
 * becomes a BigInteger of its digits with the point dropped, so its fixed decimals set its unit,
 * and a position's value is quantity times price scaled back to cents once. TotalsOf sums those
 * rounded cent values per VAT text and overall, so the totals always equal the sum of the printed
 * position values. FormatTable lays positions and totals out in columns sized by character count.
 */
#include "tools/check/invoice_report.h"

#include <algorithm>
#include <cstdint>
#include <string_view>

#include "tools/check/big_integer.h"

namespace invoice_check {

namespace {

// Quantities have three decimals and prices two: a product is in units of 10^-5, and a value
// in units of 10^-2 is the product divided by 1000.
constexpr uint32_t kProductToValue = 1000;
constexpr int kValueDecimals = 2;

// The point is dropped, not moved: "9.80" becomes 980 and "250.000" becomes 250000, so the unit
// comes from the file's fixed decimals (three for Ilosc, two for prices).
BigInteger FromFileNumber(std::string_view text) {
  std::string digits;
  for (char c : text) {
    if (c != '.') digits += c;
  }
  return BigInteger::FromDigits(digits);
}

// Example: 250.000 × 9.80 is 250000 × 980 = 245000000 in units of 10^-5; divided by 1000 that is
// 245000 cents, shown as "2450.00".
BigInteger ValueOf(const std::string& quantity, const std::string& price) {
  return (FromFileNumber(quantity) * FromFileNumber(price)).DividedRounded(kProductToValue);
}

struct ExactAmounts {
  BigInteger net;
  BigInteger gross;
  ExactAmounts& operator+=(const ExactAmounts& other) {
    net += other.net;
    gross += other.gross;
    return *this;
  }
  Amounts Text() const { return {net.ToFixed(kValueDecimals), gross.ToFixed(kValueDecimals)}; }
};

ExactAmounts ExactValue(const Position& position) {
  return {ValueOf(position.quantity, position.netPrice),
          ValueOf(position.quantity, position.grossPrice)};
}

// Characters, not bytes: every UTF-8 byte but the continuation bytes starts one.
size_t Width(const std::string& text) {
  // Windows1250ToUtf8 turns Polish letters and ⟨XX⟩ markers into multibyte UTF-8, so counting
  // bytes instead would misalign the columns.
  return static_cast<size_t>(std::count_if(text.begin(), text.end(), [](char c) {
    return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  }));
}

enum class Align { kLeft, kRight };

struct Column {
  std::string heading;
  Align align;
};

const Column kColumns[] = {
    {"#", Align::kLeft},
    {"name", Align::kLeft},
    {"quantity", Align::kRight},
    {"unit", Align::kLeft},
    {"VAT", Align::kLeft},
    {"net price", Align::kRight},
    {"gross price", Align::kRight},
    {"net value", Align::kRight},
    {"gross value", Align::kRight},
};
constexpr size_t kColumnCount = sizeof(kColumns) / sizeof(kColumns[0]);
constexpr size_t kNameColumn = 1;
constexpr size_t kNetValueColumn = 7;
constexpr size_t kGrossValueColumn = 8;
constexpr std::string_view kGap = "  ";

using Row = std::vector<std::string>;

Row TotalRow(const std::string& label, const Amounts& amounts) {
  Row row(kColumnCount);
  row[kNameColumn] = label;
  row[kNetValueColumn] = amounts.net;
  row[kGrossValueColumn] = amounts.gross;
  return row;
}

std::string FormatRow(const Row& row, const std::vector<size_t>& widths) {
  std::string line;
  for (size_t c = 0; c < kColumnCount; ++c) {
    if (c > 0) line += kGap;
    // widths[c] is at least every cell's width, so the subtraction cannot wrap; afterwards the
    // trailing spaces of blank or left-aligned last cells are cut.
    const std::string padding(widths[c] - Width(row[c]), ' ');
    line += kColumns[c].align == Align::kLeft ? row[c] + padding : padding + row[c];
  }
  line.erase(line.find_last_not_of(' ') + 1);
  return line + "\n";
}

}  // namespace

Amounts PositionValue(const Position& position) { return ExactValue(position).Text(); }

Totals TotalsOf(const Invoice& invoice) {
  std::vector<std::string> vats;
  std::vector<ExactAmounts> byVat;
  ExactAmounts overall;
  for (const Position& position : invoice.positions) {
    const ExactAmounts value = ExactValue(position);
    // A linear search keeps the VAT texts in the order they first appear; a new text gets a zero
    // sum in byVat at the same index.
    const size_t index =
        static_cast<size_t>(std::find(vats.begin(), vats.end(), position.vat) - vats.begin());
    if (index == vats.size()) {
      vats.push_back(position.vat);
      byVat.emplace_back();
    }
    byVat[index] += value;
    overall += value;
  }
  Totals totals;
  for (size_t i = 0; i < vats.size(); ++i) totals.byVat.push_back({vats[i], byVat[i].Text()});
  totals.overall = overall.Text();
  return totals;
}

std::string FormatTable(const Invoice& invoice) {
  std::vector<Row> positions;
  for (const Position& position : invoice.positions) {
    const Amounts value = PositionValue(position);
    const std::string number = std::to_string(positions.size() + 1);
    // Numbers below ten get a leading zero, as "01", like the file's [PozNN]; from 100 on they are
    // three digits wide.
    positions.push_back({number.size() < 2 ? "0" + number : number, position.name,
                         position.quantity, position.unit, position.vat, position.netPrice,
                         position.grossPrice, value.net, value.gross});
  }
  std::vector<Row> totals;
  const Totals sums = TotalsOf(invoice);
  for (const VatTotal& vat : sums.byVat) totals.push_back(TotalRow("VAT " + vat.vat, vat.value));
  totals.push_back(TotalRow("total", sums.overall));

  Row headings;
  for (const Column& column : kColumns) headings.push_back(column.heading);
  std::vector<size_t> widths(kColumnCount, 0);
  for (const std::vector<Row>* rows : {&positions, &totals}) {
    for (const Row& row : *rows) {
      for (size_t c = 0; c < kColumnCount; ++c) widths[c] = std::max(widths[c], Width(row[c]));
    }
  }
  // Each column after the first adds the two-space gap, so with nine columns the rule line is the
  // widths' sum plus 16.
  size_t tableWidth = 0;
  for (size_t c = 0; c < kColumnCount; ++c) {
    widths[c] = std::max(widths[c], Width(headings[c]));
    tableWidth += widths[c] + (c > 0 ? kGap.size() : 0);
  }

  std::string table = FormatRow(headings, widths);
  for (const Row& row : positions) table += FormatRow(row, widths);
  table += std::string(tableWidth, '-') + "\n";
  for (const Row& row : totals) table += FormatRow(row, widths);
  return table;
}

}  // namespace invoice_check
