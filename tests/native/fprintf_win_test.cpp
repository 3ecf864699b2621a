// fprintfWin against the simulated host: the text is formatted in Mazovia, converted to
// Windows-1250 by the host, written literally through "%s", and both blocks it takes from the
// host go back, in every outcome.
#include "export/fprintf_win.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "sim/host_model.h"
#include "tests/common/document_fixture.h"

namespace {

constexpr char kFileName[] = "out.txt";

class FprintfWinTest : public ::testing::Test {
 protected:
  void SetUp() override { StartOver(); }

  // A fresh host (its HostCalloc count included) with an empty file open.
  void StartOver() {
    if (file_ != nullptr) HostFileClose(file_);
    scratch_.reset();
    sim::Host().Reset();
    scratch_ = std::make_unique<fixture::ScratchDirectory>("fprintf_win");
    file_ = HostFileOpen(kFileName, "wt", 64, 0, -1);
    ASSERT_NE(file_, nullptr);
    sim::Host().ClearCalls();
  }
  void TearDown() override {
    if (file_ != nullptr) HostFileClose(file_);
    EXPECT_EQ(sim::Host().OutstandingBlocks(), 0) << "a block taken from the host stayed out";
    sim::Host().Reset();
    scratch_.reset();
  }

  std::string FileText() const { return sim::Host().FileText(kFileName); }

  // The one text the host was asked to write, with the format it was given.
  static sim::Call OnlyWrite() {
    const std::vector<sim::Call> writes = sim::Host().CallsTo(kOrdHostFilePrintf);
    EXPECT_EQ(writes.size(), 1u);
    return writes.empty() ? sim::Call{} : writes.front();
  }

  HostFile file_ = nullptr;

