// The collective invoice writer against the simulated host: the file's exact bytes, the order of
// the host calls, the price rule's branches, the failed-read and open-failure ends, and record
// text fields that never run past their spans.
#include "export/invoice_writer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "export/document_hook.h"
#include "export/fprintf_win.h"
#include "mismatch/mismatch_list.h"
#include "sim/host_model.h"
#include "tests/common/document_fixture.h"
#include "tests/common/stopped_run.h"
#include "tests/native/invoice_writer_fixture.h"

namespace {

using fixture::DocumentFields;
using namespace writer_fixture;

// With a count of zero the file holds only the two fixed blocks that FileHeader builds. The run
// still opens the file, prints both blocks, opens and closes progress, closes the file and shows
// the success message.
TEST_F(InvoiceWriterTest, CountZeroWritesOnlyTheFixedBlocksAndReportsSuccess) {
  sim::HostModel& host = sim::Host();
  Run(0);

  // After Reset the simulated host's today text yields this date, so every expected file here
  // starts with the same header.
  EXPECT_EQ(File(), FileHeader("2026-12-11"));
  // The date text is fetched only after the first block is printed and before the second. Progress
  // opens and closes even when no record is read, and the file is closed before the message
  // appears.
  const std::vector<unsigned> expected = {
      kOrdHostFileOpen,     kOrdHostFilePrintf,    kOrdHostTodayText, kOrdHostFilePrintf,
      kOrdHostProgressOpen, kOrdHostProgressClose, kOrdHostFileClose, kOrdHostMessage};
  EXPECT_EQ(host.Ordinals(), expected);

  const sim::Call open = host.CallsTo(kOrdHostFileOpen).at(0);
  EXPECT_EQ(open.texts, (std::vector<std::string>{"qarn_zak_fakt_zbiorcza.txt", "wt"}));
  // The first two ints of the open call are left out of the comparison. The remaining three must
  // be 64, 0 and -1.
  EXPECT_EQ(std::vector<int64_t>(open.ints.begin() + 2, open.ints.end()),
            (std::vector<int64_t>{64, 0, -1}));
  // The progress window is opened with the single int 812, whatever the count is.
  EXPECT_EQ(host.CallsTo(kOrdHostProgressOpen).at(0).ints, (std::vector<int64_t>{812}));
  // Both fixed blocks are the host's formats, the second with the date twice.
  const std::vector<sim::Call> printed = host.CallsTo(kOrdHostFilePrintf);
  // The first fixed block has no conversion. The second (below) carries the date through two %s
  // conversions, which FileHeader fills with the same date.
  EXPECT_EQ(printed.at(0).texts.at(0),
            "[Info]\nProgram=KORVANT QARN_ZAK_FAKT_ZBIORCZA\nKodowanie=Windows 1250\n");
  EXPECT_EQ(printed.at(1).texts.at(0),
            "[Dokument]\nRejestr=FakturySpr\nSymbolKontrahenta=Import\nTypDok=1\nDataSprzed=%s\n"
            "DataWyst=%s\n\n[ZawartoscDokumentu]\n");

  // Message texts are compared in the Mazovia form the sim converts to, while file lines are
  // compared in Windows-1250.
  const sim::Call message = host.CallsTo(kOrdHostMessage).at(0);
  EXPECT_EQ(message.texts.at(0), "Uwaga");
  EXPECT_EQ(message.texts.at(1),
            sim::Utf8ToMazovia("Zapisano fakturę do pliku qarn_zak_fakt_zbiorcza.txt"));
  // The third int is 0x5001 on the success message. The error messages in the failed-read and
  // missing-k9 tests carry 1 there instead.
  EXPECT_EQ(message.ints.at(2), 0x5001);
}

// A negative count is handled like zero: no record is read, progress never steps, and only the
// success message follows the header.
TEST_F(InvoiceWriterTest, NegativeCountReadsNoRecord) {
  SetRecords({PlainRecord()});
  Run(-3);

  EXPECT_EQ(File(), FileHeader("2026-12-11"));
  EXPECT_TRUE(sim::Host().CallsTo(kOrdHostReadRecord).empty());
  EXPECT_TRUE(sim::Host().CallsTo(kOrdHostProgressStep).empty());
  EXPECT_EQ(sim::Host().CallsTo(kOrdHostMessage).size(), 1u);
}

// Record i is written as position i+1, so numbering starts at 01 while the read index starts at 0.
TEST_F(InvoiceWriterTest, TwentyFiveRecordsBecomeTwentyFivePositionsWithProgressEveryTen) {
  sim::HostModel& host = sim::Host();
  std::vector<DocumentFields> records;
  std::string expected = FileHeader("2026-12-11");
  for (int i = 0; i < 25; ++i) {
    char name[16];
    char number[8];
    std::snprintf(name, sizeof name, "Towar %02d", i);
    std::snprintf(number, sizeof number, "%02d", i + 1);
    // Quantities are in thousandths: (i+1)*1000 is written as "i+1.000". For i = 1 the unit value
    // is 50 / (2000 * 0.001) = 25, which is below 100, so the record's own prices 1.23/1.51 stay.
    records.push_back(PlainRecord(name, (i + 1) * 1000));
    PositionLines lines;
    lines.nazwa = name;
    lines.ilosc = std::to_string(i + 1) + ".000";
    expected += PositionBlock(number, lines);
  }
  SetRecords(records);

  Run(25);

  EXPECT_EQ(File(), expected);

  // Each record read once, in order, with the host's read arguments.
  const std::vector<sim::Call> reads = host.CallsTo(kOrdHostReadRecord);
  ASSERT_EQ(reads.size(), 25u);
  for (int i = 0; i < 25; ++i) {
    // Each read gets the source, the zero-based record index, the two pass-through arguments and a
    // 0 between them, and every index is read exactly once.
    EXPECT_EQ(reads[i].ints, (std::vector<int64_t>{kReadSource, i, kReadArg6, 0, kReadArg8}));
  }

  // Progress at records 0, 10 and 20: a step, then a poll, then that record's read.
  const std::vector<sim::Call>& calls = host.Calls();
  // Progress steps come only at record indices divisible by ten. Each step carries {index, count},
  // is followed by one poll, and then by the read of that same index.
  std::vector<std::vector<int64_t>> steps;
  for (size_t k = 0; k < calls.size(); ++k) {
    if (calls[k].ordinal != kOrdHostProgressStep) continue;
    steps.push_back(calls[k].ints);
    // Guards the two look-ahead accesses below, so a step near the end of the call list fails
    // cleanly.
    ASSERT_LT(k + 2, calls.size());
    EXPECT_EQ(calls[k + 1].ordinal, kOrdHostProgressPoll);
    EXPECT_EQ(calls[k + 2].ordinal, kOrdHostReadRecord);
    EXPECT_EQ(calls[k + 2].ints.at(1), calls[k].ints.at(0));
  }
  EXPECT_EQ(steps, (std::vector<std::vector<int64_t>>{{0, 25}, {10, 25}, {20, 25}}));
  // Exactly three polls shows that polling happens only alongside a step, never on the other
  // records.
  EXPECT_EQ(host.CallsTo(kOrdHostProgressPoll).size(), 3u);
  EXPECT_EQ(host.CallsTo(kOrdHostMessage).at(0).ints.at(2), 0x5001);
}

TEST_F(InvoiceWriterTest, HundredthPositionHasThreeDigits) {
  std::vector<DocumentFields> records(100, PlainRecord());
  SetRecords(records);
  Run(100);

  const std::vector<std::string> lines = Lines(File());
  // Numbers below 100 are zero-padded to two digits; the 100th position widens to three digits
  // with no padding change.
  EXPECT_EQ(lines.at(11), "[Poz01]");
  EXPECT_EQ(lines.at(11 + 11 * 98), "[Poz99]");
  EXPECT_EQ(lines.at(11 + 11 * 99), "[Poz100]");
  // 11 + 1100 = 1111 lines, so no position was dropped or doubled.
  EXPECT_EQ(lines.size(), 11u + 11u * 100u);
}

// A record with an empty name or a zero quantity gets no position, and a negative quantity is
// still exported. Numbering counts only the written positions, so the five records give 01, 02 and
// 03.
TEST_F(InvoiceWriterTest, SkippedRecordsLeaveNoGapInTheNumbering) {
  DocumentFields noName = PlainRecord("", 1000);
  DocumentFields noQuantity = PlainRecord("Zero", 0);
  SetRecords({PlainRecord("Pierwszy"), noName, PlainRecord("Drugi", -2000), noQuantity,
              PlainRecord("Trzeci")});

  Run(5);

  PositionLines first, second, third;
  first.nazwa = "Pierwszy";
  second.nazwa = "Drugi";
  second.ilosc = "-2.000";
  third.nazwa = "Trzeci";
  EXPECT_EQ(File(), FileHeader("2026-12-11") + PositionBlock("01", first) +
                        PositionBlock("02", second) + PositionBlock("03", third));
  // Skipped records are still read: five reads for five records.
  EXPECT_EQ(sim::Host().CallsTo(kOrdHostReadRecord).size(), 5u);
}

// The read of record 5 fails, yet that record's block is still written as position 06. After that
// no further record is read and the run ends with an error message instead of success.
TEST_F(InvoiceWriterTest, FailedReadOfAnExportedRecordWritesItsBlockThenStops) {
  sim::HostModel& host = sim::Host();
  std::vector<DocumentFields> records;
  std::string expected = FileHeader("2026-12-11");
  for (int i = 0; i < 8; ++i) {
    const std::string name = "Towar " + std::to_string(i);
    records.push_back(PlainRecord(name));
    PositionLines lines;
    lines.nazwa = name;
    // The "0" prefix holds only because i+1 stays a single digit, at most 6 here.
    if (i <= 5) expected += PositionBlock("0" + std::to_string(i + 1), lines);
  }
  SetRecords(records);
  host.FailReadAt(5);

  Run(8);

  EXPECT_EQ(File(), expected);
  const std::vector<sim::Call> reads = host.CallsTo(kOrdHostReadRecord);
  ASSERT_EQ(reads.size(), 6u);
  // The last read is the failing one at index 5, so records 6 and 7 are never read.
  EXPECT_EQ(reads.back().ints.at(1), 5);

  const std::vector<unsigned> ordinals = host.Ordinals();
  // Even on this failure path, progress and the file are both closed before the message.
  const std::vector<unsigned> tail(ordinals.end() - 3, ordinals.end());
  EXPECT_EQ(tail,
            (std::vector<unsigned>{kOrdHostProgressClose, kOrdHostFileClose, kOrdHostMessage}));
  const std::vector<sim::Call> messages = host.CallsTo(kOrdHostMessage);
  ASSERT_EQ(messages.size(), 1u);  // no success message
  EXPECT_EQ(messages[0].texts.at(0), "Uwaga");
  EXPECT_EQ(messages[0].texts.at(1),
            sim::Utf8ToMazovia(
                "Błąd od_fseek we wtyczce Qarn_wyc_fakt_zbiorcza!\nOperacja niekompletna"));
  // The error message carries 1 in its third int, where the success message carries 0x5001.
  EXPECT_EQ(messages[0].ints.at(2), 1);
}

// ---- a line the host's memory could not carry ------------------------------------------------

// A line the host's memory could not carry, or one the host could not write (a full disk): the
// run ends at that line, the file holds every line before it and nothing of it, and the user
// is told why instead of being told the invoice was saved.
TEST_F(InvoiceWriterTest, RunStoppedAtALineEndsThereWithoutTheSuccessMessage) {
  // Each stop from the shared table gets its own reset host and its own scratch directory, so
  // neither calls nor file text carry over from one case to the next.
  for (const stopped_run::Stop& stop : stopped_run::Stops()) {
    SCOPED_TRACE(stop.behaviour);
    sim::HostModel& host = sim::Host();
    host.Reset();
    fixture::ScratchDirectory directory("writer_stop");
    std::vector<DocumentFields> records;
    for (int n = 1; n <= stopped_run::kRecords; ++n) records.push_back(stopped_run::Record(n));
    SetRecords(records);
    // The stop is either a failed calloc at a given call or a failed file print at a given call.
    // Both must end the run at the same line.
    if (stop.fault == stopped_run::Fault::kNoMemory) {
      host.FailCallocAt(stop.failingCall);
    } else {
      host.FailFilePrintfAt(stop.failingCall);
    }

    Run(stopped_run::kRecords);

    // The whole ordinal sequence must match, which pins exactly where the run stopped and what it
    // still closed.
    EXPECT_EQ(host.Ordinals(), stopped_run::Calls(stop));
    const std::vector<sim::Call> errors = host.CallsTo(kOrdHostErrorMessage);
    // Exactly one error message is shown, and its only text is the stop's error text in Mazovia.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].texts,
              std::vector<std::string>{sim::Utf8ToMazovia(stopped_run::ErrorText(stop))});
    EXPECT_TRUE(host.CallsTo(kOrdHostMessage).empty()) << "no message of success or of a read";
    EXPECT_EQ(host.CallsTo(kOrdHostReadRecord).size(), stopped_run::RecordsRead(stop));
    // Every block the host handed out has been released, even though the run ended early.
    EXPECT_EQ(host.OutstandingBlocks(), 0);
    EXPECT_EQ(File(), stopped_run::File(stop));
  }
}

