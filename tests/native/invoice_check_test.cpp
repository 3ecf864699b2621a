// The invoice checker: a file that breaks one rule is refused at the right line with a message
// naming what was expected; every form the writer can write is accepted, with a warning at the
// right line where the importing program may misread it; good files read into their positions;
// values and totals are exact decimal arithmetic rounded half away from zero; the table aligns
// by characters.
#include "tools/check/invoice_check.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "sim/host_model.h"
#include "tests/native/invoice_check_fixture.h"
#include "tools/check/invoice_report.h"

namespace {

using check_fixture::BaseFile;
using check_fixture::BaseLines;
using check_fixture::Join;
using invoice_check::Amounts;
using invoice_check::Invoice;
using invoice_check::Position;
using invoice_check::Reading;
using invoice_check::ReadInvoice;
using invoice_check::Warning;

// The base file with lines (1-based) replaced by texts, given in UTF-8 and written in
// Windows-1250; a byte that is not UTF-8 stays as it is.
std::string WithLines(const std::vector<std::pair<int, std::string>>& replaced) {
  // Copies the fixture's base lines so each call edits a fresh copy. A line outside the base file
  // makes lines.at throw std::out_of_range rather than grow the file. If the same line is given
  // twice, the later text wins.
  std::vector<std::string> lines = BaseLines();
  // Only replaced texts are converted to Windows-1250. Untouched base lines keep their bytes, so
  // one edit breaks exactly one rule.
  for (const auto& [line, utf8] : replaced) lines.at(line - 1) = sim::Utf8ToWindows1250(utf8);
  return Join(lines);
}

// Shorthand for a single replacement. Most refusal cases use it to change one line and expect the
// error at that same line.
std::string With(int line, const std::string& utf8) { return WithLines({{line, utf8}}); }

// The base file with line `line` replaced by raw bytes.
std::string WithBytes(int line, const std::string& bytes) {
  std::vector<std::string> lines = BaseLines();
  // Unlike With, the bytes are stored unconverted. Tests can place a control byte, a tab or a
  // single Windows-1250 byte exactly where they want it.
  lines.at(line - 1) = bytes;
  return Join(lines);
}

// Both date lines with the same date, as the writer writes them.
std::string WithDate(const std::string& date) {
  // The date must go on both lines. A different DataWyst is refused, so changing only DataSprzed
  // would test that refusal instead of the date itself.
  return WithLines({{8, "DataSprzed=" + date}, {9, "DataWyst=" + date}});
}

std::string Without(int line) {
  std::vector<std::string> lines = BaseLines();
  // The iterator arithmetic is unchecked, so `line` must lie from 1 to the number of base lines.
  lines.erase(lines.begin() + (line - 1));
  return Join(lines);
}

// `utf8` inserted as line `line`; the line there moves down.
std::string Inserted(int line, const std::string& utf8) {
  std::vector<std::string> lines = BaseLines();
  // A `line` one past the last base line is allowed and appends the text at the end.
  lines.insert(lines.begin() + (line - 1), sim::Utf8ToWindows1250(utf8));
  return Join(lines);
}

// Swapped(15, 16) puts the quantity line where the unit key belongs. The error is therefore
// expected at the first of the two lines.
std::string Swapped(int first, int second) {
  std::vector<std::string> lines = BaseLines();
  std::swap(lines.at(first - 1), lines.at(second - 1));
  return Join(lines);
}

// The first `count` lines of the base file.
std::string FirstLines(int count) {
  std::vector<std::string> lines = BaseLines();
  // A `count` above the base size would pad the file with empty lines. Callers only shorten, to
  // make the file end early.
  lines.resize(count);
  return Join(lines);
}

// The base file with the CR LF that ends line `line` replaced by `end`.
std::string WithLineEnd(int line, const std::string& end) {
  std::vector<std::string> lines = BaseLines();
  std::string bytes;
  // `n` counts from 1 so it compares directly with the 1-based `line`.
  for (int n = 1; n <= static_cast<int>(lines.size()); ++n) {
    bytes += lines[n - 1] + (n == line ? end : "\r\n");
  }
  return bytes;
}

// Puts a CR before every LF, so "a\nb" becomes "a\r\nb". A text that already has CR LF would come
// out as CR CR LF, so it is only given LF-only input.
std::string WithCrLf(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

// Returns a byte as the expected messages print it. '\xE9' gives "0xE9" and '\x1A' gives "0x1A".
// The buffer of 8 holds the four characters plus the terminator.
std::string Hex(char byte) {
  char text[8];
  // The cast to unsigned char keeps a byte above 0x7F from being sign-extended into a negative
  // int, which would print many digits instead of two.
  std::snprintf(text, sizeof text, "0x%02X", static_cast<unsigned char>(byte));
  return text;
}

// Reads in binary so LF stays LF. The checked-in sample keeps its bare line feeds, and the test
// relies on that. A file that cannot be opened gives an empty string, which the caller asserts
// against.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Sets only the four fields that value arithmetic uses, as decimal text the way a file would hold
// them. VAT defaults to "23%" so totals group these positions together unless told otherwise.
Position MakePosition(const std::string& quantity, const std::string& net, const std::string& gross,
                      const std::string& vat = "23%") {
  Position position;
  position.quantity = quantity;
  position.netPrice = net;
  position.grossPrice = gross;
  position.vat = vat;
  return position;
}

TEST(InvoiceCheck, BaseFileKeepsEveryRule) {
  const Reading reading = ReadInvoice(BaseFile());
  // ASSERT stops the test here, so the invoice fields below are never read from a refused file.
  ASSERT_TRUE(reading.ok) << reading.error.line << ": " << reading.error.message;
  // The streamed message indexes warnings[0]. gtest evaluates it only when the expectation fails,
  // that is, when at least one warning exists.
  EXPECT_TRUE(reading.warnings.empty()) << reading.warnings[0].message;
  const Invoice& invoice = reading.invoice;
  EXPECT_EQ(invoice.date, "2026-12-11");
  ASSERT_EQ(invoice.positions.size(), static_cast<size_t>(check_fixture::kBasePositions));

  const Position& first = invoice.positions[0];
  // A position's line is that of its [PozNN] header, not of its first key.
  EXPECT_EQ(first.line, 12);
  EXPECT_EQ(first.name, "Śruba M8");
  EXPECT_EQ(first.symbol, "SR-8");
  EXPECT_EQ(first.unit, "szt.");
  EXPECT_EQ(first.quantity, "3.000");
  EXPECT_EQ(first.classification, "25.94.11.0");
  EXPECT_EQ(first.discount, "0.00");
  EXPECT_EQ(first.vat, "23%");
  EXPECT_EQ(first.netPrice, "1.10");
  EXPECT_EQ(first.grossPrice, "1.35");
  EXPECT_EQ(first.warehouse, "1");

  const Position& second = invoice.positions[1];
  EXPECT_EQ(second.line, 23);
  EXPECT_EQ(second.name, "Łożysko kulkowe");
  // A quantity below zero and a warehouse of -1 are kept as written, sign included.
  EXPECT_EQ(second.quantity, "-0.333");
  EXPECT_EQ(second.vat, "8%");
  EXPECT_EQ(second.warehouse, "-1");

  const Position& third = invoice.positions[2];
  EXPECT_EQ(third.line, 34);
  EXPECT_EQ(third.name, "Usługa (próbka)");
  // The third position has an empty symbol and classification. Those keys may carry no value,
  // unlike Nazwa=.
  EXPECT_EQ(third.symbol, "");
  EXPECT_EQ(third.classification, "");
  EXPECT_EQ(third.discount, "-2.50");
}

// One file refused for one reason. `rule` is only a label printed when an expectation fails.
// `line` is the 1-based line the error must name, and `message` must match character for
// character.
struct BrokenFile {
  const char* rule;
  std::string bytes;
  int line;
  std::string message;
};

TEST(InvoiceCheck, FileBreakingOneRuleIsRefusedAtItsLine) {
  std::vector<BrokenFile> cases = {
      // The fixed blocks.
      {"empty file", "", 1,
       "expected \"[Info]\" (first line of the file), found the end of the file"},
      {"first section misspelt", With(1, "[Inf]"), 1,
       "expected \"[Info]\" (first line of the file), found \"[Inf]\""},
      {"program line", With(2, "Program=KORVANT"), 2,
       "expected \"Program=KORVANT QARN_ZAK_FAKT_ZBIORCZA\" (second line of [Info]), found "
       "\"Program=KORVANT\""},
      {"encoding line", With(3, "Kodowanie=UTF-8"), 3,
       "expected \"Kodowanie=Windows 1250\" (third line of [Info]), found \"Kodowanie=UTF-8\""},
      {"empty line between [Info] and [Dokument]", Inserted(4, ""), 4,
       "expected \"[Dokument]\" (right after [Info], no empty line between), found an empty line"},
      {"register", With(5, "Rejestr=FakturyZak"), 5,
       "expected \"Rejestr=FakturySpr\" (first line of [Dokument]), found \"Rejestr=FakturyZak\""},
      {"customer symbol", With(6, "SymbolKontrahenta= Import"), 6,
       "expected \"SymbolKontrahenta=Import\" (second line of [Dokument]), found "
       "\"SymbolKontrahenta= Import\""},
      {"document type", With(7, "TypDok=2"), 7,
       "expected \"TypDok=1\" (third line of [Dokument]), found \"TypDok=2\""},
      {"sale date key misspelt", With(8, "DataSprzedazy=2026-12-11"), 8,
       "expected \"DataSprzed=\" and a date of at most 11 characters (fourth line of [Dokument]), "
       "found \"DataSprzedazy=2026-12-11\""},
      {"sale date longer than the host's 12-byte buffer", With(8, "DataSprzed=2026-12-11 10:00"), 8,
       "expected \"DataSprzed=\" and a date of at most 11 characters (fourth line of [Dokument]), "
       "found \"DataSprzed=2026-12-11 10:00\""},
      {"sale date one character too long", With(8, "DataSprzed=2026-12-11 1"), 8,
       "expected \"DataSprzed=\" and a date of at most 11 characters (fourth line of [Dokument]), "
       "found \"DataSprzed=2026-12-11 1\""},
      {"issue date missing where the sale date is empty", With(8, "DataSprzed="), 9,
       "expected \"DataWyst=\" (fifth line of [Dokument], the date of DataSprzed), found "
       "\"DataWyst=2026-12-11\""},
      {"issue date differs", With(9, "DataWyst=2026-12-12"), 9,
       "expected \"DataWyst=2026-12-11\" (fifth line of [Dokument], the date of DataSprzed), "
       "found \"DataWyst=2026-12-12\""},
      {"no empty line after the dates", Without(10), 10,
       "expected an empty line (the end of [Dokument]), found \"[ZawartoscDokumentu]\""},
      {"content section", With(11, "[Zawartosc]"), 11,
       "expected \"[ZawartoscDokumentu]\" (after the empty line that ends [Dokument]), found "
       "\"[Zawartosc]\""},
      {"file ends inside [Dokument]", FirstLines(5), 6,
       "expected \"SymbolKontrahenta=Import\" (second line of [Dokument]), found the end of the "
       "file"},

      // Position numbers.
      {"numbering starts at 00", With(12, "[Poz00]"), 12,
       "expected \"[Poz01]\" or the end of the file, found \"[Poz00]\""},
      {"one digit", With(12, "[Poz1]"), 12,
       "expected \"[Poz01]\" or the end of the file, found \"[Poz1]\""},
      {"a number skipped", With(23, "[Poz03]"), 23,
       "expected \"[Poz02]\" or the end of the file, found \"[Poz03]\""},

      // The ten keys.
      {"keys out of order", Swapped(15, 16), 15,
       "expected \"Jm=\" (third key of [Poz01]), found \"Ilosc=3.000\""},
      {"a key missing", Without(22), 22,
       "expected \"Mag=\" (tenth key of [Poz01]), found \"[Poz02]\""},
      {"key in other case", With(24, "nazwa=Łożysko kulkowe"), 24,
       "expected \"Nazwa=\" (first key of [Poz02]), found \"nazwa=Łożysko kulkowe\""},
      {"space before the equals sign", With(27, "Ilosc =-0.333"), 27,
       "expected \"Ilosc=\" (fourth key of [Poz02]), found \"Ilosc =-0.333\""},
      {"an extra key", Inserted(41, "Waluta=PLN"), 41,
       "expected \"Vat=\" (seventh key of [Poz03]), found \"Waluta=PLN\""},
      {"empty name", With(13, "Nazwa="), 13,
       "expected a name after \"Nazwa=\" (first key of [Poz01]), found \"Nazwa=\""},

      // Numbers.
      {"quantity with two decimals", With(16, "Ilosc=3.00"), 16,
       "expected a number with exactly three decimals after \"Ilosc=\" (fourth key of [Poz01]), "
       "found \"Ilosc=3.00\""},
      {"quantity with a decimal comma", With(16, "Ilosc=3,000"), 16,
       "expected a number with exactly three decimals after \"Ilosc=\" (fourth key of [Poz01]), "
       "found \"Ilosc=3,000\""},
      {"quantity with a plus", With(16, "Ilosc=+3.000"), 16,
       "expected a number with exactly three decimals after \"Ilosc=\" (fourth key of [Poz01]), "
       "found \"Ilosc=+3.000\""},
      {"quantity with a leading zero", With(16, "Ilosc=03.000"), 16,
       "expected a number without leading zeros after \"Ilosc=\" (fourth key of [Poz01]), found "
       "\"Ilosc=03.000\""},
      {"quantity zero", With(16, "Ilosc=0.000"), 16,
       "expected a non-zero quantity after \"Ilosc=\" (fourth key of [Poz01]), found "
       "\"Ilosc=0.000\""},
      {"quantity minus zero", With(27, "Ilosc=-0.000"), 27,
       "expected a non-zero quantity after \"Ilosc=\" (fourth key of [Poz02]), found "
       "\"Ilosc=-0.000\""},
      {"quantity beyond 32 bits of thousandths", With(16, "Ilosc=2147483.648"), 16,
       "expected a quantity from -2147483.648 to 2147483.647 after \"Ilosc=\" (fourth key of "
       "[Poz01]), found \"Ilosc=2147483.648\""},
      {"quantity below 32 bits of thousandths", With(16, "Ilosc=-2147483.649"), 16,
       "expected a quantity from -2147483.648 to 2147483.647 after \"Ilosc=\" (fourth key of "
       "[Poz01]), found \"Ilosc=-2147483.649\""},
      {"discount with one decimal", With(18, "Rabat=5.0"), 18,
       "expected a number with exactly two decimals after \"Rabat=\" (sixth key of [Poz01]), "
       "found \"Rabat=5.0\""},
      {"discount without a whole part", With(29, "Rabat=.50"), 29,
       "expected a number with exactly two decimals after \"Rabat=\" (sixth key of [Poz02]), "
       "found \"Rabat=.50\""},
      {"net price with three decimals", With(20, "CenaNetto=1.100"), 20,
       "expected a number with exactly two decimals after \"CenaNetto=\" (eighth key of "
       "[Poz01]), found \"CenaNetto=1.100\""},
      {"net price leading zero", With(31, "CenaNetto=010.15"), 31,
       "expected a number without leading zeros after \"CenaNetto=\" (eighth key of [Poz02]), "
       "found \"CenaNetto=010.15\""},
      {"gross price with an exponent", With(21, "CenaBrutto=1e3"), 21,
       "expected a number with exactly two decimals after \"CenaBrutto=\" (ninth key of "
       "[Poz01]), found \"CenaBrutto=1e3\""},
      {"gross price that only looks like a not-a-number", With(21, "CenaBrutto=nano"), 21,
       "expected a number with exactly two decimals after \"CenaBrutto=\" (ninth key of "
       "[Poz01]), found \"CenaBrutto=nano\""},
      {"net price as the older Windows runtime prints an infinity", With(31, "CenaNetto=-1.#INF00"),
       31,
       "expected a finite number with exactly two decimals after \"CenaNetto=\" (eighth key of "
       "[Poz02]), found \"CenaNetto=-1.#INF00\""},
      {"net price as a not-a-number with its payload", With(31, "CenaNetto=-nan(ind)"), 31,
       "expected a finite number with exactly two decimals after \"CenaNetto=\" (eighth key of "
       "[Poz02]), found \"CenaNetto=-nan(ind)\""},
      {"warehouse with decimals", With(22, "Mag=1.0"), 22,
       "expected a whole number after \"Mag=\" (tenth key of [Poz01]), found \"Mag=1.0\""},
      {"warehouse 0xFFFF printed without sign", With(33, "Mag=65535"), 33,
       "expected a warehouse number from -32768 to 32767 after \"Mag=\" (tenth key of [Poz02]), "
       "found \"Mag=65535\""},
      {"warehouse below 16 bits", With(33, "Mag=-32769"), 33,
       "expected a warehouse number from -32768 to 32767 after \"Mag=\" (tenth key of [Poz02]), "
       "found \"Mag=-32769\""},
      {"warehouse leading zero", With(22, "Mag=01"), 22,
       "expected a number without leading zeros after \"Mag=\" (tenth key of [Poz01]), found "
       "\"Mag=01\""},
      {"warehouse minus zero", With(44, "Mag=-0"), 44,
       "expected a zero without a minus after \"Mag=\" (tenth key of [Poz03]), found \"Mag=-0\""},
      {"empty warehouse", With(44, "Mag="), 44,
       "expected a whole number after \"Mag=\" (tenth key of [Poz03]), found \"Mag=\""},

      // The end of the file.
      {"file ends inside a position", FirstLines(41), 42,
       "expected \"CenaNetto=\" (eighth key of [Poz03]), found the end of the file"},
      {"empty line after the last position", BaseFile() + "\r\n", 45,
       "expected \"[Poz04]\" or the end of the file, found an empty line"},
      {"text after the last position", BaseFile() + "Koniec=1\r\n", 45,
       "expected \"[Poz04]\" or the end of the file, found \"Koniec=1\""},

      // Line ends.
      {"bare LF", WithLineEnd(5, "\n"), 5, "expected CRLF at the end of the line, found a bare LF"},
      {"LF CR", WithLineEnd(2, "\n\r"), 2, "expected CRLF at the end of the line, found a bare LF"},
      {"bare CR inside a line", With(13, "Nazwa=Śruba\rM8"), 13,
       "expected CRLF at the end of the line, found a bare CR (column 12)"},
      {"bare CR at a line end", WithLineEnd(30, "\r"), 30,
       "expected CRLF at the end of the line, found a bare CR (column 7)"},
      {"CR CR LF", WithLineEnd(19, "\r\r\n"), 19,
       "expected CRLF at the end of the line, found a bare CR (column 8)"},
      {"no line end after the last line", WithLineEnd(44, ""), 44,
       "expected CRLF at the end of the line, found the end of the file"},

      // Bytes. The writer turns every control byte of a text but tab into a space.
      {"NUL", WithBytes(35, std::string("Nazwa=Us\0uga", 12)), 35,
       "expected a tab or a byte from 0x20 up, found control byte 0x00 (column 9)"},
      {"control byte in a fixed line", WithBytes(7, "TypDok=1\x1A"), 7,
       "expected a tab or a byte from 0x20 up, found control byte 0x1A (column 9)"},
      // A byte the writer can write but a fixed line does not have is shown by its value.
      {"byte-order mark", "\xEF\xBB\xBF" + BaseFile(), 1,
       "expected \"[Info]\" (first line of the file), found \"⟨EF⟩⟨BB⟩ż[Info]\""},  // 0xBF is ż
      {"tab in a fixed line", WithBytes(7, "TypDok=\t1"), 7,
       "expected \"TypDok=1\" (third line of [Dokument]), found \"TypDok=⟨09⟩1\""},
      {"tab in a number", WithBytes(20, "CenaNetto=\t1.10"), 20,
       "expected a number with exactly two decimals after \"CenaNetto=\" (eighth key of "
       "[Poz01]), found \"CenaNetto=⟨09⟩1.10\""},
  };
  // Each kind of control byte, in a text and in the date.
  for (const char control : {'\x01', '\x0B', '\x0C', '\x1A', '\x1F'}) {
    // Builds a one-character string from the control byte so it can be spliced into the line texts
    // below.
    const std::string byte(1, control);
    // The prefix is shared by both lines. Only the column differs, and it is added per case.
    const std::string expected =
        "expected a tab or a byte from 0x20 up, found control byte " + Hex(control);
    // "Symbol=SR" is 9 characters, so the control byte is at column 10.
    cases.push_back({"control byte in a text", WithBytes(14, "Symbol=SR" + byte + "8"), 14,
                     expected + " (column 10)"});
    // "DataSprzed=2026" is 15 characters, so the control byte is at column 16.
    cases.push_back({"control byte in the date", WithBytes(8, "DataSprzed=2026" + byte + "12-11"),
                     8, expected + " (column 16)"});
  }
  // What C runtimes print for a value that is not a number, in every number key.
  const struct {
    // Describes one number key of [Poz01]: its file line, key name, the place as the message words
    // it, and the wording of what is expected. Non-finite spellings are refused with "finite" in
    // that wording.
    int line;
    std::string key;
    std::string where;
    std::string expected;
  } numberKeys[] = {
      {16, "Ilosc", "fourth key of [Poz01]", "a finite number with exactly three decimals"},
      {18, "Rabat", "sixth key of [Poz01]", "a finite number with exactly two decimals"},
      {20, "CenaNetto", "eighth key of [Poz01]", "a finite number with exactly two decimals"},
      {21, "CenaBrutto", "ninth key of [Poz01]", "a finite number with exactly two decimals"},
      {22, "Mag", "tenth key of [Poz01]", "a finite whole number"},
  };
  // Five keys times seven spellings add 35 cases. Each has its own exact message built from the
  // key's fields.
  for (const auto& key : numberKeys) {
    for (const char* value : {"nan", "inf", "-inf", "-nan", "NaN", "-INF", "Infinity"}) {
      // The found text in the message is the whole line, key and value together, such as
      // "Mag=-inf".
      const std::string line = key.key + "=" + value;
      cases.push_back({"not a finite number", With(key.line, line), key.line,
                       "expected " + key.expected + " after \"" + key.key + "=\" (" + key.where +
                           "), found \"" + line + "\""});
    }
  }
  // Every case must be refused at its line with its message. A refusal must also leave no
  // positions behind, so a caller never sees a partial invoice next to an error.
  for (const BrokenFile& c : cases) {
    const Reading reading = ReadInvoice(c.bytes);
    EXPECT_FALSE(reading.ok) << c.rule;
    EXPECT_EQ(reading.error.line, c.line) << c.rule;
    EXPECT_EQ(reading.error.message, c.message) << c.rule;
    EXPECT_TRUE(reading.invoice.positions.empty()) << c.rule;
  }
}

// Each value lies at an edge of what the checker accepts. A quantity's thousandths fit a signed
// 32-bit number, from -2147483648 to 2147483647. A warehouse fits signed 16 bits. Prices have no
// upper bound, as the 30-digit gross shows.
TEST(InvoiceCheck, LimitsOfTheHostsNumbersAreAccepted) {
  const struct {
    int line;
    const char* text;
  } cases[] = {
      {16, "Ilosc=-2147483.648"},
      {16, "Ilosc=2147483.647"},
      {16, "Ilosc=0.001"},
      {16, "Ilosc=-0.001"},
      {22, "Mag=-32768"},
      {22, "Mag=32767"},
      {20, "CenaNetto=0.00"},
      {18, "Rabat=-100.00"},
      {21, "CenaBrutto=123456789012345678901234567890.99"},
      {13, "Nazwa=ąćęłńóśźż ĄĆĘŁŃÓŚŹŻ !\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}~"},
      {15, "Jm="},
  };
  // Each text replaces one base line on its own and must be read without an error or a single
  // warning.
  for (const auto& c : cases) {
    const Reading reading = ReadInvoice(With(c.line, c.text));
    EXPECT_TRUE(reading.ok) << c.text << ": " << reading.error.line << ": "
                            << reading.error.message;
    EXPECT_TRUE(reading.warnings.empty()) << c.text;
  }
}

// A file the writer can produce, which must be read. An empty `warnings` means the file must read
// without any.
struct WrittenFile {
  const char* form;
  std::string bytes;
  std::vector<Warning> warnings;  // all of them, in line order
};

// What the writer can write, read as a good file: most of it without a word, the rest with a
// warning at its line where the importing program may take it otherwise.
TEST(InvoiceCheck, EveryFormTheWriterWritesIsAcceptedWithItsWarnings) {
  // A whole part of 300 digits shows that price length is not capped.
  const std::string bigPrice = "9" + std::string(299, '0') + ".99";  // "%.2f" of about 9e299
  const std::string mazoviaL = sim::Utf8ToMazovia("ł");              // a letter left as it was
  // Every warning about a malformed date ends with this text. The message starts with the date as
  // read, tabs shown as ⟨09⟩.
  const std::string dateWarningEnd =
      "\" after \"DataSprzed=\" is not a day written YYYY-MM-DD: the importing program may refuse "
      "the invoice or date it wrongly";
  // `at` carries the byte and its column, and `where` the key and its position. One byte gets this
  // singular wording. Several bytes on one line get a single plural warning naming the first byte
  // and the count of the others.
  const auto byteWarning = [](const std::string& at, const std::string& where) {
    return "byte " + at + " after " + where +
           " is neither a Polish letter nor printable ASCII: the importing program may read it as "
           "another character";
  };
  const auto grossWarning = [](const std::string& gross, const std::string& net) {
    return "the gross unit price " + gross + " is below zero while the net unit price " + net +
           " is above zero (ninth key of [Poz01])";
  };
  // A warning comes only where the importing program may read the value otherwise. Minus zero,
  // tabs, spaces and empty texts are silent. Bytes outside the Polish letters and printable ASCII,
  // a non YYYY-MM-DD date, and a gross price below zero beside a positive net each give one
  // warning at their line.
  const std::vector<WrittenFile> cases = {
      // A tiny amount below zero keeps its minus where it rounds to zero.
      {"discount minus zero", With(18, "Rabat=-0.00"), {}},
      {"discount minus zero in another position", With(29, "Rabat=-0.00"), {}},
      {"net price minus zero", With(20, "CenaNetto=-0.00"), {}},
      {"both prices minus zero",
       WithLines({{20, "CenaNetto=-0.00"}, {21, "CenaBrutto=-0.00"}}),
       {}},
      {"prices of hundreds of digits",
       WithLines({{20, "CenaNetto=" + bigPrice}, {21, "CenaBrutto=" + bigPrice}}),
       {}},
      {"discount of hundreds of digits below zero", With(29, "Rabat=-" + bigPrice), {}},

      // Texts: tab, spaces, empty values.
      {"tab in a symbol", WithBytes(14, "Symbol=SR\t8"), {}},
      {"tab at both ends of a name", With(13, "Nazwa=\tŚruba\t"), {}},
      {"name of spaces", With(13, "Nazwa=   "), {}},
      {"spaces around a unit", With(15, "Jm= szt. "), {}},
      {"empty symbol, unit, classification and VAT",
       WithLines({{14, "Symbol="}, {15, "Jm="}, {17, "PKWIU="}, {19, "Vat="}}),
       {}},

      // Bytes the host's conversion keeps: accepted, each line with one warning.
      {"DEL",
       WithBytes(25, "Symbol=LOZ\x7F"),
       {{25, byteWarning("0x7F (column 11)", "\"Symbol=\" (second key of [Poz02])")}}},
      {"Windows-1250 letter that is not Polish",
       WithBytes(24, "Nazwa=Caf\xE9"),
       {{24, byteWarning("0xE9 (column 10)", "\"Nazwa=\" (first key of [Poz02])")}}},
      {"no-break space",
       WithBytes(37, "Jm=godz.\xA0"),
       {{37, byteWarning("0xA0 (column 9)", "\"Jm=\" (third key of [Poz03])")}}},
      {"Mazovia letter left as it was",
       WithBytes(24, "Nazwa=" + mazoviaL + "o"),
       {{24,
         byteWarning(Hex(mazoviaL.at(0)) + " (column 7)", "\"Nazwa=\" (first key of [Poz02])")}}},
      {"bytes in the VAT text",
       WithBytes(19, "Vat=23\xFF"),
       {{19, byteWarning("0xFF (column 7)", "\"Vat=\" (seventh key of [Poz01])")}}},
      {"UTF-8 instead of Windows-1250",
       WithBytes(13, "Nazwa=\xC5\x9Aruba M8 \x80"),
       {{13,
         "bytes 0xC5 (column 7) and 2 more after \"Nazwa=\" (first key of [Poz01]) are neither "
         "Polish letters nor printable ASCII: the importing program may read them as other "
         "characters"}}},

      // Dates the host gives: accepted, with a warning where the importing program wants
      // another.
      {"empty date, from a host without its date entry",
       WithDate(""),
       {{8,
         "an empty date after \"DataSprzed=\" (the host gave none): the importing program may "
         "refuse the invoice or date it wrongly"}}},
      {"date written the Polish way",
       WithDate("11.12.2026"),
       {{8, "the date \"11.12.2026" + dateWarningEnd}}},
      {"date of the host's 11 characters",
       WithDate("2026-12-11 "),
       {{8, "the date \"2026-12-11 " + dateWarningEnd}}},
      {"tabs in the date",
       WithDate("2026\t12\t11"),
       {{8, "the date \"2026⟨09⟩12⟨09⟩11" + dateWarningEnd}}},
      {"month 13", WithDate("2026-13-01"), {{8, "the date \"2026-13-01" + dateWarningEnd}}},
      {"29 February of a common year",
       WithDate("2026-02-29"),
       {{8, "the date \"2026-02-29" + dateWarningEnd}}},
      {"29 February of a leap year", WithDate("2028-02-29"), {}},
      {"29 February of a century",
       WithDate("2100-02-29"),
       {{8, "the date \"2100-02-29" + dateWarningEnd}}},
      {"29 February of a fourth century", WithDate("2000-02-29"), {}},
      {"31 December", WithDate("2026-12-31"), {}},
      {"day 00", WithDate("2026-12-00"), {{8, "the date \"2026-12-00" + dateWarningEnd}}},

      // A gross price below zero beside a net one above it, which no VAT rate makes.
      {"gross price below zero, net above",
       With(21, "CenaBrutto=-1.35"),
       {{21, grossWarning("-1.35", "1.10")}}},
      {"gross price minus zero, net above",
       With(21, "CenaBrutto=-0.00"),
       {{21, grossWarning("-0.00", "1.10")}}},
      {"both below zero", WithLines({{20, "CenaNetto=-1.10"}, {21, "CenaBrutto=-1.35"}}), {}},
      {"net zero, gross below", WithLines({{20, "CenaNetto=0.00"}, {21, "CenaBrutto=-1.35"}}), {}},
      {"net minus zero, gross below",
       WithLines({{20, "CenaNetto=-0.00"}, {21, "CenaBrutto=-1.35"}}),
       {}},
      {"gross zero, net above", With(21, "CenaBrutto=0.00"), {}},

      // Several, in line order.
      {"warnings of three lines",
       WithLines(
           {{8, "DataSprzed="}, {9, "DataWyst="}, {14, "Symbol=SR\x80"}, {21, "CenaBrutto=-1.35"}}),
       {{8,
         "an empty date after \"DataSprzed=\" (the host gave none): the importing program may "
         "refuse the invoice or date it wrongly"},
        {14, byteWarning("0x80 (column 10)", "\"Symbol=\" (second key of [Poz01])")},
        {21, grossWarning("-1.35", "1.10")}}},
  };
  // An ASSERT inside the loop ends the whole test at the first failing case, so later cases are
  // not checked until it passes.
  for (const WrittenFile& c : cases) {
    const Reading reading = ReadInvoice(c.bytes);
    ASSERT_TRUE(reading.ok) << c.form << ": " << reading.error.line << ": "
                            << reading.error.message;
    // Accepting with warnings still reads every position. A warning never drops one.
    ASSERT_EQ(reading.invoice.positions.size(), static_cast<size_t>(check_fixture::kBasePositions))
        << c.form;
    // The counts are compared first so the loop below indexes both vectors within range.
    ASSERT_EQ(reading.warnings.size(), c.warnings.size()) << c.form;
    for (size_t i = 0; i < c.warnings.size(); ++i) {
      EXPECT_EQ(reading.warnings[i].line, c.warnings[i].line) << c.form;
      EXPECT_EQ(reading.warnings[i].message, c.warnings[i].message) << c.form;
    }
  }
}

TEST(InvoiceCheck, PolishLettersReadAsUtf8) {
  // The 18 letters as Windows-1250 bytes, from the code page's table.
  const std::string letters =
      "\xB9\xE6\xEA\xB3\xF1\xF3\x9C\x9F\xBF\xA5\xC6\xCA\xA3\xD1\xD3\x8C\x8F\xAF";
  // Written with WithBytes so the bytes reach the checker exactly as listed, with no conversion
  // from UTF-8.
  const Reading reading = ReadInvoice(WithBytes(13, "Nazwa=" + letters));
  ASSERT_TRUE(reading.ok) << reading.error.message;
  // The name comes back as UTF-8, letter for letter in the same order as the bytes.
  EXPECT_EQ(reading.invoice.positions[0].name, "ąćęłńóśźżĄĆĘŁŃÓŚŹŻ");
}

// One character per byte that is not a letter, so that a table stays aligned and a maintainer
// sees which byte it was.
TEST(InvoiceCheck, BytesOtherThanLettersReadAsTheirValue) {
  // WithLines keeps the bytes 0x7F, 0x80 and 0xE9 as they are, while it converts ł to
  // Windows-1250.
  const Reading reading = ReadInvoice(WithLines({{8, "DataSprzed=2026\t12\t11"},
                                                 {9, "DataWyst=2026\t12\t11"},
                                                 {13, "Nazwa=A\tB\x7F\x80\xE9 ł"}}));
  ASSERT_TRUE(reading.ok) << reading.error.line << ": " << reading.error.message;
  // A byte that is neither a Polish letter nor printable ASCII reads as ⟨XX⟩ with its hex value,
  // the tab as ⟨09⟩.
  EXPECT_EQ(reading.invoice.date, "2026⟨09⟩12⟨09⟩11");
  // Only the non-letter bytes turn into ⟨XX⟩. The space and the Polish letter ł read as
  // themselves.
  EXPECT_EQ(reading.invoice.positions[0].name, "A⟨09⟩B⟨7F⟩⟨80⟩⟨E9⟩ ł");
}

TEST(InvoiceCheck, WarningsOfTheLinesBeforeAnErrorAreKept) {
  const Reading reading =
      ReadInvoice(WithLines({{14, "Symbol=SR\x80"}, {25, "Symbol=\xA0"}, {31, "CenaNetto=10,15"}}));
  ASSERT_FALSE(reading.ok);
  EXPECT_EQ(reading.error.line, 31);
  std::vector<int> lines;
  for (const Warning& warning : reading.warnings) lines.push_back(warning.line);
  // The warnings found before the error stay in the result, in line order. The extra parentheses
  // keep the braces' comma from splitting the macro arguments.
  EXPECT_EQ(lines, (std::vector<int>{14, 25}));
}

TEST(InvoiceCheck, FileWithoutPositionsEndsAfterTheContentSection) {
  // The first 11 lines end with the [ZawartoscDokumentu] header. A file may end right after it,
  // with no position at all.
  const Reading reading = ReadInvoice(FirstLines(11));
  ASSERT_TRUE(reading.ok) << reading.error.message;
  EXPECT_TRUE(reading.invoice.positions.empty());
  const invoice_check::Totals totals = invoice_check::TotalsOf(reading.invoice);
  EXPECT_TRUE(totals.byVat.empty());
  // With nothing to add, the overall totals are "0.00" rather than empty text, and no VAT group
  // exists.
  EXPECT_EQ(totals.overall.net, "0.00");
  EXPECT_EQ(totals.overall.gross, "0.00");
}

TEST(InvoiceCheck, PositionNumbersGrowPastTwoDigits) {
  std::vector<std::string> lines = BaseLines();
  const std::vector<std::string> block(lines.begin() + 12, lines.begin() + 22);  // Nazwa to Mag
  // Keeps the 11 fixed lines and drops all base positions before rebuilding them.
  lines.resize(11);
  for (int number = 1; number <= 100; ++number) {
    char section[16];
    // %02d pads to at least two digits. Numbers 1 to 99 become [Poz01] to [Poz99], and 100 becomes
    // [Poz100] with no padding beyond that. The 16-byte buffer holds that comfortably.
    std::snprintf(section, sizeof section, "[Poz%02d]", number);
    lines.push_back(section);
    lines.insert(lines.end(), block.begin(), block.end());
  }
  const Reading reading = ReadInvoice(Join(lines));
  ASSERT_TRUE(reading.ok) << reading.error.line << ": " << reading.error.message;
  ASSERT_EQ(reading.invoice.positions.size(), 100u);
  // Position n starts at 11 + (n - 1) x 11 + 1. For n = 100 that is 11 + 1089 + 1 = 1101.
  EXPECT_EQ(reading.invoice.positions[99].line, 11 + 99 * 11 + 1);

  const int hundredth = 11 + 99 * 11 + 1;
  // Zero padding past two digits is refused. The message names the only accepted form, [Poz100].
  lines.at(hundredth - 1) = "[Poz0100]";
  const Reading padded = ReadInvoice(Join(lines));
  EXPECT_FALSE(padded.ok);
  EXPECT_EQ(padded.error.line, hundredth);
  EXPECT_EQ(padded.error.message,
            "expected \"[Poz100]\" or the end of the file, found \"[Poz0100]\"");
}

TEST(InvoiceCheck, LongFoundLineIsShortened) {
  // A name line placed where Symbol= belongs, 206 characters long.
  const Reading reading = ReadInvoice(With(14, "Nazwa=" + std::string(200, 'x')));
  ASSERT_FALSE(reading.ok);
  // The found text is cut to 80 characters, "Nazwa=" plus 74 x, followed by "...".
  EXPECT_EQ(reading.error.message, "expected \"Symbol=\" (second key of [Poz01]), found \"Nazwa=" +
                                       std::string(74, 'x') + "...\"");
}

TEST(InvoiceCheck, PositionValueIsTheExactProductRoundedHalfAwayFromZero) {
  // "%.2f" of a price near 10^300, and three of it: 3 x (10^300 - 0.01).
  const std::string hugePrice = std::string(300, '9') + ".99";
  const std::string threeHuge = "2" + std::string(300, '9') + ".97";
  const struct {
    std::string quantity;
    std::string price;
    std::string value;
  } cases[] = {
      {"3.000", "1.10", "3.30"},
      {"0.500", "0.01", "0.01"},    // 0.005: half rounds up
      {"-0.500", "0.01", "-0.01"},  // -0.005: and away from zero below it
      {"0.499", "0.01", "0.00"},    // 0.00499
      {"-0.499", "0.01", "0.00"},   // -0.00499: a zero shows no minus
      {"1.005", "1.00", "1.01"},    // 1.005 exactly; as a double it is 1.00499...
      {"-0.333", "10.15", "-3.38"},
      {"3.000", "0.00", "0.00"},
      {"-2147483.648", "0.01", "-21474.84"},  // -21474.83648
      // 2147483.647 x (10^20 - 0.01) = 214748364700000000000000000 - 21474.83647
      {"2147483.647", "99999999999999999999.99", "214748364699999999999978525.16"},
      // A tiny amount below zero, written with its minus, is worth nothing.
      {"1.000", "-0.00", "0.00"},
      {"-2147483.648", "-0.00", "0.00"},
      {"3.000", hugePrice, threeHuge},
      // -(10^297 - 0.00001): the last 0.00001 rounds away.
      {"-0.001", hugePrice, "-1" + std::string(297, '0') + ".00"},
  };
  for (const auto& c : cases) {
    // Net and gross get the same price, so both values must come out alike. Each is checked
    // against one expected text.
    const Amounts value = invoice_check::PositionValue(MakePosition(c.quantity, c.price, c.price));
    EXPECT_EQ(value.net, c.value) << c.quantity << " x " << c.price;
    EXPECT_EQ(value.gross, c.value) << c.quantity << " x " << c.price;
  }
  // The two prices are multiplied separately. 2.5 x 0.01 = 0.025 rounds to 0.03, and 2.5 x 0.03 =
  // 0.075 rounds to 0.08.
  const Amounts both = invoice_check::PositionValue(MakePosition("2.500", "0.01", "0.03"));
  EXPECT_EQ(both.net, "0.03");
  EXPECT_EQ(both.gross, "0.08");
}

TEST(InvoiceCheck, TotalsSumTheRoundedValuesPerVatText) {
  // Uses the base file's three positions. The first and third are "23%" and the second is "8%".
  const Reading reading = ReadInvoice(BaseFile());
  ASSERT_TRUE(reading.ok) << reading.error.message;
  const invoice_check::Totals totals = invoice_check::TotalsOf(reading.invoice);
  ASSERT_EQ(totals.byVat.size(), 2u);
  EXPECT_EQ(totals.byVat[0].vat, "23%");
  // The first position's net is 3 x 1.10 = 3.30, so the third one adds 0.03 to make 3.33. Each
  // position is rounded before it is summed.
  EXPECT_EQ(totals.byVat[0].value.net, "3.33");
  EXPECT_EQ(totals.byVat[0].value.gross, "4.13");
  EXPECT_EQ(totals.byVat[1].vat, "8%");
  // -0.333 x 10.15 = -3.37995, rounded to -3.38.
  EXPECT_EQ(totals.byVat[1].value.net, "-3.38");
  EXPECT_EQ(totals.byVat[1].value.gross, "-3.65");
  // 3.33 + (-3.38) = -0.05 net, and 4.13 + (-3.65) = 0.48 gross. The overall total adds the VAT
  // groups' values.
  EXPECT_EQ(totals.overall.net, "-0.05");
  EXPECT_EQ(totals.overall.gross, "0.48");
}

TEST(InvoiceCheck, TotalsCarryAndBorrowAcrossLargeAmounts) {
  Invoice invoice;
  // The second position's gross is -1 x -0.01 = 0.01, which is why the gross total gains two
  // hundredths.
  invoice.positions = {MakePosition("1.000", "1000000000.00", "9999999.99"),
                       MakePosition("-1.000", "0.01", "-0.01"),
                       MakePosition("1.000", "0.00", "0.01")};
  const invoice_check::Totals totals = invoice_check::TotalsOf(invoice);
  EXPECT_EQ(totals.overall.net, "999999999.99");   // 1000000000.00 - 0.01
  EXPECT_EQ(totals.overall.gross, "10000000.01");  // 9999999.99 + 0.01 + 0.01
}

TEST(InvoiceCheck, TotalsCarryAndBorrowAcrossHundredsOfDigits) {
  // 10^299 and -(10^299 - 0.01) in net and gross swapped. The two positions sum to 0.01 either
  // way, and the third adds minus zero.
  const std::string tenTo299 = "1" + std::string(299, '0') + ".00";
  const std::string justBelow = "-" + std::string(299, '9') + ".99";  // -(10^299 - 0.01)
  Invoice invoice;
  invoice.positions = {MakePosition("1.000", tenTo299, justBelow),
                       MakePosition("1.000", justBelow, tenTo299),
                       MakePosition("1.000", "-0.00", "-0.00")};
  const invoice_check::Totals totals = invoice_check::TotalsOf(invoice);
  // The 300-digit amounts cancel down to 0.01, borrowing through every digit. Adding a minus zero
  // does not make the sum negative.
  EXPECT_EQ(totals.overall.net, "0.01");
  EXPECT_EQ(totals.overall.gross, "0.01");

  invoice.positions.pop_back();
  // Replaces the minus-zero position with one worth 10^299 net, so the net total becomes 10^299 +
  // 0.01.
  invoice.positions.push_back(MakePosition("1.000", tenTo299, "0.00"));
  // Adding 10^299 to 0.01 carries into a new leading digit: "1", 299 zeros, ".01".
  EXPECT_EQ(invoice_check::TotalsOf(invoice).overall.net, "1" + std::string(299, '0') + ".01");
}

TEST(InvoiceCheck, SampleExpectedFileReadsWithItsTotals) {
  // QARN_SAMPLES_DIR must expand to a string literal, since it is joined to the file name at
  // compile time.
  const std::string expected = ReadFile(QARN_SAMPLES_DIR "/dokument_zbiorczy.expected.txt");
  ASSERT_FALSE(expected.empty());
  // Checked in with line feeds; on disk the writer's file has CR LF.
  const Reading asCheckedIn = ReadInvoice(expected);
  EXPECT_FALSE(asCheckedIn.ok);
  EXPECT_EQ(asCheckedIn.error.line, 1);

  const Reading reading = ReadInvoice(WithCrLf(expected));
  ASSERT_TRUE(reading.ok) << reading.error.line << ": " << reading.error.message;
  ASSERT_EQ(reading.invoice.positions.size(), 10u);
  EXPECT_EQ(reading.invoice.positions[0].name, "Śruba M8x40 ocynkowana");
  EXPECT_EQ(reading.invoice.positions[7].unit, "usł.");
  // The ninth position starts at 11 + 8 x 11 + 1 = 100, as in the base layout.
  EXPECT_EQ(reading.invoice.positions[8].line, 100);
  // 0.125 lies exactly halfway between two grosze: away from zero.
  EXPECT_EQ(reading.invoice.positions[9].netPrice, "0.13");

  // By hand. 23%: 250 x 0.45 = 112.50, 12 x 29.50 = 354.00, 3 x 249.50 = 748.50, 18.99,
  // 500 x 0.08 = 40.00, -2 x 42.90 = -85.80, 0.01, 40 x 0.13 = 5.20: net 1193.40; gross 137.50
  // + 435.48 + 920.64 + 23.36 + 50.00 - 105.54 + 0.01 + 40 x 0.15 = 6.00: 1467.45.
  // 8%: 6.5 x 125.00 = 812.50, 6.5 x 135.00 = 877.50.
  // zw: 450.00 both.
  const invoice_check::Totals totals = invoice_check::TotalsOf(reading.invoice);
  // Three VAT texts occur in the sample, so there are three groups, expected in the order listed
  // below.
  ASSERT_EQ(totals.byVat.size(), 3u);
  const std::vector<std::pair<std::string, Amounts>> byVat = {
      {"23%", {"1193.40", "1467.45"}}, {"8%", {"812.50", "877.50"}}, {"zw", {"450.00", "450.00"}}};
  for (size_t i = 0; i < byVat.size(); ++i) {
    EXPECT_EQ(totals.byVat[i].vat, byVat[i].first);
    EXPECT_EQ(totals.byVat[i].value.net, byVat[i].second.net) << byVat[i].first;
    EXPECT_EQ(totals.byVat[i].value.gross, byVat[i].second.gross) << byVat[i].first;
  }
  // 1193.40 + 812.50 + 450.00 = 2455.90 net, and 1467.45 + 877.50 + 450.00 = 2794.95 gross.
  EXPECT_EQ(totals.overall.net, "2455.90");
  EXPECT_EQ(totals.overall.gross, "2794.95");
}

TEST(InvoiceCheck, TableAlignsColumnsByCharacters) {
  Invoice invoice;
  // MakePosition sets only the numbers and VAT, so the name and unit shown by the table are set
  // here.
  Position bearing = MakePosition("12.000", "29.50", "36.29");
  bearing.name = "Łożysko";
  bearing.unit = "szt.";
  // 8% puts the oil in its own VAT group. Its negative quantity gives values below zero: -2 x 5.00
  // = -10.00 and -2 x 5.40 = -10.80.
  Position oil = MakePosition("-2.000", "5.00", "5.40", "8%");
  oil.name = "Olej HL-46";
  oil.unit = "kan.";
  // The bearing row is 12 x 29.50 = 354.00 net and 12 x 36.29 = 435.48 gross. The total row is
  // 354.00 - 10.00 = 344.00 and 435.48 - 10.80 = 424.68.
  invoice.positions = {bearing, oil};
  // "Łożysko" is 7 characters in 9 bytes: padded to the name column's 10 characters.
  EXPECT_EQ(
      invoice_check::FormatTable(invoice),
      "#   name        quantity  unit  VAT  net price  gross price  net value  gross value\n"
      "01  Łożysko       12.000  szt.  23%      29.50        36.29     354.00       435.48\n"
      "02  Olej HL-46    -2.000  kan.  8%        5.00         5.40     -10.00       -10.80\n"
      "-----------------------------------------------------------------------------------\n"
      "    VAT 23%                                                     354.00       435.48\n"
      "    VAT 8%                                                      -10.00       -10.80\n"
      "    total                                                       344.00       424.68\n");
}

}  // namespace
