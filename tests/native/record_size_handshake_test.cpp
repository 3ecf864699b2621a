/*
 * Drives the plug-in's attach-time record-size handshake against the simulated host. Each case
 * scripts the record size the host reports for three tables, or removes a table, runs
 * RecordSizeHandshake, and checks its result, the exact order of host calls, and whether the
 * document table's action handler was replaced by the hook. Mismatches end up on the process-wide
 * mismatch list, and ShowMismatchReport turns that list into the one message checked byte for byte
 * here. Because the handshake, hook and list keep process-wide state, the fixture resets plug-in
 * state, host and module path around every test, and loops reset again per case.
 */
#include "handshake/record_size_handshake.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "export/document_hook.h"
#include "frame/plugin_entries.h"
#include "host/module_record.h"
#include "mismatch/mismatch_list.h"
#include "sim/host_model.h"
#include "tests/native/mismatch_list_walk.h"

namespace {

using sim::Host;
using sim::Utf8ToMazovia;

// The flags value every STOP report and version message must carry in its third integer argument.
constexpr int64_t kStopFlags = 0xC001;
const std::string kIdentity = "Qarn_tzak_fakt_zbiorcza";
// The report's tail shows only the part of this path after the last backslash.
const std::string kModulePath = "C:\\ZEFIRA\\WTYCZKI\\qarn_zak_fakt_zbiorcza.dll";

// One report row as the user reads it: table, size in the plug-in, size in the host.
struct Row {
  // A table column, the plug-in's size, and the host's size, or "brak" when the host has no table.
  std::string table, plugin, host;
};

// The report's expected bytes, written in UTF-8 and converted as the plug-in keeps its texts.
std::string ExpectedReport(const std::vector<Row>& rows, const std::string& moduleFileName) {
  // The fixed wording passes through Utf8ToMazovia, while table names, sizes and the module file
  // name are joined in unconverted. Each row gets the same leading marker and tab-separated
  // columns, and the file name sits between \x02 and \x01.
  std::string text = Utf8ToMazovia(
      "Rozmiary rekordów niektórych tabel nie zgadzają się\n"
      "między programem a wtyczką \"Qarn_tzak_fakt_zbiorcza\":\n\n"
      "\x01tl18l33\x01TABELA\tWE WTYCZCE\tW PROGRAMIE\n");
  for (const Row& row : rows) {
    text += "\x01tp25p40\x01" + row.table + "\t" + row.plugin + "\t" + row.host + "\n";
  }
  text += Utf8ToMazovia("\nModuł wtyczki \x02") + moduleFileName +
          Utf8ToMazovia("\x01\nNIE zostanie załadowany!");
  return text;
}

class HandshakeTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetProcess(); }
  // ResetModuleRecord runs only at teardown, since ResetProcess sets the path again itself.
  void TearDown() override {
    ResetProcess();
    ResetModuleRecord();
  }

  // The plug-in's process-wide state as a fresh load leaves it, and the default host.
  void ResetProcess() {
    // Plug-in state first, then the host, then the module path, leaving the state a fresh load has
    // with the default table sizes.
    ResetPluginState();
    Host().Reset();
    SetModulePath(kModulePath);
  }
  // The path is passed as pointer and length, so no terminator is needed; the 300-byte case relies
  // on this.
  static void SetModulePath(const std::string& path) { RecordModulePath(path.data(), path.size()); }
  // nullopt: the host has no object for the table.
  static void ScriptTable(int number, std::optional<int16_t> size) {
    if (size) {
      Host().SetTable(number, *size);
    } else {
      Host().RemoveTable(number);
    }
  }
  // The report's text as the host received it; fails when it came another way.
  static std::string ReportText() {
    // The call log is cleared so the ordinal check sees only this report: exactly one HostMessage
    // and nothing else. Any other count returns an empty string, which also fails the caller's
    // comparison.
    Host().ClearCalls();
    ShowMismatchReport();
    EXPECT_EQ(Host().Ordinals(), std::vector<unsigned>{kOrdHostMessage});
    const std::vector<sim::Call> shown = Host().CallsTo(kOrdHostMessage);
    if (shown.size() != 1) return {};
    EXPECT_EQ(shown[0].texts.at(0), "STOP!!!");
    EXPECT_EQ(shown[0].ints.at(2), kStopFlags);
    return shown[0].texts.at(1);
  }

 private:
};