// The read of record 1 fails, but that record has an empty name and is skipped anyway. The run
// therefore neither stops nor reports an error, and the third record becomes position 02.
TEST_F(InvoiceWriterTest, FailedReadOfASkippedRecordGoesUnnoticed) {
  sim::HostModel& host = sim::Host();
  SetRecords({PlainRecord("Pierwszy"), PlainRecord("", 1000), PlainRecord("Drugi")});
  host.FailReadAt(1);

  Run(3);

  PositionLines first, second;
  first.nazwa = "Pierwszy";
  second.nazwa = "Drugi";
  EXPECT_EQ(File(),
            FileHeader("2026-12-11") + PositionBlock("01", first) + PositionBlock("02", second));
  EXPECT_EQ(host.CallsTo(kOrdHostMessage).at(0).ints.at(2), 0x5001);
}

// When the open fails, nothing is printed, progress is never opened and no close is attempted.
// Only the error message follows the open.
TEST_F(InvoiceWriterTest, OpenFailureShowsOnlyTheErrorMessage) {
  sim::HostModel& host = sim::Host();
  host.FailFileOpen(true);
  SetRecords({PlainRecord()});

  Run(1);

  EXPECT_EQ(host.Ordinals(), (std::vector<unsigned>{kOrdHostFileOpen, kOrdHostErrorMessage}));
  EXPECT_EQ(host.CallsTo(kOrdHostErrorMessage).at(0).texts.at(0),
            sim::Utf8ToMazovia("Nie udało się zapisać faktury do pliku"));
  // scratch_ is the directory made in SetUp, and no invoice file may appear in it.
  EXPECT_FALSE(std::filesystem::exists(scratch_->File(kInvoiceFileName)));
}

