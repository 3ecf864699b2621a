/*
 * Loads the shipped sample document, scripts the simulated host with it and resolves each
 * position's values once, then drives the plug-in's collective invoice export and reads back the
 * file it wrote. PrepareSampleHost must run before RunExport, because it installs the entry clock,
 * resets host and plug-in state and sends file output to the given directory. RecordCountFor turns
 * a wanted position count into the number of cycled records the host reports.
 */
#include "bench/bench_document.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "bench/host_entry_clock.h"
#include "export/document_hook.h"
#include "export/invoice_writer.h"
#include "export/line_text.h"
#include "frame/plugin_entries.h"
#include "host/host_types.h"
#include "mismatch/mismatch_list.h"
#include "sim/host_model.h"
#include "tools/sample/sample_document.h"

namespace bench {

namespace {

namespace doc = document_record;

// Exits with status 2 instead of throwing, so a broken sample stops the program before any
// measurement.
[[noreturn]] void Fail(const std::string& what) {
  std::fprintf(stderr, "bench: %s\n", what.c_str());
  std::exit(2);
}

// A record text as the plug-in reads it: up to its NUL, at most its span, kept to its line.
std::string RecordText(const std::vector<unsigned char>& record, size_t begin, size_t end) {
  std::string text(end - begin + 1, '\0');
  text.resize(CopyToLine(&text[0], record.data() + begin, end - begin));
  return text;
}

}  // namespace

const std::string& ScratchDirectory() {
  static const std::string directory = [] {
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("qarn-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(path);
    std::atexit([] {
      std::error_code ignored;
      std::filesystem::remove_all(ScratchDirectory(), ignored);
    });
    return path.string();
  }();
  return directory;
}

BenchDocument PrepareSampleHost(const std::string& directory) {
  sample::Document document;
  std::string error;
  if (!sample::LoadDocument(QARN_SAMPLES_DIR "/dokument_zbiorczy.txt", &document, &error)) {
    Fail(error);
  }
  TimeHostEntries();
  sim::HostModel& host = sim::Host();
  host.Reset();
  ResetPluginState();
  sample::ScriptHost(document);
  host.RecordCalls(false);
  host.SetFileDirectory(directory);

  BenchDocument bench;
  bench.today = document.today;
  // Counts every record, position or not, since RecordCountFor hands over whole passes of them.
  bench.recordsPerCycle = document.records.size();
  for (size_t i = 0; i < document.records.size(); ++i) {
    const std::vector<unsigned char>& record = document.records[i];
    if (!sample::IsPosition(record)) continue;
    const unsigned char* bytes = record.data();
    PositionValues values;
    values.name = sim::MazoviaToWindows1250(RecordText(record, doc::kName, doc::kNameEnd));
    values.symbol = sim::MazoviaToWindows1250(RecordText(record, doc::kSymbol, doc::kSymbolEnd));
    values.unit = sim::MazoviaToWindows1250(RecordText(record, doc::kUnit, doc::kUnitEnd));
    values.classification = sim::MazoviaToWindows1250(
        RecordText(record, doc::kClassification, doc::kClassificationEnd));
    const char* vat =
        host.HostVatText(0, 0, reinterpret_cast<const uint16_t*>(bytes + doc::kVatCode), 'S');
    // A null VAT answer from the host becomes an empty text.
    values.vat = sim::MazoviaToWindows1250(vat != nullptr ? vat : "");
    values.quantity = ReadAt<int32_t>(bytes, doc::kQuantity);
    values.discount = ReadAt<double>(bytes, doc::kDiscount);
    values.warehouse = ReadAt<int16_t>(bytes, doc::kWarehouse);
    // The plug-in's own price rule, with the warehouse lookup against the scripted k9 table.
    const UnitPrices prices = ResolvePrices(record.data(), host.RecordBuffer(kTableK9), kSizeK9);
    values.net = prices.net;
    values.gross = prices.gross;
    bench.cycle.push_back(values);
    bench.positionRecords.push_back(i);
  }
  // RecordCountFor and both reference writers divide by or index with the cycle's size.
  if (bench.cycle.empty()) Fail("the sample document has no position");
  return bench;
}

int32_t RecordCountFor(const BenchDocument& document, int64_t positions) {
  if (positions <= 0) return 0;
  const int64_t perCycle = static_cast<int64_t>(document.cycle.size());
  // Subtracting one keeps rest between 1 and perCycle. Take positions at record indices 2, 4 and 5
  // in a 7-record pass. For 7 positions: cycles is 2, rest is 1, and total is 14 + 2 + 1 = 17. For
  // 6 positions: cycles is 1, rest is 3, and total is 7 + 5 + 1 = 13. Either way the count ends
  // just after the last wanted position's record.
  const int64_t cycles = (positions - 1) / perCycle;
  const int64_t rest = positions - cycles * perCycle;  // 1 to perCycle
  const int64_t total =
      cycles * static_cast<int64_t>(document.recordsPerCycle) +
      static_cast<int64_t>(document.positionRecords[static_cast<size_t>(rest - 1)]) + 1;
  if (total > INT32_MAX) Fail("too many positions for the host's 32-bit record count");
  return static_cast<int32_t>(total);
}

int32_t RunExport(const BenchDocument& document, int64_t positions) {
  HostTable table = sim::Host().Table(kTableDocument);
  // The hook goes in only once, and before TableActionHandler reads the table's slot.
  if (g_documentHook.hookedTable == nullptr && SetDocumentHook(1) != 0)
    Fail("the hook was not installed");
  sim::Host().SetDocumentRecordCount(RecordCountFor(document, positions));
  // The handler receives the count and the source by address.
  int32_t count = RecordCountFor(document, positions);
  int32_t source = 0;
  const DocumentActionHandler handler = TableActionHandler(table);
  return handler(kActionCollectiveInvoice, 0, reinterpret_cast<uintptr_t>(&count), 0, 0, 0,
                 reinterpret_cast<uintptr_t>(&source), 0, 0, 0, 0);
}

std::string WrittenInvoice() { return sim::Host().FileBytes(kInvoiceFileName); }

size_t WrittenInvoiceSize() {
  std::error_code error;
  const uintmax_t size = std::filesystem::file_size(sim::Host().FilePath(kInvoiceFileName), error);
  // A missing file reports 0, which count_instructions treats as a run that wrote nothing.
  return error ? 0 : static_cast<size_t>(size);
}

}  // namespace bench
