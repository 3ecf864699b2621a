// What both sample tests (native, and the real DLL under Wine) expect of the sample's invoice
// file, read back by the invoice checker, which knows nothing of the writer.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "tools/check/invoice_check.h"
#include "tools/check/invoice_report.h"
#include "tools/sample/sample_document.h"

namespace sample_invoice {

// The bytes as the host's platform stores a text written with line feeds.
inline std::string WithCrLf(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

// `stored`: the file's bytes as stored on Win32 (CRLF).
inline void ExpectSampleReading(const std::string& stored, const sample::Document& document) {
  const invoice_check::Reading reading = invoice_check::ReadInvoice(stored);
  ASSERT_TRUE(reading.ok) << reading.error.line << ": " << reading.error.message;
  EXPECT_EQ(reading.invoice.date, document.today);
  ASSERT_EQ(reading.invoice.positions.size(), 10u);
  EXPECT_EQ(reading.invoice.positions[0].name, "Śruba M8x40 ocynkowana");
  // 0.125 lies exactly halfway between two grosze: away from zero.
  EXPECT_EQ(reading.invoice.positions[9].netPrice, "0.13");
  // Worked out by hand from the sample's quantities and prices.
  const invoice_check::Totals totals = invoice_check::TotalsOf(reading.invoice);
  EXPECT_EQ(totals.overall.net, "2455.90");
  EXPECT_EQ(totals.overall.gross, "2794.95");
}

}  // namespace sample_invoice