// Three scripted sizes, nullopt meaning no table, the expected handshake result (0 accepted, -1
// refused) and the rows the report must show.
struct AttachCase {
  const char* label;
  std::optional<int16_t> dDek, document, k9;
  int32_t result;
  std::vector<Row> rows;  // the report, in the order of appending
};

// The plug-in's sizes are d_dek 2418, Qarn_wyc 1890 and k9 1024. A d_dek or k9 mismatch is only
// listed, and the attach is accepted. A Qarn_wyc mismatch refuses with -1 and is listed twice:
// once by the comparison, once by the hook's own node, which comes last. Sizes are int16_t, so
// 40000 is stored as 40000 - 65536 = -25536 and shown as that.
const std::vector<AttachCase> kAttachCases = {
    {"all tables agree", 2418, 1890, 1024, 0, {}},
    {"d_dek differs: listed, attach accepted", 2400, 1890, 1024, 0, {{"d_dek", "2418", "2400"}}},
    {"k9 missing: brak, attach accepted", 2418, 1890, std::nullopt, 0, {{"k9", "1024", "brak"}}},
    {"k9 one byte short", 2418, 1890, 1023, 0, {{"k9", "1024", "1023"}}},
    {"d_dek from 32768 up reads negative",
     static_cast<int16_t>(-32768),
     1890,
     1024,
     0,
     {{"d_dek", "2418", "-32768"}}},
    {"d_dek and k9 missing",
     std::nullopt,
     1890,
     std::nullopt,
     0,
     {{"d_dek", "2418", "brak"}, {"k9", "1024", "brak"}}},
    {"document 1900: refused, listed twice",
     2418,
     1900,
     1024,
     -1,
     {{"Qarn_wyc", "1890", "1900"}, {"Qarn_wyc", "1890", "1900"}}},
    {"document 1889: refused",
     2418,
     1889,
     1024,
     -1,
     {{"Qarn_wyc", "1890", "1889"}, {"Qarn_wyc", "1890", "1889"}}},
    {"document missing: refused, brak twice",
     2418,
     std::nullopt,
     1024,
     -1,
     {{"Qarn_wyc", "1890", "brak"}, {"Qarn_wyc", "1890", "brak"}}},
    {"document 40000 reads negative",
     2418,
     static_cast<int16_t>(40000 - 65536),
     1024,
     -1,
     {{"Qarn_wyc", "1890", "-25536"}, {"Qarn_wyc", "1890", "-25536"}}},
    {"all three differ: four rows",
     2400,
     1900,
     1000,
     -1,
     {{"d_dek", "2418", "2400"},
      {"Qarn_wyc", "1890", "1900"},
      {"k9", "1024", "1000"},
      {"Qarn_wyc", "1890", "1900"}}},
};