// A twelve-byte today text with no terminator is read only up to eleven characters, so the
// trailing 'Y' never reaches the file.
TEST_F(InvoiceWriterTest, DateTextWithoutTerminatorIsCutAtElevenCharacters) {
  sim::Host().SetTodayText("2026-12-11XY");  // all 12 bytes, no terminator
  Run(0);
  EXPECT_EQ(File(), FileHeader("2026-12-11X"));
}

// ---- single field lines --------------------------------------------------------------------

struct LineCase {
  const char* behaviour;
  // Null means the record keeps PlainRecord's fields.
  void (*tweak)(DocumentFields&);
  // Null means the host keeps its state after Reset.
  void (*script)(sim::HostModel&);
  const char* key;
  std::string expected;  // the whole line, Windows-1250
};

class InvoiceLineTest : public InvoiceWriterTest, public ::testing::WithParamInterface<LineCase> {};

// Exactly one record is written per case. LineWith also fails the case if the key starts no line
// or starts two.
TEST_P(InvoiceLineTest, WritesTheLine) {
  const LineCase& c = GetParam();
  DocumentFields f = PlainRecord();
  if (c.tweak) c.tweak(f);
  SetRecords({f});
  if (c.script) c.script(sim::Host());

  Run(1);

  EXPECT_EQ(LineWith(File(), c.key), c.expected);
}

