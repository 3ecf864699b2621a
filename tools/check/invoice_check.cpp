#include "tools/check/invoice_check.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <iterator>
#include <utility>

namespace invoice_check {

namespace {

// The bytes above ASCII that the host's conversion from Mazovia makes: the Polish letters of
// Windows-1250. It keeps every other byte of a record's text as it is, so the writer can write
// any byte from 0x20 up (and tab); one that is not a Polish letter may mean another character to
// the importing program than it meant in the host.
struct PolishLetter {
  unsigned char windows1250;
  const char* utf8;
};
constexpr PolishLetter kPolishLetters[] = {
    {0xB9, "ą"}, {0xE6, "ć"}, {0xEA, "ę"}, {0xB3, "ł"}, {0xF1, "ń"}, {0xF3, "ó"},
    {0x9C, "ś"}, {0x9F, "ź"}, {0xBF, "ż"}, {0xA5, "Ą"}, {0xC6, "Ć"}, {0xCA, "Ę"},
    {0xA3, "Ł"}, {0xD1, "Ń"}, {0xD3, "Ó"}, {0x8C, "Ś"}, {0x8F, "Ź"}, {0xAF, "Ż"}};
constexpr unsigned char kTab = 0x09;             // the one control byte the writer keeps in a text
constexpr unsigned char kFirstPrintable = 0x20;  // space
constexpr unsigned char kLastPrintable = 0x7E;   // '~'
// A byte shown by its value, "⟨C4⟩": U+27E8, two hex digits, U+27E9.
constexpr const char* kShownByteFormat = "\u27E8%02X\u27E9";

// The two fixed blocks the file begins with, line by line.
struct FixedLine {
  std::string_view text;
  std::string_view where;
};
constexpr FixedLine kInfoAndDocumentLines[] = {
    {"[Info]", "first line of the file"},
    {"Program=KORVANT QARN_ZAK_FAKT_ZBIORCZA", "second line of [Info]"},
    {"Kodowanie=Windows 1250", "third line of [Info]"},
    {"[Dokument]", "right after [Info], no empty line between"},
    {"Rejestr=FakturySpr", "first line of [Dokument]"},
    {"SymbolKontrahenta=Import", "second line of [Dokument]"},
    {"TypDok=1", "third line of [Dokument]"},
};
constexpr std::string_view kSaleDateKey = "DataSprzed=";  // fourth line of [Dokument]
constexpr std::string_view kIssueDateKey = "DataWyst=";   // fifth, the same date
// The host's date text fills a 12-byte buffer with its terminator; a host without its date
// entry gives none, and the writer writes the keys with nothing after them.
constexpr size_t kLongestDate = 11;
// What the importing program reads as a date: "2026-12-11".
constexpr std::string_view kDateForm = "YYYY-MM-DD";
struct DateField {
  size_t at;
  size_t digits;
};
constexpr DateField kDateYear = {0, 4};
constexpr DateField kDateMonth = {5, 2};
constexpr DateField kDateDay = {8, 2};
constexpr FixedLine kContentLines[] = {
    {"", "the end of [Dokument]"},
    {"[ZawartoscDokumentu]", "after the empty line that ends [Dokument]"},
};

// A position block: "[PozNN]" with the position number, two digits at least, then ten keys.
constexpr const char* kPositionSectionFormat = "[Poz%02d]";
enum class ValueRule { kText, kName, kQuantity, kTwoDecimals, kWarehouse };
struct PositionKey {
  std::string_view key;
  ValueRule rule;
  std::string Position::*field;
};
const PositionKey kPositionKeys[] = {
    {"Nazwa", ValueRule::kName, &Position::name},
    {"Symbol", ValueRule::kText, &Position::symbol},
    {"Jm", ValueRule::kText, &Position::unit},
    {"Ilosc", ValueRule::kQuantity, &Position::quantity},
    {"PKWIU", ValueRule::kText, &Position::classification},
    {"Rabat", ValueRule::kTwoDecimals, &Position::discount},
    {"Vat", ValueRule::kText, &Position::vat},
    {"CenaNetto", ValueRule::kTwoDecimals, &Position::netPrice},
    {"CenaBrutto", ValueRule::kTwoDecimals, &Position::grossPrice},
    {"Mag", ValueRule::kWarehouse, &Position::warehouse},
};
constexpr std::string_view kOrdinals[] = {"first", "second",  "third",  "fourth", "fifth",
                                          "sixth", "seventh", "eighth", "ninth",  "tenth"};
static_assert(sizeof(kOrdinals) / sizeof(kOrdinals[0]) ==
              sizeof(kPositionKeys) / sizeof(kPositionKeys[0]));

// The host's numbers behind the file's: the quantity is a signed 32-bit count of thousandths,
// the warehouse a signed 16-bit number.
constexpr size_t kQuantityDecimals = 3;
constexpr size_t kPriceDecimals = 2;
constexpr std::string_view kQuantityMagnitudeLimit[2] = {"2147483647", "2147483648"};
constexpr std::string_view kQuantityRange = "a quantity from -2147483.648 to 2147483.647";
constexpr std::string_view kWarehouseMagnitudeLimit[2] = {"32767", "32768"};
constexpr std::string_view kWarehouseRange = "a warehouse number from -32768 to 32767";

// Found lines are shown up to this many characters.
constexpr size_t kShownLength = 80;

const char* PolishLetterUtf8(unsigned char byte) {
  const auto* letter =
      std::find_if(std::begin(kPolishLetters), std::end(kPolishLetters),
                   [byte](const PolishLetter& candidate) { return candidate.windows1250 == byte; });
  return letter == std::end(kPolishLetters) ? nullptr : letter->utf8;
}

bool IsPrintableAscii(unsigned char byte) {
  return byte >= kFirstPrintable && byte <= kLastPrintable;
}

// A byte the writer never writes: the host's control bytes below 0x20 become spaces, tab aside.
bool IsControlByte(unsigned char byte) { return byte < kFirstPrintable && byte != kTab; }

// A byte the writer may write that the importing program may read as another character.
bool MayBeMisread(unsigned char byte) {
  return byte > kLastPrintable && PolishLetterUtf8(byte) == nullptr;
}

std::string Hex(unsigned char byte) {
  char text[8];
  std::snprintf(text, sizeof text, "0x%02X", byte);
  return text;
}

enum class Step { kLine, kEnd, kBroken };

// Walks the file line by line. A line ends with CR LF; no other control byte but tab comes
// before it. The first byte that breaks either rule stops the walk.
class LineCursor {
 public:
  explicit LineCursor(std::string_view bytes) : bytes_(bytes) {}