 private:
  std::unique_ptr<fixture::ScratchDirectory> scratch_;
};

// ---- conversion to the file's encoding -------------------------------------------------------

struct TextCase {
  const char* behaviour;
  std::string format;    // Mazovia
  std::string argument;  // Mazovia, the one %s value
  std::string expected;  // Windows-1250, what reaches the file
};

std::vector<TextCase> TextCases() {
  return {
      {"Mazovia letters arrive in Windows-1250", "Nazwa=%s\n", "\x86\x92\x98",
       "Nazwa=\xB9\xB3\x8C\n"},
      {"every Polish letter", "Nazwa=%s\n", sim::Utf8ToMazovia("ąćęłńóśźżĄĆĘŁŃÓŚŹŻ"),
       sim::Utf8ToWindows1250("Nazwa=ąćęłńóśźżĄĆĘŁŃÓŚŹŻ\n")},
      {"a name from a record", "Nazwa=%s\n", sim::Utf8ToMazovia("Żółć śliwkowa Łódź"),
       sim::Utf8ToWindows1250("Nazwa=Żółć śliwkowa Łódź\n")},
      {"letters in the format itself", sim::Utf8ToMazovia("Jednostka=%s (ilość)\n"), "szt",
       sim::Utf8ToWindows1250("Jednostka=szt (ilość)\n")},
      {"%d in a record text is written literally", "Symbol=%s\n", "AB%dCD", "Symbol=AB%dCD\n"},
      {"%s in a record text is written literally", "Nazwa=%s\n", "x%sy%n%%", "Nazwa=x%sy%n%%\n"},
      {"ASCII and the line feed pass unchanged", "Kod=%s\n", "01.23", "Kod=01.23\n"},
  };
}

TEST_F(FprintfWinTest, WritesTheTextConvertedToWindows1250) {
  for (const TextCase& c : TextCases()) {
    SCOPED_TRACE(c.behaviour);
    sim::Host().ClearCalls();
    const size_t before = FileText().size();
    EXPECT_EQ(fprintfWin(file_, c.format.c_str(), c.argument.c_str()), LineOutcome::kWritten);
    const sim::Call write = OnlyWrite();
    ASSERT_EQ(write.texts.size(), 2u);
    EXPECT_EQ(write.texts[0], "%s");
    EXPECT_EQ(write.texts[1], c.expected);
    EXPECT_EQ(FileText().substr(before), c.expected);
  }
}

struct NumberCase {
  const char* behaviour;
  const char* format;
  double value;
  const char* expected;
};

const NumberCase kNumberCases[] = {
    {"zero quantity", "Ilosc=%.3f\n", 0.0, "Ilosc=0.000\n"},
    {"negative zero quantity reads as zero", "Ilosc=%.3f\n", -0.0, "Ilosc=0.000\n"},
    {"negative quantity keeps its sign", "Ilosc=%.3f\n", -1.5, "Ilosc=-1.500\n"},
    {"negative zero discount", "Rabat=%.2f\n", -0.0, "Rabat=0.00\n"},
    {"tiny negative keeps its sign", "CenaNetto=%.2f\n", -0.001, "CenaNetto=-0.00\n"},
    {"price halfway between two grosze rounds away from zero", "CenaBrutto=%.2f\n", 1230.125,
     "CenaBrutto=1230.13\n"},
    {"price rounds to two decimals", "CenaBrutto=%.2f\n", 1230.1249, "CenaBrutto=1230.12\n"},
    {"point, no grouping", "CenaNetto=%.2f\n", 1234567.891, "CenaNetto=1234567.89\n"},
};

TEST_F(FprintfWinTest, FormatsNumbersWithoutANegativeZero) {
  for (const NumberCase& c : kNumberCases) {
    SCOPED_TRACE(c.behaviour);
    sim::Host().ClearCalls();
    const size_t before = FileText().size();
    EXPECT_EQ(fprintfWin(file_, c.format, c.value), LineOutcome::kWritten);
    const sim::Call write = OnlyWrite();
    ASSERT_EQ(write.texts.size(), 2u);
    EXPECT_EQ(write.texts[1], c.expected);
    EXPECT_EQ(FileText().substr(before), c.expected);
  }
}

// ---- the host calls, in order ------------------------------------------------------------------

// Takes the formatting block, then one just large enough for the text, converts from the first
// into the second, has the host write the second through "%s", and returns the second, then
// the first.
void ExpectOneCompleteCall(HostFile file, const std::string& mazovia,
                           const std::string& windows1250) {
  const std::vector<sim::Call>& calls = sim::Host().Calls();
  ASSERT_EQ(sim::Host().Ordinals(),
            (std::vector<unsigned>{kOrdHostCalloc, kOrdHostCalloc, kOrdHostConvertText,
                                   kOrdHostFilePrintf, kOrdHostFree, kOrdHostFree}));
  EXPECT_EQ(calls[0].ints, (std::vector<int64_t>{1, kFormatBlockSize}));
  EXPECT_EQ(calls[1].ints, (std::vector<int64_t>{1, static_cast<int64_t>(mazovia.size() + 1)}));

  const sim::Call& convert = calls[2];
  ASSERT_EQ(convert.ints.size(), 4u);
  const int64_t conversionBlock = convert.ints[0];
  const int64_t formatBlock = convert.ints[1];
  EXPECT_NE(conversionBlock, formatBlock);
  EXPECT_EQ(convert.ints[2], kCodeMazovia);
  EXPECT_EQ(convert.ints[3], kCodeWindows1250);
  EXPECT_EQ(convert.texts, std::vector<std::string>{mazovia});

  const sim::Call& write = calls[3];
  ASSERT_EQ(write.ints.size(), 2u);
  EXPECT_EQ(write.ints[0], static_cast<int64_t>(reinterpret_cast<intptr_t>(file)));
  EXPECT_EQ(write.texts, (std::vector<std::string>{"%s", windows1250}));

  EXPECT_EQ(calls[4].ints, std::vector<int64_t>{conversionBlock});
  EXPECT_EQ(calls[5].ints, std::vector<int64_t>{formatBlock});
  EXPECT_EQ(sim::Host().OutstandingBlocks(), 0);
}

TEST_F(FprintfWinTest, CallsTheHostInTheDocumentedOrder) {
  EXPECT_EQ(fprintfWin(file_, "Nazwa=%s Ilosc=%.3f\n", "\x8F\xA2", 2.0), LineOutcome::kWritten);
  ExpectOneCompleteCall(file_, "Nazwa=\x8F\xA2 Ilosc=2.000\n", "Nazwa=\xA5\xF3 Ilosc=2.000\n");
}

TEST_F(FprintfWinTest, EmptyResultStillTakesAndReturnsBothBlocks) {
  struct EmptyCase {
    const char* behaviour;
    void (*call)(HostFile file);
  };
  const EmptyCase cases[] = {
      {"empty format", [](HostFile f) { EXPECT_EQ(fprintfWin(f, ""), LineOutcome::kWritten); }},
      {"empty text argument",
       [](HostFile f) { EXPECT_EQ(fprintfWin(f, "%s", ""), LineOutcome::kWritten); }},
      {"precision 0 on a text",
       [](HostFile f) { EXPECT_EQ(fprintfWin(f, "%.0s", "abc"), LineOutcome::kWritten); }},
  };
  for (const EmptyCase& c : cases) {
    SCOPED_TRACE(c.behaviour);
    sim::Host().ClearCalls();
    c.call(file_);
    ExpectOneCompleteCall(file_, "", "");
  }
  EXPECT_EQ(FileText(), "");
}

// ---- no memory ---------------------------------------------------------------------------------

struct NoMemoryCase {
  const char* behaviour;
  int failingCalloc;                // 1: the formatting block, 2: the conversion block
  std::vector<unsigned> ordinals;   // every host call, in order
  std::vector<int64_t> failedSize;  // what the failing HostCalloc was asked for
};

// Either block missing: the memory message, whatever was taken goes back, nothing is written,
// and the caller learns that the line is not in the file.
TEST_F(FprintfWinTest, NoBlockShowsTheMessageWritesNothingAndSaysSo) {
  const NoMemoryCase cases[] = {
      {"no formatting block", 1, {kOrdHostCalloc, kOrdHostErrorMessage}, {1, kFormatBlockSize}},
      {"no conversion block",
       2,
       {kOrdHostCalloc, kOrdHostCalloc, kOrdHostErrorMessage, kOrdHostFree},
       {1, 11}},  // "Nazwa=abc\n" and its NUL
  };
  const std::string memoryText =
      sim::Utf8ToMazovia("Nie udało się zająć pamięci dla zmiennej w funkcji fprintfWin");
  for (const NoMemoryCase& c : cases) {
    SCOPED_TRACE(c.behaviour);
    StartOver();
    sim::Host().FailCallocAt(c.failingCalloc);

    EXPECT_EQ(fprintfWin(file_, "Nazwa=%s\n", "abc"), LineOutcome::kNoMemory);

    const std::vector<sim::Call>& calls = sim::Host().Calls();
    ASSERT_EQ(sim::Host().Ordinals(), c.ordinals);
    EXPECT_EQ(calls[static_cast<size_t>(c.failingCalloc) - 1].ints, c.failedSize);
    EXPECT_EQ(calls[static_cast<size_t>(c.failingCalloc) - 1].result, 0) << "answered null";
    EXPECT_EQ(calls[static_cast<size_t>(c.failingCalloc)].texts,
              std::vector<std::string>{memoryText});
    if (c.failingCalloc == 2) {
      // The block given back is the formatting block the first call handed out.
      EXPECT_EQ(calls.back().ints, std::vector<int64_t>{calls[0].result});
    }
    EXPECT_EQ(sim::Host().OutstandingBlocks(), 0);
    EXPECT_EQ(FileText(), "");

    // The next call finds memory again and writes its line as usual.
    sim::Host().ClearCalls();
    EXPECT_EQ(fprintfWin(file_, "Symbol=%s\n", "S1"), LineOutcome::kWritten);
    ExpectOneCompleteCall(file_, "Symbol=S1\n", "Symbol=S1\n");
    EXPECT_EQ(FileText(), "Symbol=S1\n");
  }
}

// ---- the formatting block's bound
// ----------------------------------------------------------------

TEST_F(FprintfWinTest, TextLongerThanTheBlockIsCutAtItsEnd) {
  const size_t longest = kFormatBlockSize - 1;
  const std::string huge(longest + 1000, 'x');
  fprintfWin(file_, "%s\n", huge.c_str());
  const std::string expected(longest, 'x');  // the line feed did not fit either
  ExpectOneCompleteCall(file_, expected, expected);
  EXPECT_EQ(FileText(), expected);
}

}  // namespace