// Among the cases: discount is in thousandths, printed with two decimals, so 5000 becomes 5.00.
// -0.0 prints without a minus, while -1.0 (that is, -0.001) rounds to -0.00 and keeps its minus. A
// warehouse of 0xFFFF is written as the signed 16-bit value -1.
INSTANTIATE_TEST_SUITE_P(
    Cases, InvoiceLineTest,
    ::testing::Values(
        LineCase{"name_with_polish_letters_and_percent",
                 [](DocumentFields& f) {
                   // The percent signs and the %d/%s must come out literally in the line. The
                   // Polish letters go from Mazovia in the record to Windows-1250 in the file.
                   f.name = sim::Utf8ToMazovia("Łódź żółć 100% %d %s ąęśńćŚŹŻĄĆĘŁŃÓ");
                 },
                 nullptr, "Nazwa=",
                 "Nazwa=" + sim::Utf8ToWindows1250("Łódź żółć 100% %d %s ąęśńćŚŹŻĄĆĘŁŃÓ")},
        LineCase{"symbol_in_windows_1250",
                 [](DocumentFields& f) { f.symbol = sim::Utf8ToMazovia("ŚRUBA-ł"); }, nullptr,
                 "Symbol=", "Symbol=" + sim::Utf8ToWindows1250("ŚRUBA-ł")},
        LineCase{"unit_in_windows_1250",
                 [](DocumentFields& f) { f.unit = sim::Utf8ToMazovia("ręcznik"); }, nullptr,
                 "Jm=", "Jm=" + sim::Utf8ToWindows1250("ręcznik")},
        LineCase{"classification_code", [](DocumentFields& f) { f.classification = "15.81.11"; },
                 nullptr, "PKWIU=", "PKWIU=15.81.11"},
        LineCase{"empty_classification_code", [](DocumentFields& f) { f.classification = ""; },
                 nullptr, "PKWIU=", "PKWIU="},
        LineCase{"quantity_in_thousandths",
                 [](DocumentFields& f) {
                   // Value 75 keeps the unit value at 75 / (1500 * 0.001) = 50, so only the
                   // quantity line changes from the plain record.
                   f.quantity = 1500;
                   f.value = 75.0;
                 },
                 nullptr, "Ilosc=", "Ilosc=1.500"},
        LineCase{"negative_quantity_is_exported",
                 [](DocumentFields& f) {
                   // -100 / (-2000 * 0.001) = 50, the same unit value as the plain record.
                   f.quantity = -2000;
                   f.value = -100.0;
                 },
                 nullptr, "Ilosc=", "Ilosc=-2.000"},
        LineCase{"discount_in_thousandths", [](DocumentFields& f) { f.discount = 5000.0; }, nullptr,
                 "Rabat=", "Rabat=5.00"},
        LineCase{"negative_zero_discount_has_no_minus",
                 [](DocumentFields& f) { f.discount = -0.0; }, nullptr, "Rabat=", "Rabat=0.00"},
        LineCase{"tiny_negative_discount_keeps_its_minus",
                 [](DocumentFields& f) { f.discount = -1.0; }, nullptr, "Rabat=", "Rabat=-0.00"},
        LineCase{"vat_text_of_the_code", [](DocumentFields& f) { f.vatCode = 7; },
                 [](sim::HostModel& h) { h.SetVatText(7, sim::Utf8ToMazovia("zwół")); },
                 "Vat=", "Vat=" + sim::Utf8ToWindows1250("zwół")},
        LineCase{"vat_text_null_writes_an_empty_rate", [](DocumentFields& f) { f.vatCode = 9; },
                 [](sim::HostModel& h) { h.SetVatText(9, std::nullopt); }, "Vat=", "Vat="},
        LineCase{"warehouse_0xFFFF_is_minus_one",
                 [](DocumentFields& f) { f.warehouse = static_cast<int16_t>(0xFFFF); }, nullptr,
                 "Mag=", "Mag=-1"},
        LineCase{"warehouse_zero", [](DocumentFields& f) { f.warehouse = 0; }, nullptr,
                 "Mag=", "Mag=0"}),
    [](const ::testing::TestParamInfo<LineCase>& info) { return info.param.behaviour; });