TEST_F(HandshakeTest, AttachOutcomeAndReportFollowTheTableSizes) {
  for (const AttachCase& c : kAttachCases) {
    SCOPED_TRACE(c.label);
    ResetProcess();
    ScriptTable(kTableDDek, c.dDek);
    ScriptTable(kTableDocument, c.document);
    ScriptTable(kTableK9, c.k9);

    EXPECT_EQ(RecordSizeHandshake(), c.result);

    // Three comparisons in order, then the install asks for the document table itself.
    std::vector<int64_t> asked;
    // The first argument of each table lookup, in call order; the fourth repeats the second, as
    // the install asks for the document table again.
    for (const sim::Call& call : Host().CallsTo(kOrdHostTableByNumber))
      asked.push_back(call.ints[0]);
    EXPECT_EQ(asked, (std::vector<int64_t>{59, 112, 49, 112}));

    // Null when the case removes the document table, hence the guard in the refused branch.
    HostTable document = Host().Table(kTableDocument);
    const std::vector<unsigned> byNumber(4, kOrdHostTableByNumber);
    // Accepted: exactly four lookups then profile, dialog, profile. The hook is installed with the
    // host's default handler saved for forwarding.
    if (c.result == 0) {
      // Accepted: the hook is in place and the notice ran (read, dialog, write).
      std::vector<unsigned> expected = byNumber;
      expected.insert(expected.end(), {kOrdHostProfile, kOrdHostShowDialog, kOrdHostProfile});
      EXPECT_EQ(Host().Ordinals(), expected);
      EXPECT_EQ(g_documentHook.hookedTable, document);
      EXPECT_EQ(TableActionHandler(document), &DocumentActionHook);
      EXPECT_EQ(g_documentHook.savedHandler, sim::HostModel::DefaultActionHandler());
    } else {
      // Refused: the newer-plug-in message, no notice, the slot left as the host set it.
      std::vector<unsigned> expected = byNumber;
      expected.push_back(kOrdHostErrorMessage);
      EXPECT_EQ(Host().Ordinals(), expected);
      const std::vector<sim::Call> errors = Host().CallsTo(kOrdHostErrorMessage);
      ASSERT_EQ(errors.size(), 1u);
      EXPECT_EQ(errors[0].texts.at(0), "Program wymaga nowszej wtyczki!");
      EXPECT_EQ(g_documentHook.hookedTable, nullptr);
      if (document != nullptr) {
        EXPECT_EQ(TableActionHandler(document), sim::HostModel::DefaultActionHandler());
      }
    }

    // No mismatch leaves the list empty (null); otherwise the report must match the rows in the
    // order they were appended.
    if (c.rows.empty()) {
      EXPECT_EQ(g_mismatchList, nullptr);
    } else {
      EXPECT_EQ(ReportText(), ExpectedReport(c.rows, "qarn_zak_fakt_zbiorcza.dll"));
    }
  }
}

TEST_F(HandshakeTest, OneRowReportIsSpelledOutByteForByte) {
  // One row spelled out whole, so the expected-text builder above is anchored too.
  Host().SetTable(kTableK9, 1000);
  // k9 at 1000 against the plug-in's 1024 is listed but accepted.
  ASSERT_EQ(RecordSizeHandshake(), 0);
  const std::string expected = Utf8ToMazovia(
      "Rozmiary rekordów niektórych tabel nie zgadzają się\n"
      "między programem a wtyczką \"Qarn_tzak_fakt_zbiorcza\":\n"
      "\n"
      "\x01tl18l33\x01TABELA\tWE WTYCZCE\tW PROGRAMIE\n"
      "\x01tp25p40\x01k9\t1024\t1000\n"
      "\n"
      "Moduł wtyczki \x02qarn_zak_fakt_zbiorcza.dll\x01\n"
      "NIE zostanie załadowany!");
  EXPECT_EQ(ReportText(), expected);
  // Mazovia bytes, not UTF-8: ó is A2, ą 86, ę 91, ł 92.
  const std::string text = ReportText();
  EXPECT_NE(text.find("rekord\xA2w"), std::string::npos);
  EXPECT_NE(text.find("zgadzaj\x86 si\x91"), std::string::npos);
  EXPECT_NE(text.find("Modu\x92 wtyczki"), std::string::npos);
}

