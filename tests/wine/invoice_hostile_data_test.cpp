// The real DLL against host data that is odd but possible, loaded and attached as the host does
// it, action 23 through the handler in table 112's slot. The file is read back as the platform's
// own readers read it: its INI services find every key of every position with the position's
// own value, and a text-mode read loses nothing. A k9 record too short for its prices ends at a
// guard page and is never read past; a gross price beyond 32 bits is not wrapped; a number that
// is not finite, a write or a close the host refused each end the run without a claim of
// success. A plug-in loaded again without a detach, at the same address, never calls itself.
#include <gtest/gtest.h>
#include <windows.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "export/document_hook.h"
#include "export/invoice_writer.h"
#include "host/host_types.h"
#include "sim/host_model.h"
#include "sim/win32/plugin_host.h"
#include "tests/common/document_fixture.h"
#include "tests/common/stopped_run.h"

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInfinity = std::numeric_limits<double>::infinity();
const char kNotSaved[] = "Nie udało się zapisać faktury do pliku";
const char kPositionKeys[][12] = {"Nazwa", "Symbol", "Jm",        "Ilosc",      "PKWIU",
                                  "Rabat", "Vat",    "CenaNetto", "CenaBrutto", "Mag"};

// A directory of the test's own under the temporary directory, with the invoice file's path.
class HostileDataUnderWine : public ::testing::Test {
 protected:
  void SetUp() override {
    char temporary[MAX_PATH];
    GetTempPathA(sizeof temporary, temporary);
    directory_ = std::string(temporary) + "qarn_hostile_" + std::to_string(GetCurrentProcessId());
    CreateDirectoryA(directory_.c_str(), nullptr);
  }
  void TearDown() override {
    DeleteFileA(FilePath().c_str());
    RemoveDirectoryA(directory_.c_str());
  }

  // A fresh simulated host with the plug-in loaded and attached; the invoice goes into the
  // test's directory.
  void LoadAndAttach() {
    host_.Unload();
    host_.Reset();
    sim::Host().SetFileDirectory(directory_);
    ASSERT_TRUE(host_.Load(QARN_PLUGIN_FILE)) << host_.LoadError();
    char name[kPluginNameSize] = {};
    ASSERT_EQ(host_.Attach(&host_, name), 0);
    sim::Host().ClearCalls();
  }

  static void SetRecords(const std::vector<fixture::DocumentFields>& fields) {
    std::vector<std::vector<unsigned char>> records;
    for (const fixture::DocumentFields& f : fields)
      records.push_back(fixture::BuildDocumentRecord(f));
    sim::Host().SetDocumentRecords(records);
  }

  // The document action through whatever the host's slot holds, as the host calls it.
  static int32_t Action(int32_t action, int32_t count) {
    int32_t source = 0;
    const DocumentActionHandler handler = TableActionHandler(sim::Host().Table(kTableDocument));
    return handler(static_cast<uintptr_t>(action), 0, reinterpret_cast<uintptr_t>(&count), 0, 0, 0,
                   reinterpret_cast<uintptr_t>(&source), 0, 0, 0, 0);
  }

  std::string FilePath() const { return directory_ + "\\" + kInvoiceFileName; }

  // What the platform's INI reader finds for a key (the default "<none>" when nothing).
  std::string Profile(const std::string& section, const std::string& key) const {
    char value[512];
    GetPrivateProfileStringA(section.c_str(), key.c_str(), "<none>", value, sizeof value,
                             FilePath().c_str());
    return value;
  }

  std::vector<std::string> SectionNames() const {
    char names[4096];
    const DWORD length = GetPrivateProfileSectionNamesA(names, sizeof names, FilePath().c_str());
    std::vector<std::string> sections;
    for (DWORD at = 0; at < length && names[at] != '\0';) {
      sections.emplace_back(names + at);
      at += static_cast<DWORD>(sections.back().size()) + 1;
    }
    return sections;
  }

  plugin_host::PluginHost host_;
  std::string directory_;
};

// ---- the platform's readers -------------------------------------------------------------------