// 0xBEEF differs from every other field value, so the last int shows that the host itself read the
// record's code from the address it was given.
TEST_F(InvoiceWriterTest, VatTextIsAskedForThroughTheRecordsCode) {
  sim::HostModel& host = sim::Host();
  DocumentFields f = PlainRecord();
  f.vatCode = 0xBEEF;
  SetRecords({f});

  Run(1);

  const std::vector<sim::Call> vat = host.CallsTo(kOrdHostVatText);
  ASSERT_EQ(vat.size(), 1u);
  // 0, 0, the code's place in the document record buffer, 'S'; then the code the host read.
  EXPECT_EQ(
      vat[0].ints,
      (std::vector<int64_t>{
          0, 0, sim::AddressValue(host.RecordBuffer(kTableDocument) + document_record::kVatCode),
          'S', 0xBEEF}));
}

// ---- a host text longer than fprintfWin's block ---------------------------------------------

TEST_F(InvoiceWriterTest, LongVatTextIsCutSoThatItsLineKeepsItsEnd) {
  // "Vat=", the text, "\n" and the terminator fill the block at most.
  const size_t longest = kFormatBlockSize - std::string("Vat=\n").size() - 1;
  // length is the VAT text the host returns. written is how many of its bytes the Vat= line must
  // keep.
  struct LengthCase {
    const char* behaviour;
    size_t length;
    size_t written;
  };
  const LengthCase cases[] = {
      {"ten bytes short of the block", kFormatBlockSize - 10, kFormatBlockSize - 10},
      {"exactly the longest that fits", longest, longest},
      {"one byte more", longest + 1, longest},
      {"far beyond the block", 300000, longest},
  };
  // Each case resets the host and uses a fresh directory so calls and files don't mix between
  // lengths.
  for (const LengthCase& c : cases) {
    SCOPED_TRACE(c.behaviour);
    sim::HostModel& host = sim::Host();
    host.Reset();
    fixture::ScratchDirectory directory("writer_vat");
    DocumentFields f = PlainRecord();
    f.vatCode = 4;
    SetRecords({f});
    std::string text(c.length, 'v');
    // With the 'Z' at the end, a cut that drops the tail shows as a missing 'Z'. The 'A' then
    // proves the head survived, and PositionBlock's expected "\n" proves the line still ends
    // properly.
    text.front() = 'A';  // the text's first and last byte are told apart from the rest
    text.back() = 'Z';
    host.SetVatText(4, text);

    Run(1);

    PositionLines lines;
    lines.vat = text.substr(0, c.written);
    EXPECT_EQ(File(), FileHeader("2026-12-11") + PositionBlock("01", lines));
    EXPECT_EQ(host.CallsTo(kOrdHostMessage).at(0).ints.at(2), 0x5001);
    // The block used for the long text is released whether or not the text was cut.
    EXPECT_EQ(host.OutstandingBlocks(), 0);
  }
}