TEST_F(HandshakeTest, EmptyListShowsTheVersionMessageFormattedByTheHost) {
  // With all sizes matching, the list stays empty.
  ASSERT_EQ(RecordSizeHandshake(), 0);
  Host().ClearCalls();
  ShowMismatchReport();

  // An empty list takes the other path: a single HostMessageF call whose format names the module
  // twice through %s, which the host fills with the identity.
  EXPECT_EQ(Host().Ordinals(), std::vector<unsigned>{kOrdHostMessageF});
  const std::vector<sim::Call> calls = Host().CallsTo(kOrdHostMessageF);
  ASSERT_EQ(calls.size(), 1u);
  const std::string format = Utf8ToMazovia(
      "Moduł \"%s\" i program występują w różnych wersjach!\n\n"
      "Został zakualizowany tylko program albo tylko moduł,\n"
      "a nie oba jednocześnie! Aby naprawić tę sytuację\n"
      "zainstaluj aktualizację programu wraz z modułem \"%s\".\n\n"
      "MODUŁ NIE ZOSTANIE ZAŁADOWANY!!!\n");
  const std::string shown = Utf8ToMazovia(
      "Moduł \"Qarn_tzak_fakt_zbiorcza\" i program występują w różnych wersjach!\n\n"
      "Został zakualizowany tylko program albo tylko moduł,\n"
      "a nie oba jednocześnie! Aby naprawić tę sytuację\n"
      "zainstaluj aktualizację programu wraz z modułem \"Qarn_tzak_fakt_zbiorcza\".\n\n"
      "MODUŁ NIE ZOSTANIE ZAŁADOWANY!!!\n");
  // texts: title, format, the host's formatted result
  EXPECT_EQ(calls[0].texts, (std::vector<std::string>{"STOP!!!", format, shown}));
  EXPECT_EQ(calls[0].ints.at(2), kStopFlags);
}

struct PathCase {
  const char* label;
  std::string path;
  std::string fileName;
};

// Only backslash separates. A trailing backslash gives an empty name, and a 300-byte path without
// one is reported as its first 299 bytes.
const std::vector<PathCase> kPathCases = {
    {"file name after the last backslash", "C:\\A\\B\\wtyczka.dll", "wtyczka.dll"},
    {"no backslash: the whole path", "wtyczka.dll", "wtyczka.dll"},
    {"empty path: emphasis closes at once", "", ""},
    {"trailing backslash: empty name", "C:\\WTYCZKI\\", ""},
    {"network path", "\\\\serwer\\udzial\\q.dll", "q.dll"},
    {"forward slashes are not separators", "C:/A/B/q.dll", "C:/A/B/q.dll"},
    {"longest path without backslash", std::string(299, 'x'), std::string(299, 'x')},
    {"record full without terminator: cut at 299", std::string(300, 'y'), std::string(299, 'y')},
};

TEST_F(HandshakeTest, ReportTailNamesTheModuleFile) {
  for (const PathCase& c : kPathCases) {
    SCOPED_TRACE(c.label);
    ResetProcess();
    SetModulePath(c.path);
    // d_dek 2419 gives exactly one row while the attach stays accepted, so every path gets a
    // report to check.
    Host().SetTable(kTableDDek, 2419);
    ASSERT_EQ(RecordSizeHandshake(), 0);
    EXPECT_EQ(ReportText(), ExpectedReport({{"d_dek", "2418", "2419"}}, c.fileName));
  }
}

TEST_F(HandshakeTest, EmptyModulePathPutsEmphasisOpenAndCloseTogether) {
  SetModulePath("");
  // k9 at 1 only makes a row so that a report exists; the handshake's result is not checked here.
  Host().SetTable(kTableK9, 1);
  RecordSizeHandshake();
  EXPECT_NE(ReportText().find(Utf8ToMazovia("Moduł wtyczki \x02\x01\nNIE")), std::string::npos);
}

TEST_F(HandshakeTest, RepeatedAcceptedAttachKeepsOneHookAndTheSameList) {
  Host().SetTable(kTableK9, 1000);
  Host().SetTable(kTableDDek, 2000);
  ASSERT_EQ(RecordSizeHandshake(), 0);
  // The listed nodes in list order, as pointers, so repeated attaches can be compared by identity.
  const std::vector<const TableSizeNode*> first = Listed();
  const std::string firstReport = ReportText();

  for (int again = 0; again < 2; ++again) {
    SCOPED_TRACE(again);
    Host().ClearCalls();
    EXPECT_EQ(RecordSizeHandshake(), 0);
    // The notice runs at every accepted attach.
    EXPECT_EQ(Host().CallsTo(kOrdHostShowDialog).size(), 1u);
    EXPECT_EQ(Listed(), first);
    EXPECT_EQ(ReportText(), firstReport);
  }
  // The list holds the handshake's own static nodes, d_dek then k9, not copies; re-listing an
  // already listed node adds nothing.
  EXPECT_EQ(first, (std::vector<const TableSizeNode*>{&g_handshake.dDek, &g_handshake.k9}));

  // One hook: the saved handler is still the host's, so a forwarded action reaches the host
  // once and never comes back into the hook.
  HostTable document = Host().Table(kTableDocument);
  EXPECT_EQ(g_documentHook.savedHandler, sim::HostModel::DefaultActionHandler());
  Host().ClearCalls();
  // The host's handler is scripted to return 77. Action 22 goes through the installed handler to
  // the saved one, and one call to its ordinal shows it was passed on once.
  Host().SetHandlerResult(77);
  EXPECT_EQ(TableActionHandler(document)(22, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10), 77);
  EXPECT_EQ(Host().CallsTo(sim::HostModel::kHandlerOrdinal).size(), 1u);
}

