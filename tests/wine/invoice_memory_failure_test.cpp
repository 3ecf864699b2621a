// The real DLL when the host has no memory for a line: loaded and attached as the host does it,
// action 23 through the handler in table 112's slot, with the host's HostCalloc failing at the
// first, second or a later call of a position. The run ends at that line: the host sees exactly
// the calls of such a run, the memory message and no message of success, every block it handed
// out comes back, and the file ends with the last line that was written (CRLF line ends).
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "export/document_hook.h"
#include "export/invoice_writer.h"
#include "host/host_types.h"
#include "sim/host_model.h"
#include "tests/common/document_fixture.h"
#include "tests/common/stopped_run.h"
#include "sim/win32/plugin_host.h"

namespace {

// Exported with the record's own prices (unit value 50, no article key): "Towar N", one unit.
std::vector<unsigned char> PlainRecord(int n) {
  fixture::DocumentFields f;
  f.name = "Towar " + std::to_string(n);
  f.symbol = "S" + std::to_string(n);
  f.unit = "szt";
  f.quantity = 1000;
  f.classification = "10.71";
  f.netPrice = 12300.0;
  f.grossPrice = 15129.0;
  f.warehouse = 2;
  f.value = 50.0;
  return fixture::BuildDocumentRecord(f);
}

// The lines of position n as the file holds them.
std::vector<std::string> PositionLines(int n) {
  return {"[Poz0" + std::to_string(n) + "]",
          "Nazwa=Towar " + std::to_string(n),
          "Symbol=S" + std::to_string(n),
          "Jm=szt",
          "Ilosc=1.000",
          "PKWIU=10.71",
          "Rabat=0.00",
          "Vat=23",
          "CenaNetto=1.23",
          "CenaBrutto=1.51",
          "Mag=2"};
}

std::string ExpectedFile(const stopped_run::Case& c) {
  std::string file =
      "[Info]\r\nProgram=KORVANT QARN_ZAK_FAKT_ZBIORCZA\r\nKodowanie=Windows 1250\r\n"
      "[Dokument]\r\nRejestr=FakturySpr\r\nSymbolKontrahenta=Import\r\nTypDok=1\r\n"
      "DataSprzed=2026-12-11\r\nDataWyst=2026-12-11\r\n\r\n[ZawartoscDokumentu]\r\n";
  for (int position = 1; position <= c.position; ++position) {
    const std::vector<std::string> lines = PositionLines(position);
    const size_t kept = position < c.position ? lines.size() : 1 + static_cast<size_t>(c.line);
    for (size_t l = 0; l < kept; ++l) file += lines[l] + "\r\n";
  }
  return file;
}

TEST(InvoiceMemoryFailureUnderWine, RunEndsAtTheLineWithoutMemoryAndClaimsNoSuccess) {
  char temporary[MAX_PATH];
  GetTempPathA(sizeof temporary, temporary);
  const std::string directory =
      std::string(temporary) + "qarn_memory_failure_" + std::to_string(GetCurrentProcessId());
  ASSERT_TRUE(CreateDirectoryA(directory.c_str(), nullptr)) << GetLastError();

  for (const stopped_run::Case& c : stopped_run::Cases()) {
    SCOPED_TRACE(c.behaviour);
    plugin_host::PluginHost host;  // a fresh host: HostCalloc counts from here
    sim::HostModel& model = sim::Host();
    model.SetFileDirectory(directory);
    std::vector<std::vector<unsigned char>> records;
    for (int n = 1; n <= stopped_run::kRecords; ++n) records.push_back(PlainRecord(n));
    model.SetDocumentRecords(records);
    model.FailCallocAt(c.failingCalloc);

    ASSERT_TRUE(host.Load(QARN_PLUGIN_FILE)) << host.LoadError();
    char name[kPluginNameSize] = {};
    ASSERT_EQ(host.Attach(&host, name), 0);
    ASSERT_TRUE(model.CallsTo(kOrdHostCalloc).empty()) << "the failing call is the action's";
    const DocumentActionHandler handler = TableActionHandler(model.Table(kTableDocument));
    model.ClearCalls();

    int32_t count = stopped_run::kRecords;
    int32_t source = 0;
    EXPECT_EQ(handler(kActionCollectiveInvoice, 0, reinterpret_cast<uintptr_t>(&count), 0, 0, 0,
                      reinterpret_cast<uintptr_t>(&source), 0, 0, 0, 0),
              0);

    // The hook prepares tables 112 and 49, then the writer's run.
    std::vector<unsigned> expected = {kOrdHostTableByNumber, kOrdHostTablePrepare,
                                      kOrdHostTableByNumber, kOrdHostTablePrepare};
    const std::vector<unsigned> run = stopped_run::Calls(c);
    expected.insert(expected.end(), run.begin(), run.end());
    EXPECT_EQ(model.Ordinals(), expected);
    const std::vector<sim::Call> errors = model.CallsTo(kOrdHostErrorMessage);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].texts,
              std::vector<std::string>{sim::Utf8ToMazovia(
                  "Nie udało się zająć pamięci dla zmiennej w funkcji fprintfWin")});
    EXPECT_TRUE(model.CallsTo(kOrdHostMessage).empty());
    EXPECT_EQ(model.OutstandingBlocks(), 0);
    EXPECT_EQ(model.FileBytes(kInvoiceFileName), ExpectedFile(c));
    EXPECT_TRUE(host.MessageBoxes().empty());

    EXPECT_EQ(host.Detach(), 0);
    DeleteFileA(model.FilePath(kInvoiceFileName).c_str());
  }
  RemoveDirectoryA(directory.c_str());
}

}  // namespace