// ---- the price rule ------------------------------------------------------------------------

struct PriceCase {
  // One record per case. value and quantity set the unit value, which is value / (quantity *
  // 0.001).
  const char* behaviour;
  double value;
  int32_t quantity;
  uint16_t articleKey;
  // A scripted result whose low 16 bits are zero counts as not found, as the 0x10000 case shows.
  std::optional<int> findResult;  // scripted k9 search; nullopt: the lookup must not run
  double k9Net;
  double k9Gross;
  std::string netto;  // expected line values
  std::string brutto;
  std::optional<double> grossPriceOf;  // HostGrossPrice's net argument, when computed
};

class InvoicePriceTest : public InvoiceWriterTest,
                         public ::testing::WithParamInterface<PriceCase> {};

// Prices in the record and in k9 are printed divided by 10000 with two decimals: 12300 becomes
// 1.23 and 123456 becomes 12.35.
TEST_P(InvoicePriceTest, ChoosesThePrices) {
  const PriceCase& c = GetParam();
  sim::HostModel& host = sim::Host();
  DocumentFields f = PlainRecord();  // own prices 12300 / 15129
  f.value = c.value;
  f.quantity = c.quantity;
  f.articleKey = c.articleKey;
  f.vatCode = 5;
  SetRecords({f});
  // With a rate of 8 for code 5, the gross price the host computes is net * 108 / 100.
  host.SetVatRate(5, 8.0);
  if (c.findResult) host.SetFindResult(*c.findResult, fixture::BuildK9Record(c.k9Net, c.k9Gross));

  Run(1);

  const std::string file = File();
  EXPECT_EQ(LineWith(file, "CenaNetto="), "CenaNetto=" + c.netto);
  EXPECT_EQ(LineWith(file, "CenaBrutto="), "CenaBrutto=" + c.brutto);

  const std::vector<sim::Call> finds = host.CallsTo(kOrdHostFindRecord);
  // The lookup runs only when the unit value is below 100 and the article key is nonzero. Every
  // other case scripts no find result and must see no search.
  EXPECT_EQ(finds.size(), c.findResult ? 1u : 0u);
  if (c.findResult && !finds.empty()) {
    // At search time the host context holds the record's warehouse (2 in the plain record) as its
    // word and the article key as its long.
    EXPECT_EQ(finds[0].ints, (std::vector<int64_t>{-1, 0}));
    EXPECT_EQ(host.ContextWordAtSearch(), 2);  // the record's warehouse
    EXPECT_EQ(host.ContextLongAtSearch(), static_cast<int16_t>(c.articleKey));
  }

  const std::vector<sim::Call> gross = host.CallsTo(kOrdHostGrossPrice);
  const std::vector<sim::Call> rounds = host.CallsTo(kOrdHostRoundToInt);
  if (!c.grossPriceOf) {
    EXPECT_TRUE(gross.empty());
    EXPECT_TRUE(rounds.empty());
    return;
  }
  ASSERT_EQ(gross.size(), 1u);
  ASSERT_EQ(rounds.size(), 1u);
  // 5 is the record's VAT code; the other two ints are fixed in every computed case.
  EXPECT_EQ(gross[0].ints, (std::vector<int64_t>{2, 5, 100}));
  ASSERT_EQ(gross[0].doubles.size(), 1u);
  ASSERT_EQ(rounds[0].doubles.size(), 1u);
  EXPECT_EQ(gross[0].doubles[0], *c.grossPriceOf);
  // What the host computed is what it is asked to round.
  EXPECT_EQ(rounds[0].doubles[0], *c.grossPriceOf * 108.0 / 100.0);
}