TEST_F(HandshakeTest, RepeatedRefusedAttachListsTheDocumentTableTwiceNotMore) {
  // Qarn_wyc at 1900 refuses every attach; the document row must stay at two entries, not grow by
  // two per attach.
  Host().SetTable(kTableDocument, 1900);
  HostTable document = Host().Table(kTableDocument);
  const std::string expected = ExpectedReport(
      {{"Qarn_wyc", "1890", "1900"}, {"Qarn_wyc", "1890", "1900"}}, "qarn_zak_fakt_zbiorcza.dll");
  for (int attach = 0; attach < 3; ++attach) {
    SCOPED_TRACE(attach);
    Host().ClearCalls();
    EXPECT_EQ(RecordSizeHandshake(), -1);
    EXPECT_EQ(Host().CallsTo(kOrdHostErrorMessage).size(), 1u);
    EXPECT_EQ(Listed(),
              (std::vector<const TableSizeNode*>{&g_handshake.document, &g_documentHook.hookNode}));
    EXPECT_EQ(TableActionHandler(document), sim::HostModel::DefaultActionHandler());
    EXPECT_EQ(g_documentHook.hookedTable, nullptr);
    EXPECT_EQ(ReportText(), expected);
  }
}

TEST_F(HandshakeTest, ReportReadsTheListWithoutChangingIt) {
  Host().SetTable(kTableDDek, 1);
  Host().SetTable(kTableDocument, 2);
  Host().SetTable(kTableK9, 3);
  // All three sizes differ, so four nodes are listed and the attach is refused.
  ASSERT_EQ(RecordSizeHandshake(), -1);
  const std::vector<const TableSizeNode*> before = Listed();
  ASSERT_EQ(before, (std::vector<const TableSizeNode*>{&g_handshake.dDek, &g_handshake.document,
                                                       &g_handshake.k9, &g_documentHook.hookNode}));
  const std::string first = ReportText();
  EXPECT_EQ(ReportText(), first);
  EXPECT_EQ(Listed(), before);
}

TEST_F(HandshakeTest, ReportNeverOutgrowsItsBuffer) {
  // More rows than any attach can make: the text is cut at the buffer's end, never past it.
  const std::string longName(120, 'T');
  std::vector<TableSizeNode> nodes(40);
  std::vector<Row> rows;
  for (TableSizeNode& node : nodes) {
    // A null table makes the host column "brak"; forty rows of 120-byte names outgrow the report
    // buffer.
    FillTableSizeNode(&node, longName.c_str(), 1890, nullptr);
    NoteTableSize(&node);
    rows.push_back({longName, "1890", "brak"});
  }
  const std::string whole = ExpectedReport(rows, "qarn_zak_fakt_zbiorcza.dll");
  ASSERT_GT(whole.size(), static_cast<size_t>(kReportBufferSize));
  const std::string text = ReportText();
  // The text is cut one byte short of the buffer size and is an exact prefix of the full report.
  EXPECT_EQ(text.size(), static_cast<size_t>(kReportBufferSize - 1));
  EXPECT_EQ(text, whole.substr(0, kReportBufferSize - 1));
  // The list points at nodes in the local vector, so it is cleared before they go out of scope.
  ResetMismatchList();
}

}  // namespace
