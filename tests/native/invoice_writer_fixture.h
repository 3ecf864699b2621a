// The collective invoice writer's test fixture: a scratch directory, records built from named
// fields, the run as the hook makes it, and the file's expected lines. Shared by the writer's
// tests of its main paths and of hostile host data.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "export/document_hook.h"
#include "export/invoice_writer.h"
#include "frame/plugin_entries.h"
#include "host/host_types.h"
#include "mismatch/mismatch_list.h"
#include "sim/host_model.h"
#include "tests/common/document_fixture.h"

namespace writer_fixture {

using fixture::DocumentFields;

constexpr int32_t kReadSource = 4711;
constexpr uintptr_t kReadArg6 = 0x1234;
constexpr uintptr_t kReadArg8 = 0x5678;

// The eleven fixed lines every file starts with, each with its line feed.
inline std::string FileHeader(const std::string& date) {
  std::string header;
  for (const std::string& line : fixture::InvoiceHeaderLines(date)) header += line + "\n";
  return header;
}

// The ten field lines of one position, as the file must show them (Windows-1250).
struct PositionLines {
  std::string nazwa = "Towar";
  std::string symbol = "SYM-1";
  std::string jm = "szt";
  std::string ilosc = "1.000";
  std::string pkwiu = "10.71";
  std::string rabat = "0.00";
  std::string vat = "23";
  std::string netto = "1.23";
  std::string brutto = "1.51";
  std::string mag = "2";
};

inline std::string PositionBlock(const std::string& number, const PositionLines& l) {
  return "[Poz" + number + "]\nNazwa=" + l.nazwa + "\nSymbol=" + l.symbol + "\nJm=" + l.jm +
         "\nIlosc=" + l.ilosc + "\nPKWIU=" + l.pkwiu + "\nRabat=" + l.rabat + "\nVat=" + l.vat +
         "\nCenaNetto=" + l.netto + "\nCenaBrutto=" + l.brutto + "\nMag=" + l.mag + "\n";
}

// A record that is exported with the lines of a default PositionLines: unit value 50 without
// an article key, so the record's own prices 12300 and 15129 are written.
inline DocumentFields PlainRecord(const std::string& name = "Towar", int32_t quantity = 1000) {
  return fixture::PlainFields(name, "SYM-1", quantity);
}

inline std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The one line of `text` that starts with `key` ("CenaNetto="); fails when there is none or
// more than one.
inline std::string LineWith(const std::string& text, const std::string& key) {
  std::optional<std::string> found;
  for (const std::string& line : Lines(text)) {
    if (line.compare(0, key.size(), key) != 0) continue;
    EXPECT_FALSE(found.has_value()) << "two lines start with " << key;
    found = line;
  }
  EXPECT_TRUE(found.has_value()) << "no line starts with " << key;
  return found.value_or("");
}

class InvoiceWriterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetPluginState();
    sim::Host().Reset();
    scratch_ = std::make_unique<fixture::ScratchDirectory>("writer");
  }
  void TearDown() override { sim::Host().Reset(); }

  static void SetRecords(const std::vector<DocumentFields>& fields) {
    std::vector<std::vector<unsigned char>> records;
    for (const DocumentFields& f : fields) records.push_back(fixture::BuildDocumentRecord(f));
    sim::Host().SetDocumentRecords(std::move(records));
  }

  // Runs the writer as the hook does, on the simulated host's two record buffers.
  static void Run(int32_t count) {
    sim::HostModel& host = sim::Host();
    const int32_t source = kReadSource;
    HostTable k9 = host.Table(kTableK9);
    WriteCollectiveInvoice(&count, kReadArg6, &source, kReadArg8, host.RecordBuffer(kTableDocument),
                           host.RecordBuffer(kTableK9), k9 != nullptr ? TableRecordSize(k9) : 0);
  }

  static std::string File() { return sim::Host().FileText(kInvoiceFileName); }

  std::unique_ptr<fixture::ScratchDirectory> scratch_;
};

}  // namespace writer_fixture