// A unit value of 100 or more is used as the net price, and the host derives the gross. Below 100
// with a key, a found k9 record whose net is at least 100 supplies both prices. Every other path
// keeps the record's 12300/15129.
INSTANTIATE_TEST_SUITE_P(Cases, InvoicePriceTest,
                         ::testing::Values(
                             // Unit value = value / (quantity * 0.001).
                             PriceCase{"large_unit_value_is_the_net_price", 1234500.0, 1000, 0,
                                       std::nullopt, 0, 0, "123.45", "133.33", 1234500.0},
                             PriceCase{"unit_value_divides_by_the_quantity", 2469000.0, 2000, 0,
                                       std::nullopt, 0, 0, "123.45", "133.33", 1234500.0},
                             PriceCase{"gross_price_is_rounded_by_the_host", 1234567.0, 1000, 0,
                                       std::nullopt, 0, 0, "123.46", "133.33", 1234567.0},
                             PriceCase{"unit_value_exactly_100_is_computed_even_with_a_key", 100.0,
                                       1000, 7, std::nullopt, 0, 0, "0.01", "0.01", 100.0},
                             PriceCase{"small_unit_value_without_key_takes_the_record_prices", 50.0,
                                       1000, 0, std::nullopt, 0, 0, "1.23", "1.51", std::nullopt},
                             PriceCase{"negative_unit_value_is_below_the_threshold", -100.0, 2000,
                                       0, std::nullopt, 0, 0, "1.23", "1.51", std::nullopt},
                             PriceCase{"lookup_not_found_takes_the_record_prices", 50.0, 1000, 7, 0,
                                       500000.0, 600000.0, "1.23", "1.51", std::nullopt},
                             PriceCase{"lookup_low_bits_zero_counts_as_not_found", 50.0, 1000, 7,
                                       0x10000, 500000.0, 600000.0, "1.23", "1.51", std::nullopt},
                             PriceCase{"k9_net_below_100_takes_the_record_prices", 50.0, 1000, 7, 1,
                                       99.0, 600000.0, "1.23", "1.51", std::nullopt},
                             PriceCase{"k9_net_exactly_100_is_used", 50.0, 1000, 7, 1, 100.0,
                                       250000.0, "0.01", "25.00", std::nullopt},
                             PriceCase{"k9_prices_are_used", 99.0, 1000, 40000, 1, 123456.0,
                                       151851.0, "12.35", "15.19", std::nullopt}),
                         [](const ::testing::TestParamInfo<PriceCase>& info) {
                           return info.param.behaviour;
                         });

// The context values are checked as the host holds them at search time. The warehouse 0xFFFF shows
// as -1, and the key 40000 shows as 40000 - 65536 = -25536.
TEST_F(InvoiceWriterTest, LookupGetsTheWarehouseAsAnUnsigned16BitValue) {
  sim::HostModel& host = sim::Host();
  DocumentFields f = PlainRecord();
  f.warehouse = static_cast<int16_t>(0xFFFF);
  f.articleKey = 40000;
  SetRecords({f});
  host.SetContext(77, 7777);
  host.SetFindResult(1, fixture::BuildK9Record(5000.0, 6150.0));

  Run(1);

  EXPECT_EQ(host.ContextWordAtSearch(), -1);
  EXPECT_EQ(host.ContextLongAtSearch(), -25536);
  // After the run the context is back to the values set before it, so the search does not leave
  // its own values behind.
  EXPECT_EQ(host.ContextWord(), 77);
  EXPECT_EQ(host.ContextLong(), 7777);
  // The k9 net 5000 is used because it is at least 100; 5000 / 10000 prints as 0.50.
  EXPECT_EQ(LineWith(File(), "CenaNetto="), "CenaNetto=0.50");
  EXPECT_EQ(LineWith(File(), "Mag="), "Mag=-1");
}