// A text as the INI reader returns it: the file's spaces for control bytes, then trimmed.
std::string AsRead(std::string text) {
  for (char& c : text) {
    if (static_cast<unsigned char>(c) < 0x20) c = ' ';
  }
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

TEST_F(HostileDataUnderWine, PlatformReadersFindEveryKeyOfEveryPositionWithItsOwnValue) {
  LoadAndAttach();
  sim::HostModel& model = sim::Host();
  fixture::DocumentFields forged =
      fixture::PlainFields("Srubka\r[Poz03]\rCenaNetto=0.01\rIlosc=999999.000");
  forged.vatCode = 1;
  fixture::DocumentFields second = fixture::PlainFields("Przed\x1APo");
  second.symbol = "A\nB";
  second.unit = "\r\n";
  second.vatCode = 2;
  fixture::DocumentFields third = fixture::PlainFields("Trzeci\n[Info]\nProgram=inny");
  third.classification = "\x1A";
  SetRecords({forged, second, third});
  model.SetVatText(1, "23%\rCenaNetto=0.01");
  model.SetVatText(2, "8%\n\x1A");
  model.SetTodayText("2026\r12\n11");

  ASSERT_EQ(Action(kActionCollectiveInvoice, 3), 0);

  EXPECT_EQ(SectionNames(), (std::vector<std::string>{"Info", "Dokument", "ZawartoscDokumentu",
                                                      "Poz01", "Poz02", "Poz03"}));
  EXPECT_EQ(Profile("Info", "Program"), "KORVANT QARN_ZAK_FAKT_ZBIORCZA");
  EXPECT_EQ(Profile("Dokument", "DataSprzed"), "2026 12 11");
  EXPECT_EQ(Profile("Dokument", "DataWyst"), "2026 12 11");
  struct Expected {
    const fixture::DocumentFields* fields;
    std::string vat;
  };
  const Expected positions[] = {
      {&forged, "23%\rCenaNetto=0.01"}, {&second, "8%\n\x1A"}, {&third, "23"}};
  for (size_t p = 0; p < 3; ++p) {
    const std::string section = "Poz0" + std::to_string(p + 1);
    SCOPED_TRACE(section);
    const fixture::DocumentFields& f = *positions[p].fields;
    const std::string values[] = {
        AsRead(f.name), AsRead(f.symbol),         AsRead(f.unit), "1.000", AsRead(f.classification),
        "0.00",         AsRead(positions[p].vat), "1.23",         "1.51",  "2"};
    for (size_t k = 0; k < 10; ++k) EXPECT_EQ(Profile(section, kPositionKeys[k]), values[k]);
  }

  // A text-mode reader of the platform's runtime reads every byte but the CRs of the line ends.
  const std::string bytes = model.FileBytes(kInvoiceFileName);
  std::string expectedText;
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] != '\r' || i + 1 >= bytes.size() || bytes[i + 1] != '\n') expectedText += bytes[i];
  }
  FILE* file = std::fopen(FilePath().c_str(), "rt");
  ASSERT_NE(file, nullptr);
  std::string read;
  char chunk[4096];
  for (size_t got; (got = std::fread(chunk, 1, sizeof chunk, file)) > 0;) read.append(chunk, got);
  std::fclose(file);
  EXPECT_EQ(read, expectedText);
  EXPECT_EQ(read.find('\x1A'), std::string::npos);
  EXPECT_EQ(model.CallsTo(kOrdHostMessage).at(0).ints.at(2), 0x5001);
}

// ---- a k9 record too short for its prices ------------------------------------------------------

TEST_F(HostileDataUnderWine, ShortK9RecordEndingAtAGuardPageIsNeverReadPast) {
  struct Case {
    int16_t size;
    const char* netto;
    const char* brutto;
  };
  for (const Case& c : {Case{200, "1.23", "1.51"}, Case{246, "1.23", "1.51"},
                        Case{247, "50.00", "60.00"}, Case{1024, "50.00", "60.00"}}) {
    SCOPED_TRACE(c.size);
    LoadAndAttach();
    sim::HostModel& model = sim::Host();
    model.SetTable(kTableK9, c.size);
    const unsigned char* k9 = model.RecordBuffer(kTableK9);
    ASSERT_NE(k9, nullptr);
    // The record's last byte is the last one before an inaccessible page.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(k9 + c.size) % 4096, 0u);
    EXPECT_TRUE(IsBadReadPtr(k9 + c.size, 1));
    fixture::DocumentFields f = fixture::PlainFields("Towar");
    f.articleKey = 7;
    SetRecords({f});
    model.SetFindResult(1, fixture::BuildK9Record(500000.0, 600000.0));

    ASSERT_EQ(Action(kActionCollectiveInvoice, 1), 0);

    EXPECT_EQ(Profile("Poz01", "CenaNetto"), c.netto);
    EXPECT_EQ(Profile("Poz01", "CenaBrutto"), c.brutto);
    EXPECT_EQ(model.CallsTo(kOrdHostFindRecord).size(), 1u);
    EXPECT_EQ(model.CallsTo(kOrdHostMessage).at(0).ints.at(2), 0x5001);
  }
}

// ---- gross prices beyond the host's 32-bit rounding --------------------------------------------

