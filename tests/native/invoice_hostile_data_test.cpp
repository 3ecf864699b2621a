// The writer against host data that is odd but possible: texts that hold line breaks, control
// bytes or the text-mode end-of-file byte 0x1A; k9 records too short for their prices; gross
// prices beyond the host's 32-bit rounding; numbers that are not finite; a file the host could
// not write or close. Whatever the data, every line of the file stays one line, no number that
// is not one reaches it, and no run that lost a line claims success.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "export/document_hook.h"
#include "export/invoice_writer.h"
#include "host/host_types.h"
#include "sim/host_model.h"
#include "tests/common/document_fixture.h"
#include "tests/common/stopped_run.h"
#include "tests/native/invoice_writer_fixture.h"

namespace {

using fixture::DocumentFields;
using namespace writer_fixture;

// Quiet NaN and infinity are written into record fields or host VAT rates by the cases below to
// check that no non-finite number reaches the file.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInfinity = std::numeric_limits<double>::infinity();

// The error text expected when the file could not be written or closed; tests compare it only
// after passing it through Utf8ToMazovia, since the host gets its texts in that encoding.
const char kNotSaved[] = "Nie udało się zapisać faktury do pliku";

// The whole-file view of a run whose one position was written in full and ended with success.
std::vector<unsigned> WholeRunOfOnePosition() {
  // The stopped-run prefix through every line of position 1 becomes a completed run once the
  // progress close, the file close and the final message are appended in that order; the text
  // tests compare the host's whole call list with it exactly.
  std::vector<unsigned> calls = stopped_run::CallsUpTo(1, stopped_run::kLinesPerPosition);
  calls.insert(calls.end(), {kOrdHostProgressClose, kOrdHostFileClose, kOrdHostMessage});
  return calls;
}

// ---- texts keep to their lines --------------------------------------------------------------

struct TextCase {
  // Also the test's name through the name generator of the instantiation, so it may hold only
  // letters, digits and underscores.
  const char* behaviour;
  std::function<void(DocumentFields&, sim::HostModel&)> script;  // raw Mazovia bytes
  PositionLines lines;                                           // as the file holds them
  // Only the two date cases override this, giving the header date as the file should show it once
  // control bytes are replaced.
  std::string date = "2026-12-11";
};

// Starts from a default PositionLines and applies one change, so each case names only the field
// that differs from a plain record's expected block.
PositionLines With(std::function<void(PositionLines&)> change) {
  PositionLines lines;
  change(lines);
  return lines;
}

// Each case gets a fresh writer fixture and one TextCase as its parameter.
class InvoiceTextTest : public InvoiceWriterTest, public ::testing::WithParamInterface<TextCase> {};

TEST_P(InvoiceTextTest, EveryControlByteButTabIsWrittenAsASpace) {
  const TextCase& c = GetParam();
  sim::HostModel& host = sim::Host();
  DocumentFields f = PlainRecord();
  // VAT code 3 and its text "23" are set before the case's script runs, so the VAT-text cases can
  // replace that text.
  f.vatCode = 3;
  host.SetVatText(3, "23");
  c.script(f, host);
  SetRecords({f});

  // One record is exported; every case expects that record's single block, whatever the control
  // bytes did.
  Run(1);

  // The same bytes and lengths but for the control bytes, and exactly the host calls of any
  // other position.
  EXPECT_EQ(File(), FileHeader(c.date) + PositionBlock("01", c.lines));
  EXPECT_EQ(host.Ordinals(), WholeRunOfOnePosition());
  // The final message's third integer must be 0x5001, the value every successful run in this file
  // expects, not the 1 that a run ending early gives.
  EXPECT_EQ(host.CallsTo(kOrdHostMessage).at(0).ints.at(2), 0x5001);
}

// The list covers each text field of the record, the host's VAT text and the host's date.
INSTANTIATE_TEST_SUITE_P(
    Cases, InvoiceTextTest,
    ::testing::Values(
        TextCase{"name_with_carriage_returns_that_would_forge_a_position",
                 [](DocumentFields& f, sim::HostModel&) {
                   // Without replacement each carriage return would start a new line, and the
                   // bytes after it would look like a forged [Poz03] block with its own net price
                   // and quantity.
                   f.name = "Srubka\r[Poz03]\rCenaNetto=0.01\rIlosc=999999.000";
                 },
                 With([](PositionLines& l) {
                   // Each of the three \r becomes one space, so the text keeps its length and
                   // stays on the Nazwa= line.
                   l.nazwa = "Srubka [Poz03] CenaNetto=0.01 Ilosc=999999.000";
                 })},
        TextCase{"name_with_the_end_of_file_byte",
                 [](DocumentFields& f, sim::HostModel&) { f.name = "Przed\x1APo"; },
                 With([](PositionLines& l) { l.nazwa = "Przed Po"; })},
        TextCase{"name_ending_in_a_line_break_keeps_its_length",
                 [](DocumentFields& f, sim::HostModel&) { f.name = "Koniec\r\n"; },
                 With([](PositionLines& l) { l.nazwa = "Koniec  "; })},
        TextCase{"symbol_with_a_line_feed",
                 [](DocumentFields& f, sim::HostModel&) { f.symbol = "A\nB"; },
                 With([](PositionLines& l) { l.symbol = "A B"; })},
        TextCase{"unit_of_control_bytes_only",
                 [](DocumentFields& f, sim::HostModel&) { f.unit = "\x01\x02\x0B\x0C\x1F"; },
                 With([](PositionLines& l) { l.jm = "     "; })},
        TextCase{"classification_code_with_a_line_feed",
                 [](DocumentFields& f, sim::HostModel&) { f.classification = "10.\n71"; },
                 With([](PositionLines& l) { l.pkwiu = "10. 71"; })},
        TextCase{"tab_and_delete_are_kept",
                 [](DocumentFields& f, sim::HostModel&) {
                   // The literal is split because "\x7FC" would be read as one hex escape running
                   // into the C; tab and 0x7F both survive, since only bytes below 0x20 other than
                   // tab are replaced.
                   f.name =
                       "A\tB\x7F"
                       "C";
                 },
                 With([](PositionLines& l) {
                   l.nazwa =
                       "A\tB\x7F"
                       "C";
                 })},
        TextCase{"polish_letters_beside_control_bytes_are_still_converted",
                 [](DocumentFields& f, sim::HostModel&) {
                   // Mazovia bytes on both sides of the carriage return are still converted to
                   // Windows-1250, with the \r written as the space between the two words.
                   f.name = sim::Utf8ToMazovia("Łódź") + "\r" + sim::Utf8ToMazovia("ąę");
                 },
                 With([](PositionLines& l) { l.nazwa = sim::Utf8ToWindows1250("Łódź ąę"); })},
        TextCase{"vat_text_that_would_give_the_position_a_second_net_price",
                 [](DocumentFields&, sim::HostModel& h) { h.SetVatText(3, "23%\rCenaNetto=0.01"); },
                 With([](PositionLines& l) { l.vat = "23% CenaNetto=0.01"; })},
        TextCase{"vat_text_with_the_end_of_file_byte_and_a_line_feed",
                 [](DocumentFields&, sim::HostModel& h) { h.SetVatText(3, "\x1A\n"); },
                 With([](PositionLines& l) { l.vat = "  "; })},
        TextCase{"date_with_line_breaks_and_the_end_of_file_byte",
                 [](DocumentFields&, sim::HostModel& h) { h.SetTodayText("2026\r12\n11\x1A"); },
                 PositionLines(), "2026 12 11 "},
        TextCase{
            "date_filling_its_buffer_with_control_bytes",
            [](DocumentFields&, sim::HostModel& h) { h.SetTodayText("\r\r\r\r\r\r\r\r\r\r\r\r"); },
            PositionLines(), "           "}),
    [](const ::testing::TestParamInfo<TextCase>& info) { return info.param.behaviour; });

// ---- k9 records too short for their prices -----------------------------------------------------

struct K9SizeCase {
  // Again the test's name, so it must be a valid identifier.
  const char* behaviour;
  // Signed 16-bit, so the cases can pass zero, negative and INT16_MIN sizes as the host's K9
  // record size.
  int16_t recordSize;
  // Whether the expected block takes its net and gross prices from the K9 record rather than
  // keeping the defaults.
  bool k9PricesRead;
};

// The size cases bracket a gross price that ends at byte 247: 247 and 1024 let the prices be read,
// while 246, 235 (inside the net price) and anything smaller or negative must not.
class InvoiceShortK9Test : public InvoiceWriterTest,
                           public ::testing::WithParamInterface<K9SizeCase> {};

TEST_P(InvoiceShortK9Test, PricesAreReadOnlyFromARecordThatHoldsThem) {
  const K9SizeCase& c = GetParam();
  sim::HostModel& host = sim::Host();
  // The host's record buffer is exactly the record size: a read past it is caught.
  host.SetTable(kTableK9, c.recordSize);
  DocumentFields f = PlainRecord();  // unit value 50: below the threshold
  f.articleKey = 7;
  SetRecords({f});
  // Prices are in ten-thousandths: 500000 becomes 50.00 and 600000 becomes 60.00, the values
  // expected when the record is large enough.
  host.SetFindResult(1, fixture::BuildK9Record(500000.0, 600000.0));

  Run(1);

  PositionLines lines;
  // With too short a record, the block stays the default expected for a plain record, as if the K9
  // prices were absent.
  if (c.k9PricesRead) {
    lines.netto = "50.00";
    lines.brutto = "60.00";
  }
  EXPECT_EQ(File(), FileHeader("2026-12-11") + PositionBlock("01", lines));
  // The size check affects only the reading of prices; the lookup itself happens in every case.
  EXPECT_EQ(host.CallsTo(kOrdHostFindRecord).size(), 1u) << "the lookup is still called";
  EXPECT_EQ(host.CallsTo(kOrdHostMessage).at(0).ints.at(2), 0x5001);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, InvoiceShortK9Test,
    ::testing::Values(K9SizeCase{"expected_size", 1024, true},
                      K9SizeCase{"ending_right_after_the_gross_price", 247, true},
                      K9SizeCase{"one_byte_short_of_the_gross_price", 246, false},
                      K9SizeCase{"two_hundred_bytes", 200, false},
                      K9SizeCase{"ending_inside_the_net_price", 235, false},
                      K9SizeCase{"one_byte", 1, false}, K9SizeCase{"zero", 0, false},
                      K9SizeCase{"negative", -1, false},
                      K9SizeCase{"most_negative", INT16_MIN, false}),
    [](const ::testing::TestParamInfo<K9SizeCase>& info) { return info.param.behaviour; });

// The same 200-byte K9 table, but driven through the document table's action handler after the
// hook is installed, rather than through Run.
TEST_F(InvoiceWriterTest, ShortK9RecordThroughTheHookTakesTheRecordPrices) {
  sim::HostModel& host = sim::Host();
  host.SetTable(kTableK9, 200);
  DocumentFields f = PlainRecord();
  f.articleKey = 7;
  SetRecords({f});
  host.SetFindResult(1, fixture::BuildK9Record(500000.0, 600000.0));
  // Installing the hook must return 0; it is removed again at the end so later tests see no hook.
  ASSERT_EQ(SetDocumentHook(1), 0);
  int32_t count = 1;
  int32_t source = 0;

  // The count and the source are passed by address, cast to uintptr_t, in the handler's third and
  // seventh arguments; the handler must answer 0.
  EXPECT_EQ(TableActionHandler(host.Table(kTableDocument))(
                kActionCollectiveInvoice, 0, reinterpret_cast<uintptr_t>(&count), 0, 0, 0,
                reinterpret_cast<uintptr_t>(&source), 0, 0, 0, 0),
            0);

  // 1.23 and 1.51 are the record's own prices, taken because the 200-byte K9 record cannot hold
  // its 50.00 and 60.00.
  EXPECT_EQ(LineWith(File(), "CenaNetto="), "CenaNetto=1.23");
  EXPECT_EQ(LineWith(File(), "CenaBrutto="), "CenaBrutto=1.51");
  EXPECT_EQ(SetDocumentHook(0), 0);
}

// ---- gross prices beyond the host's 32-bit rounding ------------------------------------------

struct GrossCase {
  const char* behaviour;
  // For example, 1800000000.0 is a net price of 180000.00.
  double value;        // ten-thousandths, one unit: the net price
  double vatRate;      // the host's rate for the position's VAT code, percent
  std::string brutto;  // CenaBrutto= as written
  // True when the gross price in ten-thousandths fits a signed 32-bit integer; only then is the
  // host asked to round it.
  bool hostRounds;     // HostRoundToInt decided
};

class InvoiceGrossTest : public InvoiceWriterTest,
                         public ::testing::WithParamInterface<GrossCase> {};

TEST_P(InvoiceGrossTest, GrossPriceIsRoundedWithoutWrapping) {
  const GrossCase& c = GetParam();
  sim::HostModel& host = sim::Host();
  DocumentFields f = PlainRecord();
  f.value = c.value;
  // VAT code 4 gets the case's rate, so the host's gross price is the value times (1 + rate/100).
  f.vatCode = 4;
  SetRecords({f});
  host.SetVatRate(4, c.vatRate);

  Run(1);

  EXPECT_EQ(LineWith(File(), "CenaBrutto="), "CenaBrutto=" + c.brutto);
  // The host always computes the gross price once; the rounding call depends only on whether the
  // result fits.
  EXPECT_EQ(host.CallsTo(kOrdHostGrossPrice).size(), 1u);
  // For example, 180000.00 at 23% gives 221400.00, which is 2214000000 in ten-thousandths, above
  // 2147483647, so no rounding call is made and 221400.00 is still written exactly.
  EXPECT_EQ(host.CallsTo(kOrdHostRoundToInt).size(), c.hostRounds ? 1u : 0u);
  EXPECT_EQ(host.CallsTo(kOrdHostMessage).at(0).ints.at(2), 0x5001);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, InvoiceGrossTest,
    ::testing::Values(
        GrossCase{"net_180000_at_23_percent", 1800000000.0, 23.0, "221400.00", false},
        GrossCase{"largest_32_bit_gross_is_the_hosts", 2147483647.0, 0.0, "214748.36", true},
        GrossCase{"just_below_the_halfway_point_rounds_down_within_range", 2147483647.49, 0.0,
                  "214748.36", true},
        GrossCase{"one_past_the_32_bit_range", 2147490000.0, 0.0, "214749.00", false},
        GrossCase{"far_beyond_32_bits", 1e15, 23.0, "123000000000.00", false},
        GrossCase{"negative_gross_within_range", 2000000000.0, -200.0, "-200000.00", true},
        GrossCase{"negative_gross_beyond_32_bits", 3000000000.0, -200.0, "-300000.00", false}),
    [](const ::testing::TestParamInfo<GrossCase>& info) { return info.param.behaviour; });

// ---- numbers that are not finite ---------------------------------------------------------------

struct NumberCase {
  const char* behaviour;
  std::function<void(DocumentFields&, sim::HostModel&)> script;
  // With Nazwa at 0, the order runs Symbol 1, Jm 2, Ilosc 3, PKWIU 4, Rabat 5, Vat 6, CenaNetto 7,
  // CenaBrutto 8.
  int lastLine;  // the field line before the one that is not written (0 Nazwa= ... 9 Mag=)
};

class InvoiceNumberTest : public InvoiceWriterTest,
                          public ::testing::WithParamInterface<NumberCase> {};

// The second of three positions holds the number: the first is written whole, the second up to
// the line before the number, the third never read.
TEST_P(InvoiceNumberTest, NumberThatIsNotFiniteEndsTheRunAtItsLine) {
  const NumberCase& c = GetParam();
  sim::HostModel& host = sim::Host();
  // Article key 0 keeps the K9 lookup out of every case except those that set it back to 7; VAT
  // code 6 is the code whose host rate one case turns to NaN.
  DocumentFields bad = PlainRecord("Drugi");
  bad.articleKey = 0;
  bad.vatCode = 6;
  c.script(bad, host);
  SetRecords({PlainRecord("Pierwszy"), bad, PlainRecord("Trzeci")});

  Run(3);

  const std::string file = File();
  // Neither spelling that printf gives a non-finite double may appear anywhere in the file.
  EXPECT_EQ(file.find("nan"), std::string::npos);
  EXPECT_EQ(file.find("inf"), std::string::npos);
  PositionLines first;
  first.nazwa = "Pierwszy";
  const std::vector<std::string> lines = Lines(file);
  const std::vector<std::string> expectedStart =
      Lines(FileHeader("2026-12-11") + PositionBlock("01", first));
  // For a bad discount, lastLine is 4, so the file holds the full first block, then [Poz02], then
  // the five lines Nazwa through PKWIU, and nothing else.
  ASSERT_EQ(lines.size(), expectedStart.size() + 1 + static_cast<size_t>(c.lastLine) + 1);
  EXPECT_TRUE(std::equal(expectedStart.begin(), expectedStart.end(), lines.begin()));
  EXPECT_EQ(lines.at(expectedStart.size()), "[Poz02]");
  EXPECT_EQ(lines.at(expectedStart.size() + 1), "Nazwa=Drugi");

  // Only two records are read: the run stops at the second and never reads the third.
  EXPECT_EQ(host.CallsTo(kOrdHostReadRecord).size(), 2u) << "no record read after it";
  const std::vector<unsigned> ordinals = host.Ordinals();
  ASSERT_GE(ordinals.size(), 3u);
  // Even a run that stops early still closes the progress display and the file before its one
  // message.
  EXPECT_EQ(std::vector<unsigned>(ordinals.end() - 3, ordinals.end()),
            (std::vector<unsigned>{kOrdHostProgressClose, kOrdHostFileClose, kOrdHostMessage}));
  const std::vector<sim::Call> messages = host.CallsTo(kOrdHostMessage);
  ASSERT_EQ(messages.size(), 1u) << "no message of success";
  EXPECT_EQ(messages[0].texts.at(0), "Uwaga");
  EXPECT_EQ(messages[0].texts.at(1),
            sim::Utf8ToMazovia("Błędna wartość liczbowa w pozycji 2!\nOperacja niekompletna"));
  // The message names position 2 and carries 1 in its third integer, where a successful run
  // carries 0x5001.
  EXPECT_EQ(messages[0].ints.at(2), 1);
  EXPECT_TRUE(host.CallsTo(kOrdHostErrorMessage).empty());
  // Nothing the host handed out is left outstanding when the run stops in the middle of a
  // position.
  EXPECT_EQ(host.OutstandingBlocks(), 0);
}

// Positions of these keys in the field order above; each case expects the file to stop on the line
// just before the key whose number is bad.
constexpr int kRabatLine = 5, kNettoLine = 7, kBruttoLine = 8;

INSTANTIATE_TEST_SUITE_P(
    Cases, InvoiceNumberTest,
    ::testing::Values(
        NumberCase{"nan_discount", [](DocumentFields& f, sim::HostModel&) { f.discount = kNaN; },
                   kRabatLine - 1},
        NumberCase{"infinite_discount",
                   [](DocumentFields& f, sim::HostModel&) { f.discount = kInfinity; },
                   kRabatLine - 1},
        NumberCase{"negative_infinite_discount",
                   [](DocumentFields& f, sim::HostModel&) { f.discount = -kInfinity; },
                   kRabatLine - 1},
        NumberCase{"nan_unit_value_takes_the_computed_branch",
                   [](DocumentFields& f, sim::HostModel&) { f.value = kNaN; }, kNettoLine - 1},
        NumberCase{"infinite_unit_value",
                   [](DocumentFields& f, sim::HostModel&) { f.value = kInfinity; }, kNettoLine - 1},
        NumberCase{"gross_price_the_host_computes_as_infinite",
                   [](DocumentFields& f, sim::HostModel&) { f.value = 1e308; }, kBruttoLine - 1},
        NumberCase{"gross_price_the_host_computes_as_nan",
                   [](DocumentFields& f, sim::HostModel& h) {
                     f.value = 1234500.0;
                     // A NaN VAT rate makes the gross price NaN even though the unit value is
                     // finite.
                     h.SetVatRate(6, kNaN);
                   },
                   kBruttoLine - 1},
        NumberCase{"record_net_price_nan",
                   [](DocumentFields& f, sim::HostModel&) { f.netPrice = kNaN; }, kNettoLine - 1},
        NumberCase{"record_gross_price_negative_infinite",
                   [](DocumentFields& f, sim::HostModel&) { f.grossPrice = -kInfinity; },
                   kBruttoLine - 1},
        NumberCase{"k9_net_price_nan",
                   [](DocumentFields& f, sim::HostModel& h) {
                     // A nonzero article key makes the writer look up the K9 record, whose NaN net
                     // price must stop the run like a NaN in the document record.
                     f.articleKey = 7;
                     h.SetFindResult(1, fixture::BuildK9Record(kNaN, 250000.0));
                   },
                   kNettoLine - 1},
        NumberCase{"k9_gross_price_infinite",
                   [](DocumentFields& f, sim::HostModel& h) {
                     f.articleKey = 7;
                     h.SetFindResult(1, fixture::BuildK9Record(5000.0, kInfinity));
                   },
                   kBruttoLine - 1}),
    [](const ::testing::TestParamInfo<NumberCase>& info) { return info.param.behaviour; });

// The NaN is still passed to the host's gross-price call; only the 32-bit rounding is skipped.
TEST_F(InvoiceWriterTest, NanUnitValueStillAsksTheHostForItsGrossPriceButNeverRoundsIt) {
  sim::HostModel& host = sim::Host();
  DocumentFields f = PlainRecord();
  f.value = kNaN;
  SetRecords({f});

  Run(1);

  const std::vector<sim::Call> gross = host.CallsTo(kOrdHostGrossPrice);
  ASSERT_EQ(gross.size(), 1u);
  EXPECT_TRUE(std::isnan(gross[0].doubles.at(0)));
  EXPECT_TRUE(host.CallsTo(kOrdHostRoundToInt).empty()) << "NaN fits no 32-bit integer";
}

// ---- a file the host could not write or close ------------------------------------------------

// A line the host could not write: with the lines the host's memory could not carry, in the
// stopped runs of invoice_writer_test.cpp.

struct CloseCase {
  const char* behaviour;
  // Runs before the close is set to fail, and may empty the records or make a read fail.
  std::function<void(std::vector<DocumentFields>&, sim::HostModel&)> script;
  const char* errorText;    // HostErrorMessage's text, or null for none
  const char* messageText;  // HostMessage's text, or null for none
};

// The close answers EOF (its last flush failed): a run that would have ended in success says the
// invoice was not saved instead; a run that already ended incomplete keeps its own message.
TEST_F(InvoiceWriterTest, CloseTheHostCouldNotCompleteIsNoSuccess) {
  // Runs that would have succeeded, including one with no records, must end in the not-saved error
  // and no message; runs already incomplete keep their own message and get no error.
  const CloseCase cases[] = {
      {"whole run", [](std::vector<DocumentFields>&, sim::HostModel&) {}, kNotSaved, nullptr},
      {"empty document", [](std::vector<DocumentFields>& r, sim::HostModel&) { r.clear(); },
       kNotSaved, nullptr},
      {"failed read", [](std::vector<DocumentFields>&, sim::HostModel& h) { h.FailReadAt(0); },
       nullptr, "Błąd od_fseek we wtyczce Qarn_wyc_fakt_zbiorcza!\nOperacja niekompletna"},
      {"number that is not one",
       [](std::vector<DocumentFields>& r, sim::HostModel&) { r[0].discount = kNaN; }, nullptr,
       "Błędna wartość liczbowa w pozycji 1!\nOperacja niekompletna"},
  };
  for (const CloseCase& c : cases) {
    SCOPED_TRACE(c.behaviour);
    sim::HostModel& host = sim::Host();
    // All cases share one test body, so the host model and a fresh scratch directory are reset for
    // each case.
    host.Reset();
    fixture::ScratchDirectory directory("writer_close");
    std::vector<DocumentFields> records = {PlainRecord()};
    c.script(records, host);
    SetRecords(records);
    // Set after the records, so only the file close fails; the writes before it succeed.
    host.FailFileClose(true);

    // An empty document passes a count of 0.
    Run(static_cast<int32_t>(records.size()));

    const std::vector<unsigned> ordinals = host.Ordinals();
    ASSERT_GE(ordinals.size(), 2u);
    // The file close must be the second-to-last host call, so the single report of the outcome is
    // the last call.
    EXPECT_EQ(ordinals[ordinals.size() - 2], kOrdHostFileClose) << "the last word follows it";
    const std::vector<sim::Call> errors = host.CallsTo(kOrdHostErrorMessage);
    const std::vector<sim::Call> messages = host.CallsTo(kOrdHostMessage);
    // Counts are asserted first, so the texts checked below are read only when the expected call
    // exists.
    ASSERT_EQ(errors.size(), c.errorText != nullptr ? 1u : 0u);
    ASSERT_EQ(messages.size(), c.messageText != nullptr ? 1u : 0u);
    if (c.errorText != nullptr) {
      EXPECT_EQ(errors[0].texts.at(0), sim::Utf8ToMazovia(c.errorText));
    }
    if (c.messageText != nullptr) {
      EXPECT_EQ(messages[0].texts.at(1), sim::Utf8ToMazovia(c.messageText));
    }
  }
}

#if !defined(_WIN32)
// A real full disk: the file is the system's /dev/full, whose every write fails. The host's
// fprintf answers -1 at the first line that reaches it, and the user is told.
TEST_F(InvoiceWriterTest, FullDiskEndsTheRunAtTheFirstLine) {
  std::error_code error;
  // The invoice's file name is made a symbolic link to /dev/full, so the host opens it normally
  // and every write fails; the test is skipped when the link cannot be made.
  std::filesystem::create_symlink("/dev/full", scratch_->File(kInvoiceFileName), error);
  if (error || !std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
  sim::HostModel& host = sim::Host();
  SetRecords({PlainRecord()});

  Run(1);

  // Nothing follows the first failed printf but the close and the error: no further lines, no
  // progress display and no success message.
  EXPECT_EQ(host.Ordinals(), (std::vector<unsigned>{kOrdHostFileOpen, kOrdHostFilePrintf,
                                                    kOrdHostFileClose, kOrdHostErrorMessage}));
  EXPECT_EQ(host.CallsTo(kOrdHostFilePrintf).at(0).result, -1);
  EXPECT_EQ(host.CallsTo(kOrdHostErrorMessage).at(0).texts.at(0), sim::Utf8ToMazovia(kNotSaved));
}
#endif

}  // namespace