  // The next line's text without its line end, the end of the file, or a broken line (`error`
  // set). The end of the file counts as the line after the last one.
  Step Next(std::string_view* text, Error* error) {
    ++number_;
    if (offset_ == bytes_.size()) return Step::kEnd;
    const size_t begin = offset_;
    for (size_t i = begin; i < bytes_.size(); ++i) {
      const auto byte = static_cast<unsigned char>(bytes_[i]);
      const auto column = [&] { return " (column " + std::to_string(i - begin + 1) + ")"; };
      if (byte == '\r') {
        if (i + 1 < bytes_.size() && bytes_[i + 1] == '\n') {
          *text = bytes_.substr(begin, i - begin);
          offset_ = i + 2;
          return Step::kLine;
        }
        return Broken(error, "CRLF at the end of the line, found a bare CR" + column());
      }
      if (byte == '\n') return Broken(error, "CRLF at the end of the line, found a bare LF");
      if (IsControlByte(byte)) {
        return Broken(error,
                      "a tab or a byte from 0x20 up, found control byte " + Hex(byte) + column());
      }
    }
    return Broken(error, "CRLF at the end of the line, found the end of the file");
  }

  int Number() const { return number_; }

 private:
  Step Broken(Error* error, const std::string& expected) const {
    error->line = number_;
    error->message = "expected " + expected;
    return Step::kBroken;
  }