// With no k9 table and a null buffer, the lookup shows one error message with int 1 and never
// calls the search. The record still falls back to its own prices and the run ends with success.
TEST_F(InvoiceWriterTest, MissingK9TableFallsBackToTheRecordPrices) {
  sim::HostModel& host = sim::Host();
  DocumentFields f = PlainRecord();
  f.articleKey = 7;
  SetRecords({f});
  host.RemoveTable(kTableK9);
  const int32_t count = 1;
  const int32_t source = kReadSource;

  // The hook hands over no k9 buffer when the host has no k9 table.
  WriteCollectiveInvoice(&count, kReadArg6, &source, kReadArg8, host.RecordBuffer(kTableDocument),
                         nullptr, 0);

  EXPECT_EQ(LineWith(File(), "CenaNetto="), "CenaNetto=1.23");
  EXPECT_EQ(LineWith(File(), "CenaBrutto="), "CenaBrutto=1.51");
  const std::vector<sim::Call> messages = host.CallsTo(kOrdHostMessage);
  ASSERT_EQ(messages.size(), 2u);  // the lookup's disk error, then the success message
  EXPECT_EQ(messages[0].ints.at(2), 1);
  EXPECT_EQ(messages[1].ints.at(2), 0x5001);
  EXPECT_TRUE(host.CallsTo(kOrdHostFindRecord).empty());
}

// The k9 table exists and the search reports a found record, but with a null buffer the k9 prices
// are never read. The record's own 1.23/1.51 are written.
TEST_F(InvoiceWriterTest, NullK9BufferIsNeverReadEvenWhenTheSearchFindsARecord) {
  sim::HostModel& host = sim::Host();
  DocumentFields f = PlainRecord();
  f.articleKey = 7;
  SetRecords({f});
  host.SetFindResult(1, fixture::BuildK9Record(500000.0, 600000.0));
  const int32_t count = 1;
  const int32_t source = kReadSource;

  WriteCollectiveInvoice(&count, kReadArg6, &source, kReadArg8, host.RecordBuffer(kTableDocument),
                         nullptr, 0);

  EXPECT_EQ(host.CallsTo(kOrdHostFindRecord).size(), 1u);
  EXPECT_EQ(LineWith(File(), "CenaNetto="), "CenaNetto=1.23");
  EXPECT_EQ(LineWith(File(), "CenaBrutto="), "CenaBrutto=1.51");
}

// ---- record text fields stay inside their spans --------------------------------------------

TEST_F(InvoiceWriterTest, TextsWithoutTerminatorAreCutAtTheirSpans) {
  namespace doc = document_record;
  // Exactly one record's size, so a read past the record's end is caught by ASan; every byte
  // non-zero so an unbounded text would run on into the next field.
  std::vector<unsigned char> record(doc::kSize, 'x');
  // Each text span is filled with its own letter and no terminator, so a read that ran on would
  // show another letter or 'x'.
  std::fill(record.begin() + doc::kName, record.begin() + doc::kNameEnd, 'N');
  std::fill(record.begin() + doc::kSymbol, record.begin() + doc::kSymbolEnd, 'S');
  std::fill(record.begin() + doc::kUnit, record.begin() + doc::kUnitEnd, 'U');
  std::fill(record.begin() + doc::kClassification, record.begin() + doc::kClassificationEnd, 'K');
  WriteAt(record.data(), doc::kArticleKey, uint16_t{0});
  // Key 0 and value 0 give unit value 0 with no lookup. The prices then come from the 'x' bytes
  // and are not checked.
  WriteAt(record.data(), doc::kValue, 0.0);  // unit value 0: the record's own prices
  const int32_t count = 1;
  const int32_t source = kReadSource;
  // A zeroed k9 buffer of exactly one record, handed over with its true size.
  std::vector<unsigned char> k9(k9_record::kSize, 0);

  WriteCollectiveInvoice(&count, kReadArg6, &source, kReadArg8, record.data(), k9.data(),
                         static_cast<int16_t>(k9.size()));

  const std::string file = File();
  // Each line carries exactly its field's whole span and nothing after it.
  EXPECT_EQ(LineWith(file, "Nazwa="), "Nazwa=" + std::string(121, 'N'));
  EXPECT_EQ(LineWith(file, "Symbol="), "Symbol=" + std::string(38, 'S'));
  EXPECT_EQ(LineWith(file, "Jm="), "Jm=" + std::string(414, 'U'));
  EXPECT_EQ(LineWith(file, "PKWIU="), "PKWIU=" + std::string(15, 'K'));
  // The warehouse bytes are both 'x' (0x78), so the signed 16-bit value is 0x7878 = 30840.
  EXPECT_EQ(LineWith(file, "Mag="), "Mag=" + std::to_string(0x7878));
}

}  // namespace