// ---- a write the host refused -----------------------------------------------------------------

// The host's file function answered below zero (a full disk): both blocks still go back, no
// message is shown here (the caller says the invoice was not saved), and the caller learns it.
TEST_F(FprintfWinTest, WriteTheHostRefusedIsReportedToTheCaller) {
  sim::Host().FailFilePrintfAt(1);

  EXPECT_EQ(fprintfWin(file_, "Nazwa=%s\n", "abc"), LineOutcome::kWriteFailed);

  EXPECT_EQ(sim::Host().Ordinals(),
            (std::vector<unsigned>{kOrdHostCalloc, kOrdHostCalloc, kOrdHostConvertText,
                                   kOrdHostFilePrintf, kOrdHostFree, kOrdHostFree}));
  EXPECT_EQ(FileText(), "");
  EXPECT_EQ(fprintfWin(file_, "Symbol=%s\n", "S1"), LineOutcome::kWritten);
  EXPECT_EQ(FileText(), "Symbol=S1\n");
}

// ---- a line whose text comes from the host as it is ----------------------------------------

struct LineCase {
  const char* behaviour;
  std::string format;
  std::string text;
  std::string expected;  // what reaches the file
};

TEST_F(FprintfWinTest, LineKeepsEveryControlByteButTabAndItsOwnLineFeedAsASpace) {
  const LineCase cases[] = {
      {"line breaks and 0x1A in the text", "Vat=%s\n", "23%\r\nX\x1A", "Vat=23%  X \n"},
      {"every control byte but tab", "Vat=%s\n", std::string("\x01\x08\t\x0B\x1F", 5),
       "Vat=  \t  \n"},
      {"Mazovia letters still converted", "Vat=%s\n", "\x86\r", "Vat=\xB9 \n"},
      {"a line without a line feed keeps no control byte", "Vat=%s", "a\n", "Vat=a "},
      {"only the last line feed is the line's own", "Vat=%s\n", "\n\n", "Vat=  \n"},
  };
  for (const LineCase& c : cases) {
    SCOPED_TRACE(c.behaviour);
    StartOver();

    EXPECT_EQ(fprintfWinLine(file_, c.format.c_str(), c.text.c_str()), LineOutcome::kWritten);

    EXPECT_EQ(OnlyWrite().texts.back(), c.expected);
    EXPECT_EQ(FileText(), c.expected);
  }
}