  std::string_view bytes_;
  size_t offset_ = 0;
  int number_ = 0;
};

bool AllDigits(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Whether the digits (without sign or point) stay within the limit's magnitude.
bool WithinLimit(std::string_view digits, std::string_view limit) {
  const size_t firstSignificant = digits.find_first_not_of('0');
  if (firstSignificant == std::string_view::npos) return true;
  digits.remove_prefix(firstSignificant);
  if (digits.size() != limit.size()) return digits.size() < limit.size();
  return digits <= limit;
}

// A number as "%.Nf" or "%d" prints it: an optional minus, digits without a leading zero, and
// exactly `decimals` digits after a point when there are decimals.
struct Number {
  enum class Form { kGood, kMalformed, kLeadingZero } form = Form::kMalformed;
  bool negative = false;
  std::string digits;  // without sign and point
  bool IsZero() const { return digits.find_first_not_of('0') == std::string::npos; }
};

// How C runtimes print a value that is not a finite number: "inf", "infinity", "nan",
// "nan(...)" in any case, and the older Windows runtime's "1.#INF00", "1.#QNAN0", "1.#IND00";
// each with an optional minus. The writer ends its run rather than write one.
bool IsNonFinite(std::string_view text) {
  if (!text.empty() && text.front() == '-') text.remove_prefix(1);
  std::string lower;
  for (char c : text) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (lower == "inf" || lower == "infinity" || lower == "nan") return true;
  if (lower.size() > 4 && lower.compare(0, 4, "nan(") == 0 && lower.back() == ')') return true;
  const std::string_view older = "1.#";
  if (lower.compare(0, older.size(), older) != 0) return false;
  const std::string_view rest = std::string_view(lower).substr(older.size());
  for (std::string_view word : {"inf", "qnan", "snan", "ind"}) {
    if (rest.substr(0, word.size()) == word && AllDigits(rest.substr(word.size()))) return true;
  }
  return false;
}

Number ParseNumber(std::string_view text, size_t decimals) {
  Number number;
  number.negative = !text.empty() && text.front() == '-';
  if (number.negative) text.remove_prefix(1);
  const size_t point = decimals == 0 ? text.size() : text.find('.');
  if (point == std::string_view::npos) return number;
  const std::string_view whole = text.substr(0, point);
  const std::string_view fraction =
      point < text.size() ? text.substr(point + 1) : std::string_view();
  if (whole.empty() || !AllDigits(whole) || fraction.size() != decimals || !AllDigits(fraction)) {
    return number;
  }
  number.digits = std::string(whole) + std::string(fraction);
  number.form =
      whole.size() > 1 && whole.front() == '0' ? Number::Form::kLeadingZero : Number::Form::kGood;
  return number;
}

// What a value should have been, or "" when it keeps its key's rule.
std::string ValueProblem(ValueRule rule, std::string_view value) {
  if (rule == ValueRule::kText) return "";
  // A record without a name is never exported.
  if (rule == ValueRule::kName) return value.empty() ? "a name" : "";

  const size_t decimals = rule == ValueRule::kQuantity      ? kQuantityDecimals
                          : rule == ValueRule::kTwoDecimals ? kPriceDecimals
                                                            : 0;
  const Number number = ParseNumber(value, decimals);
  if (number.form == Number::Form::kMalformed) {
    // Said outright for "nan" and "inf", which a maintainer might otherwise take for a typo.
    const std::string article = IsNonFinite(value) ? "a finite " : "a ";
    if (rule == ValueRule::kWarehouse) return article + "whole number";
    return article + (rule == ValueRule::kQuantity ? "number with exactly three decimals"
                                                   : "number with exactly two decimals");
  }
  if (number.form == Number::Form::kLeadingZero) return "a number without leading zeros";
  switch (rule) {
    case ValueRule::kQuantity:
      // A record with quantity 0 is never exported.
      if (number.IsZero()) return "a non-zero quantity";
      return WithinLimit(number.digits, kQuantityMagnitudeLimit[number.negative])
                 ? ""
                 : std::string(kQuantityRange);
    case ValueRule::kWarehouse:
      // "%d" of a whole number never prints "-0".
      if (number.negative && number.IsZero()) return "a zero without a minus";
      return WithinLimit(number.digits, kWarehouseMagnitudeLimit[number.negative])
                 ? ""
                 : std::string(kWarehouseRange);
    default:
      // The plug-in writes a zero without a minus, but a tiny amount below zero keeps it:
      // -0.004 is "-0.00".
      return "";
  }
}

// The sign as written: the writer keeps the minus of an amount below zero even where it rounds
// to zero, and writes none on one that is zero.
bool BelowZero(std::string_view number) { return !number.empty() && number.front() == '-'; }
bool AboveZero(std::string_view number) {
  return !BelowZero(number) && number.find_first_of("123456789") != std::string_view::npos;
}

// Whether the date is a day of the calendar written YYYY-MM-DD.
bool IsCalendarDate(std::string_view date) {
  if (date.size() != kDateForm.size()) return false;
  for (size_t i = 0; i < date.size(); ++i) {
    const bool separator = kDateForm[i] == '-';
    if (separator ? date[i] != '-' : !AllDigits(date.substr(i, 1))) return false;
  }
  const auto value = [date](DateField field) {
    int number = 0;
    for (char digit : date.substr(field.at, field.digits)) number = number * 10 + (digit - '0');
    return number;
  };
  const int year = value(kDateYear);
  const int month = value(kDateMonth);
  const int day = value(kDateDay);
  if (month < 1 || month > 12 || day < 1) return false;
  constexpr int kDaysInMonth[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return day <= kDaysInMonth[month - 1] + (month == 2 && leap ? 1 : 0);
}

std::string PositionSection(int number) {
  char text[32];
  std::snprintf(text, sizeof text, kPositionSectionFormat, number);
  return text;
}

class InvoiceReader {
 public:
  explicit InvoiceReader(std::string_view bytes) : lines_(bytes) {}

  Reading Read() {
    Reading reading;
    reading.ok = ReadHeader(&reading.invoice) && ReadPositions(&reading.invoice);
    if (!reading.ok) {
      reading.invoice = Invoice();
      reading.error = error_;
    }
    reading.warnings = std::move(warnings_);
    return reading;
  }

 private:
  bool ReadHeader(Invoice* invoice) {
    for (const FixedLine& fixed : kInfoAndDocumentLines) {
      if (!ExpectLine(fixed)) return false;
    }
    if (!Advance()) return false;
    if (!IsLine() || !StartsWith(line_, kSaleDateKey) ||
        line_.size() - kSaleDateKey.size() > kLongestDate) {
      return Fail("\"" + std::string(kSaleDateKey) + "\" and a date of at most " +
                  std::to_string(kLongestDate) + " characters (fourth line of [Dokument])");
    }
    const std::string_view date = line_.substr(kSaleDateKey.size());
    invoice->date = Windows1250ToUtf8(date);
    WarnAboutDate(date);
    if (!Advance()) return false;
    const std::string issueDate = std::string(kIssueDateKey) + std::string(date);
    if (!IsLine() || line_ != issueDate) {
      return Fail("\"" + Windows1250ToUtf8(issueDate) +
                  "\" (fifth line of [Dokument], the date of DataSprzed)");
    }
    for (const FixedLine& fixed : kContentLines) {
      if (!ExpectLine(fixed)) return false;
    }
    return true;
  }

  // Positions numbered from 1 without a gap, then the end of the file right after the last.
  bool ReadPositions(Invoice* invoice) {
    for (int number = 1;; ++number) {
      if (!Advance()) return false;
      if (step_ == Step::kEnd) return true;
      const std::string section = PositionSection(number);
      if (line_ != section) return Fail("\"" + section + "\" or the end of the file");
      Position position;
      position.line = lines_.Number();
      for (size_t k = 0; k < sizeof(kPositionKeys) / sizeof(kPositionKeys[0]); ++k) {
        const std::string where = std::string(kOrdinals[k]) + " key of " + section;
        if (!ReadKey(kPositionKeys[k], where, &position)) return false;
      }
      invoice->positions.push_back(std::move(position));
    }
  }

  bool ReadKey(const PositionKey& key, const std::string& where, Position* position) {
    if (!Advance()) return false;
    const std::string prefix = std::string(key.key) + "=";
    if (!IsLine() || !StartsWith(line_, prefix)) return Fail("\"" + prefix + "\" (" + where + ")");
    const std::string_view value = line_.substr(prefix.size());
    const std::string problem = ValueProblem(key.rule, value);
    if (!problem.empty()) return Fail(problem + " after \"" + prefix + "\" (" + where + ")");
    position->*key.field = Windows1250ToUtf8(value);
    if (key.rule == ValueRule::kText || key.rule == ValueRule::kName) {
      WarnAboutMisreadBytes(value, prefix, where);
    }
    // The net price comes before the gross one: both are known here.
    if (key.field == &Position::grossPrice) WarnAboutGrossBelowZero(*position, where);
    return true;
  }

  void WarnAboutDate(std::string_view date) {
    const std::string consequence =
        ": the importing program may refuse the invoice or date it wrongly";
    if (date.empty()) {
      Warn("an empty date after \"" + std::string(kSaleDateKey) + "\" (the host gave none)" +
           consequence);
    } else if (!IsCalendarDate(date)) {
      Warn("the date \"" + Windows1250ToUtf8(date) + "\" after \"" + std::string(kSaleDateKey) +
           "\" is not a day written " + std::string(kDateForm) + consequence);
    }
  }

  // One warning per line: the first such byte, and how many more follow it.
  void WarnAboutMisreadBytes(std::string_view value, const std::string& prefix,
                             const std::string& where) {
    size_t first = std::string_view::npos;
    size_t count = 0;
    for (size_t i = 0; i < value.size(); ++i) {
      if (!MayBeMisread(static_cast<unsigned char>(value[i]))) continue;
      if (count++ == 0) first = i;
    }
    if (count == 0) return;
    const std::string byte = Hex(static_cast<unsigned char>(value[first])) + " (column " +
                             std::to_string(prefix.size() + first + 1) + ")";
    const std::string after = " after \"" + prefix + "\" (" + where + ")";
    if (count == 1) {
      Warn("byte " + byte + after +
           " is neither a Polish letter nor printable ASCII: the importing program may read it "
           "as another character");
    } else {
      Warn("bytes " + byte + " and " + std::to_string(count - 1) + " more" + after +
           " are neither Polish letters nor printable ASCII: the importing program may read them "
           "as other characters");
    }
  }

  void WarnAboutGrossBelowZero(const Position& position, const std::string& where) {
    if (!BelowZero(position.grossPrice) || !AboveZero(position.netPrice)) return;
    Warn("the gross unit price " + position.grossPrice +
         " is below zero while the net unit price " + position.netPrice + " is above zero (" +
         where + ")");
  }

  void Warn(const std::string& message) { warnings_.push_back({lines_.Number(), message}); }

  bool ExpectLine(const FixedLine& fixed) {
    if (!Advance()) return false;
    if (IsLine() && line_ == fixed.text) return true;
    const std::string what =
        fixed.text.empty() ? "an empty line" : "\"" + std::string(fixed.text) + "\"";
    return Fail(what + " (" + std::string(fixed.where) + ")");
  }

  // The next line; false when its bytes or its line end already break the rules.
  bool Advance() {
    step_ = lines_.Next(&line_, &error_);
    if (step_ != Step::kLine) line_ = std::string_view();
    return step_ != Step::kBroken;
  }

  bool IsLine() const { return step_ == Step::kLine; }

  static bool StartsWith(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
  }

  // Records what the current line should have been, next to what it is.
  bool Fail(const std::string& expected) {
    error_.line = lines_.Number();
    error_.message = "expected " + expected + ", found " + Found();
    return false;
  }

  std::string Found() const {
    if (step_ == Step::kEnd) return "the end of the file";
    if (line_.empty()) return "an empty line";
    if (line_.size() > kShownLength) {
      return "\"" + Windows1250ToUtf8(line_.substr(0, kShownLength)) + "...\"";
    }
    return "\"" + Windows1250ToUtf8(line_) + "\"";
  }

  LineCursor lines_;
  Step step_ = Step::kEnd;
  std::string_view line_;
  Error error_;
  std::vector<Warning> warnings_;
};

}  // namespace

Reading ReadInvoice(std::string_view bytes) { return InvoiceReader(bytes).Read(); }

std::string Windows1250ToUtf8(std::string_view text) {
  std::string utf8;
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (IsPrintableAscii(byte)) {
      utf8 += c;
    } else if (const char* letter = PolishLetterUtf8(byte)) {
      utf8 += letter;
    } else {
      char shown[16];
      std::snprintf(shown, sizeof shown, kShownByteFormat, byte);
      utf8 += shown;
    }
  }
  return utf8;
}

}  // namespace invoice_check