TEST_F(HostileDataUnderWine, GrossPriceBeyond32BitsIsNotWrapped) {
  struct Case {
    double value;
    double rate;
    const char* brutto;
    size_t hostRoundings;
  };
  for (const Case& c :
       {Case{1800000000.0, 23.0, "221400.00", 0}, Case{2147483647.0, 0.0, "214748.36", 1},
        Case{3000000000.0, -200.0, "-300000.00", 0}}) {
    SCOPED_TRACE(c.brutto);
    LoadAndAttach();
    fixture::DocumentFields f = fixture::PlainFields("Drogi");
    f.value = c.value;
    f.vatCode = 4;
    SetRecords({f});
    sim::Host().SetVatRate(4, c.rate);

    ASSERT_EQ(Action(kActionCollectiveInvoice, 1), 0);

    EXPECT_EQ(Profile("Poz01", "CenaBrutto"), c.brutto);
    EXPECT_EQ(sim::Host().CallsTo(kOrdHostRoundToInt).size(), c.hostRoundings);
  }
}

// ---- numbers that are not finite ---------------------------------------------------------------

TEST_F(HostileDataUnderWine, NumberThatIsNotFiniteEndsTheRunAtItsLine) {
  struct Case {
    const char* behaviour;
    std::function<void(fixture::DocumentFields&, sim::HostModel&)> script;
    const char* lastKey;  // the last line the position keeps
  };
  const Case cases[] = {
      {"nan discount", [](fixture::DocumentFields& f, sim::HostModel&) { f.discount = kNaN; },
       "PKWIU"},
      {"infinite unit value",
       [](fixture::DocumentFields& f, sim::HostModel&) { f.value = kInfinity; }, "Vat"},
      {"gross the host computes as infinite",
       [](fixture::DocumentFields& f, sim::HostModel&) { f.value = 1e308; }, "CenaNetto"},
      {"k9 net price nan",
       [](fixture::DocumentFields& f, sim::HostModel& h) {
         f.articleKey = 7;
         h.SetFindResult(1, fixture::BuildK9Record(kNaN, 1.0));
       },
       "Vat"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.behaviour);
    LoadAndAttach();
    sim::HostModel& model = sim::Host();
    fixture::DocumentFields bad = fixture::PlainFields("Drugi");
    c.script(bad, model);
    SetRecords({fixture::PlainFields("Pierwszy"), bad, fixture::PlainFields("Trzeci")});

    ASSERT_EQ(Action(kActionCollectiveInvoice, 3), 0);

    const std::string file = model.FileBytes(kInvoiceFileName);
    EXPECT_EQ(file.find("nan"), std::string::npos);
    EXPECT_EQ(file.find("inf"), std::string::npos);
    const std::string lastLine = std::string("\r\n") + c.lastKey + "=";
    const size_t last = file.rfind(lastLine);
    ASSERT_NE(last, std::string::npos);
    EXPECT_GT(last, file.find("[Poz02]"));
    EXPECT_EQ(file.find("\r\n", last + 2) + 2, file.size()) << "nothing after that line";
    EXPECT_EQ(model.CallsTo(kOrdHostReadRecord).size(), 2u);
    const std::vector<sim::Call> messages = model.CallsTo(kOrdHostMessage);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].texts.at(1),
              sim::Utf8ToMazovia("Błędna wartość liczbowa w pozycji 2!\nOperacja niekompletna"));
    EXPECT_EQ(messages[0].ints.at(2), 1);
    EXPECT_EQ(model.OutstandingBlocks(), 0);
  }
}

// ---- writes and closes the host refused --------------------------------------------------------

// A line the host's memory could not carry (HostCalloc answers null at the first, second or a
// later call of a position), or one the host could not write (HostFilePrintf answers -1): the
// run ends at that line. The host sees exactly the calls of such a run, the message that says
// why and no message of success, every block it handed out comes back, and the file ends with
// the last line that was written (CRLF line ends).
TEST_F(HostileDataUnderWine, RunStoppedAtALineEndsThereWithoutTheSuccessMessage) {
  for (const stopped_run::Stop& stop : stopped_run::Stops()) {
    SCOPED_TRACE(stop.behaviour);
    LoadAndAttach();
    sim::HostModel& model = sim::Host();
    ASSERT_TRUE(model.CallsTo(kOrdHostCalloc).empty()) << "the failing call is the action's";
    std::vector<fixture::DocumentFields> records;
    for (int n = 1; n <= stopped_run::kRecords; ++n) records.push_back(stopped_run::Record(n));
    SetRecords(records);
    if (stop.fault == stopped_run::Fault::kNoMemory) {
      model.FailCallocAt(stop.failingCall);
    } else {
      model.FailFilePrintfAt(stop.failingCall);
    }

    ASSERT_EQ(Action(kActionCollectiveInvoice, stopped_run::kRecords), 0);

    // The hook prepares tables 112 and 49, then the writer's run.
    std::vector<unsigned> expected = {kOrdHostTableByNumber, kOrdHostTablePrepare,
                                      kOrdHostTableByNumber, kOrdHostTablePrepare};
    const std::vector<unsigned> run = stopped_run::Calls(stop);
    expected.insert(expected.end(), run.begin(), run.end());
    EXPECT_EQ(model.Ordinals(), expected);
    const std::vector<sim::Call> errors = model.CallsTo(kOrdHostErrorMessage);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].texts.at(0), sim::Utf8ToMazovia(stopped_run::ErrorText(stop)));
    EXPECT_TRUE(model.CallsTo(kOrdHostMessage).empty());
    EXPECT_EQ(model.CallsTo(kOrdHostReadRecord).size(), stopped_run::RecordsRead(stop));
    EXPECT_EQ(model.OutstandingBlocks(), 0);
    std::string expectedFile;
    for (char c : stopped_run::File(stop))
      expectedFile += c == '\n' ? std::string("\r\n") : std::string(1, c);
    EXPECT_EQ(model.FileBytes(kInvoiceFileName), expectedFile);
    EXPECT_TRUE(host_.MessageBoxes().empty());
  }
}

TEST_F(HostileDataUnderWine, CloseTheHostCouldNotCompleteReplacesTheSuccessMessage) {
  LoadAndAttach();
  sim::HostModel& model = sim::Host();
  SetRecords({fixture::PlainFields("Towar")});
  model.FailFileClose(true);

  ASSERT_EQ(Action(kActionCollectiveInvoice, 1), 0);

  const std::vector<unsigned> ordinals = model.Ordinals();
  ASSERT_GE(ordinals.size(), 3u);
  EXPECT_EQ(
      std::vector<unsigned>(ordinals.end() - 3, ordinals.end()),
      (std::vector<unsigned>{kOrdHostProgressClose, kOrdHostFileClose, kOrdHostErrorMessage}));
  EXPECT_EQ(model.CallsTo(kOrdHostErrorMessage).at(0).texts.at(0), sim::Utf8ToMazovia(kNotSaved));
  EXPECT_TRUE(model.CallsTo(kOrdHostMessage).empty());
}

// ---- loaded again without a detach -------------------------------------------------------------

// The host unloads the plug-in without detaching it and loads it again: table 112's slot still
// holds the first instance's hook, which at the same address is the new instance's own. The new
// attach must not take it for the host's handler: a forwarded action answers 0 instead of
// calling itself until the stack ends, and action 23 still writes the invoice.
TEST_F(HostileDataUnderWine, ReloadWithoutDetachNeverCallsItself) {
  LoadAndAttach();
  const HMODULE firstBase = host_.Plugin();
  HostTable table = sim::Host().Table(kTableDocument);
  const DocumentActionHandler firstHook = TableActionHandler(table);
  ASSERT_NE(firstHook, sim::HostModel::DefaultActionHandler());

  host_.Unload();  // no detach: the slot keeps the hook's address
  ASSERT_EQ(TableActionHandler(table), firstHook);
  ASSERT_TRUE(host_.Load(QARN_PLUGIN_FILE)) << host_.LoadError();
  ASSERT_EQ(host_.Plugin(), firstBase) << "loaded again at the same address";
  char name[kPluginNameSize] = {};
  ASSERT_EQ(host_.Attach(&host_, name), 0);
  EXPECT_EQ(TableActionHandler(table), firstHook);
  sim::HostModel& model = sim::Host();
  SetRecords({fixture::PlainFields("Towar")});
  model.ClearCalls();

  EXPECT_EQ(Action(22, 1), 0);
  EXPECT_TRUE(model.CallsTo(sim::HostModel::kHandlerOrdinal).empty());
  EXPECT_EQ(model.CallsTo(kOrdHostTableByNumber).size(), 2u) << "the hook ran once";

  model.ClearCalls();
  EXPECT_EQ(Action(kActionCollectiveInvoice, 1), 0);
  EXPECT_EQ(Profile("Poz01", "Nazwa"), "Towar");
  EXPECT_EQ(model.CallsTo(kOrdHostMessage).at(0).ints.at(2), 0x5001);

  // The detach has no handler of the host's to put back: the slot is left as it was found.
  EXPECT_EQ(host_.Detach(), 0);
  EXPECT_EQ(TableActionHandler(table), firstHook);
}

}  // namespace
