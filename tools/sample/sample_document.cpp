/*
 * Parses a line-based sample document into a Document, then loads that Document into the simulated
 * host. Key=value lines are grouped under [Pozycja], [Magazyn], [Vat] and [Host] blocks. Parser
 * walks the text line by line. A block header appends a fresh zero-filled record or entry and
 * resets the per-block duplicate-key map, and each key line is sent by the current block to a
 * handler that converts its value into bytes. For record fields, table-driven field descriptions
 * give the offsets. The first error stops parsing and is reported as source:line: message.
 * ScriptHost then hands the records, warehouse prices, VAT rates, date text and host settings to
 * sim::Host().
 */
#include "tools/sample/sample_document.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <limits>
#include <sstream>

#include "host/host_types.h"
#include "sim/host_model.h"

namespace sample {
namespace {

namespace doc = document_record;

constexpr size_t kTodayBufferSize = 12;  // the plug-in's date buffer, terminator included
constexpr int64_t kInt16Min = std::numeric_limits<int16_t>::min();
constexpr int64_t kUint16Max = std::numeric_limits<uint16_t>::max();
constexpr int64_t kInt32Min = std::numeric_limits<int32_t>::min();
constexpr int64_t kInt32Max = std::numeric_limits<int32_t>::max();
// Compared exactly, case included, against the whole trimmed value.
constexpr char kNoTable[] = "brak";  // a table, or a setting, the host does not have

// Strips spaces, tabs and carriage returns, so CRLF files parse like LF ones; an all-blank string
// gives an empty one.
std::string Trim(const std::string& s) {
  const size_t b = s.find_first_not_of(" \t\r");
  const size_t e = s.find_last_not_of(" \t\r");
  return b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
}

// Spaces, commas and tabs all separate, and runs of them make no empty items: "1,, 2" gives {"1",
// "2"}. The appended space flushes the last item.
std::vector<std::string> SplitList(const std::string& text) {
  std::vector<std::string> items;
  std::string item;
  for (char c : text + " ") {
    if (c == ' ' || c == ',' || c == '\t') {
      if (!item.empty()) items.push_back(item);
      item.clear();
    } else {
      item.push_back(c);
    }
  }
  return items;
}

std::string Range(int64_t min, int64_t max) {
  return "a whole number from " + std::to_string(min) + " to " + std::to_string(max);
}

// How a key's value goes into a record.
enum class Kind { kText, kWhole, kNumber };

// Only the members its kind names are read; the tables leave the rest zero.
struct FieldKey {
  const char* key;
  Kind kind;
  size_t offset;
  size_t end;    // kText: the end of the field's span
  size_t width;  // kWhole: 2 or 4 bytes, little-endian
  int64_t min;   // kWhole
  int64_t max;   // kWhole
};

// The document record's fields, by the keys of a [Pozycja] block.
const FieldKey kPositionKeys[] = {
    {"Nazwa", Kind::kText, doc::kName, doc::kNameEnd, 0, 0, 0},
    {"Symbol", Kind::kText, doc::kSymbol, doc::kSymbolEnd, 0, 0, 0},
    {"Jm", Kind::kText, doc::kUnit, doc::kUnitEnd, 0, 0, 0},
    {"PKWIU", Kind::kText, doc::kClassification, doc::kClassificationEnd, 0, 0, 0},
    {"Ilosc", Kind::kWhole, doc::kQuantity, 0, 4, kInt32Min, kInt32Max},
    {"Rabat", Kind::kNumber, doc::kDiscount, 0, 0, 0, 0},
    {"Wartosc", Kind::kNumber, doc::kValue, 0, 0, 0, 0},
    {"CenaNetto", Kind::kNumber, doc::kNetPrice, 0, 0, 0, 0},
    {"CenaBrutto", Kind::kNumber, doc::kGrossPrice, 0, 0, 0, 0},
    {"Vat", Kind::kWhole, doc::kVatCode, 0, 2, 0, kUint16Max},
    // Stored as 16 bits: 65535 and -1 are the same warehouse.
    {"Mag", Kind::kWhole, doc::kWarehouse, 0, 2, kInt16Min, kUint16Max},
    {"Artykul", Kind::kWhole, doc::kArticleKey, 0, 2, 0, kUint16Max},
};

// The k9 record's fields, by the keys of a [Magazyn] block (Mag and Artykul find the record).
const FieldKey kWarehouseKeys[] = {
    {"CenaNetto", Kind::kNumber, k9_record::kNetPrice, 0, 0, 0, 0},
    {"CenaBrutto", Kind::kNumber, k9_record::kGrossPrice, 0, 0, 0, 0},
};

// How a text value's plain text reaches the host: the record texts and the VAT text in
// Mazovia, the date text as written.
enum class TextCode { kMazovia, kAsWritten };

// A text value's escapes: \r, \n, \t, \\ and \xNN, NN two hexadecimal digits (any byte).
constexpr char kEscape = '\\';
constexpr char kEscapeHex = 'x';
constexpr size_t kEscapeHexDigits = 2;
constexpr char kEscapeForms[] = "\\r, \\n, \\t, \\\\ or \\x and two hexadecimal digits";

// The bytes of one UTF-8 character starting at `i` (1 for a byte that begins none).
size_t CharacterLength(const std::string& text, size_t i) {
  // The lead byte decides: 0xC3 gives 2, 0xE2 gives 3, and a continuation byte (0x80 to 0xBF)
  // gives 1. The result is clipped to what remains, so a cut-off character never runs past the
  // end.
  const auto lead = static_cast<unsigned char>(text[i]);
  const size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
  return std::min(length, text.size() - i);
}

// The length of the escape at `at` (a backslash) as written: the backslash and the character
// after it, and for \x the two characters after that, as far as the value goes. A well-formed
// escape is all ASCII; a malformed one is cut at whole characters, so that the error line
// shows it as written.
size_t EscapeLength(const std::string& value, size_t at) {
  size_t end = at + 1;
  // A lone backslash at the end has length 1, which TextValue reports as the end of the value.
  if (end >= value.size()) return 1;
  const bool hex = value[end] == kEscapeHex;
  // The character after the backslash is taken whole. For \x, up to two more characters follow,
  // fewer if the value ends: "\x4" gives length 3.
  end += CharacterLength(value, end);
  for (size_t digit = 0; hex && digit < kEscapeHexDigits && end < value.size(); ++digit) {
    end += CharacterLength(value, end);
  }
  return end - at;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The byte of an escape as EscapeLength cut it; false when it is none of the forms.
bool EscapedByte(const std::string& escape, char* byte) {
  // Two characters means a one-letter escape. Anything else must be \x with two hex digits in
  // either case: "\x4" fails on length and "\xzz" fails on the digits.
  if (escape.size() == 2) {
    switch (escape[1]) {
      case 'r':
        *byte = '\r';
        return true;
      case 'n':
        *byte = '\n';
        return true;
      case 't':
        *byte = '\t';
        return true;
      case kEscape:
        *byte = kEscape;
        return true;
      default:
        return false;
    }
  }
  if (escape.size() != 2 + kEscapeHexDigits || escape[1] != kEscapeHex) return false;
  const int high = HexDigit(escape[2]);
  const int low = HexDigit(escape[3]);
  if (high < 0 || low < 0) return false;
  *byte = static_cast<char>(high * 16 + low);
  return true;
}

enum class Block { kNone, kPosition, kWarehouse, kVat, kHost };

// kNone stands for the lines before the first block, for error messages.
const char* BlockName(Block block) {
  switch (block) {
    case Block::kPosition:
      return "[Pozycja]";
    case Block::kWarehouse:
      return "[Magazyn]";
    case Block::kVat:
      return "[Vat]";
    case Block::kHost:
      return "[Host]";
    case Block::kNone:
      break;
  }
  return "the document's head";
}

// Writes into *document as it goes, so a failed parse leaves the blocks read so far in it.
class Parser {
 public:
  Parser(Document* document, std::string* error, const std::string& sourceName)
      : document_(document), error_(error), source_(sourceName) {}

  bool Parse(const std::string& text) {
    std::istringstream in(text);
    std::string raw;
    while (std::getline(in, raw)) {
      // Counts every raw line, blank and comment lines included, so error positions match the
      // file.
      ++line_;
      const std::string line = Trim(raw);
      // '#' starts a comment only at the start of a trimmed line; inside a value it is kept.
      if (line.empty() || line[0] == '#') continue;
      // Block headers must match exactly after trimming, so "[Pozycja] x" is an unknown block.
      if (line[0] == '[') {
        if (!StartBlock(line)) return false;
        continue;
      }
      // Only the first '=' splits, so values may contain '='. Key and value are each trimmed, so
      // spaces at a value's edge need an escape.
      const size_t eq = line.find('=');
      if (eq == std::string::npos) {
        return Fail("expected a [block] or Key=value, found \"" + line + "\"");
      }
      const std::string key = Trim(line.substr(0, eq));
      const std::string value = Trim(line.substr(eq + 1));
      // keysSeen_ is cleared at every header, so a key may repeat across blocks but not within
      // one; Data= twice before any block also fails.
      auto seen = keysSeen_.find(key);
      if (seen != keysSeen_.end()) {
        return Fail(key + "= given twice in " + BlockName(block_) + " (first on line " +
                    std::to_string(seen->second) + ")");
      }
      keysSeen_[key] = line_;
      if (!Value(key, value)) return false;
    }
    return true;
  }

 private:
  // Prefixes the source name and current line. It always returns false, so callers return it
  // directly.
  bool Fail(const std::string& what) {
    *error_ = source_ + ":" + std::to_string(line_) + ": " + what;
    return false;
  }
  bool Expected(const std::string& what, const std::string& key, const std::string& found) {
    return Fail(ExpectedAfter(what, key + "=", found));
  }
  // The position as source:line, kept with the Brak= and Odpowiedzi= lists.
  std::string Here() const { return source_ + ":" + std::to_string(line_); }

  bool StartBlock(const std::string& line) {
    keysSeen_.clear();
    if (line == "[Pozycja]") {
      block_ = Block::kPosition;
      // Each header appends its zero-filled target at once, and the keys below write into back(),
      // so fields not given stay zero.
      document_->records.emplace_back(doc::kSize, 0);
    } else if (line == "[Magazyn]") {
      block_ = Block::kWarehouse;
      document_->warehouse.push_back({0, 0, std::vector<unsigned char>(k9_record::kSize, 0)});
    } else if (line == "[Vat]") {
      block_ = Block::kVat;
      document_->vat.push_back({});
    } else if (line == "[Host]") {
      // Only [Host] is limited to one; the other blocks may repeat, each adding an entry.
      if (hostLine_ != 0) {
        return Fail("a second [Host] block (the first is on line " + std::to_string(hostLine_) +
                    ")");
      }
      block_ = Block::kHost;
      hostLine_ = line_;
    } else {
      return Fail("unknown block " + line + "; expected [Pozycja], [Magazyn], [Vat] or [Host]");
    }
    return true;
  }

  bool Value(const std::string& key, const std::string& value) {
    switch (block_) {
      case Block::kNone:
        return HeadValue(key, value);
      case Block::kPosition:
        return FieldValue(kPositionKeys, document_->records.back(), key, value);
      case Block::kWarehouse:
        return WarehouseValue(key, value);
      case Block::kVat:
        return VatValue(key, value);
      case Block::kHost:
        return HostValue(key, value);
    }
    return false;
  }

  // Lines before any block take only Data=. Its text is kept as written, with escapes applied and
  // no Mazovia conversion.
  bool HeadValue(const std::string& key, const std::string& value) {
    if (key != "Data")
      return Fail("unknown key " + key + "= before the first block; expected Data=");
    std::string today;
    if (!TextValue(key, value, TextCode::kAsWritten, &today)) return false;
    // Measured after escapes, so each escape counts as one byte.
    if (today.size() > kTodayBufferSize) {
      return Expected("a date text of at most 12 bytes", key, value);
    }
    document_->today = today;
    return true;
  }

  // Looks the key up by name in the block's table. For an unknown key, the error lists the table's
  // keys in order, with Mag and Artykul put first for [Magazyn], because WarehouseValue handles
  // those before reaching here.
  template <size_t N>
  bool FieldValue(const FieldKey (&keys)[N], std::vector<unsigned char>& record,
                  const std::string& key, const std::string& value) {
    for (const FieldKey& field : keys) {
      if (key == field.key) return PutField(field, record, value);
    }
    std::string known;
    for (const FieldKey& field : keys) known += std::string(known.empty() ? "" : ", ") + field.key;
    if (block_ == Block::kWarehouse) known = "Mag, Artykul, " + known;
    return Fail("unknown key " + key + "= in " + BlockName(block_) + "; expected one of " + known);
  }

  bool PutField(const FieldKey& field, std::vector<unsigned char>& record,
                const std::string& value) {
    std::string expected;
    switch (field.kind) {
      case Kind::kText: {
        std::string mazovia;
        if (!TextValue(field.key, value, TextCode::kMazovia, &mazovia)) return false;
        // The span is the field's whole width. A shorter text leaves the zero fill after it, and a
        // text as long as the span gets no terminator.
        const size_t span = field.end - field.offset;
        if (mazovia.size() > span) {
          return Expected("a text of at most " + std::to_string(span) + " bytes", field.key, value);
        }
        std::memcpy(record.data() + field.offset, mazovia.data(), mazovia.size());
        return true;
      }
      case Kind::kWhole: {
        int64_t number = 0;
        // The range comes from the table entry: Vat=70000 fails with "a whole number from 0 to
        // 65535".
        if (!ParseWholeNumber(value, field.min, field.max, &number, &expected)) {
          return Expected(expected, field.key, value);
        }
        // Two-byte fields go through uint16_t, so a negative Mag is stored as its two's-complement
        // bits.
        if (field.width == 2) {
          WriteAt<uint16_t>(record.data(), field.offset, static_cast<uint16_t>(number));
        } else {
          WriteAt<int32_t>(record.data(), field.offset, static_cast<int32_t>(number));
        }
        return true;
      }
      case Kind::kNumber: {
        double number = 0;
        if (!Number(field.key, value, &number)) return false;
        WriteAt<double>(record.data(), field.offset, number);
        return true;
      }
    }
    return false;
  }

  bool ToMazovia(const std::string& key, const std::string& value, std::string* mazovia) {
    std::string offending;
    // On failure, offending holds the text that could not be converted, which is quoted back in
    // the message.
    if (sim::Utf8ToMazoviaChecked(value, mazovia, &offending)) return true;
    return Fail(key + "= holds \"" + offending +
                "\", which the host's code page (Mazovia) cannot hold; expected ASCII and the "
                "Polish letters, in UTF-8");
  }

  // A text value's bytes: its plain text in `code`, each escape's byte put in as it stands
  // after that conversion, so that a document can hold what a host record may hold and no
  // UTF-8 text gives (a raw Mazovia byte, a control byte, a space the trimming of values drops).
  bool TextValue(const std::string& key, const std::string& value, TextCode code,
                 std::string* bytes) {
    std::string out;
    std::string plain;
    // Converts and flushes the plain run gathered so far. It runs before each escape and at the
    // end, so an escape's byte never passes through the Mazovia conversion.
    auto takePlain = [&] {
      std::string converted = plain;
      if (code == TextCode::kMazovia && !ToMazovia(key, plain, &converted)) return false;
      out += converted;
      plain.clear();
      return true;
    };
    // A backslash is never a byte of a longer UTF-8 character (those bytes are all 0x80 and up).
    for (size_t i = 0; i < value.size(); ++i) {
      if (value[i] != kEscape) {
        plain.push_back(value[i]);
        continue;
      }
      if (!takePlain()) return false;
      const size_t length = EscapeLength(value, i);
      const std::string escape = value.substr(i, length);
      char byte = 0;
      // A malformed escape is quoted as EscapeLength cut it; a bare trailing backslash has length
      // 1 and is reported as the end of the value.
      if (!EscapedByte(escape, &byte)) {
        const std::string found =
            length == 1 ? std::string("the end of the value") : "\"" + escape + "\"";
        return Fail("expected " + std::string(kEscapeForms) + " after the backslash in " + key +
                    "=, found " + found);
      }
      out.push_back(byte);
      // Skips the rest of the escape; the loop's ++i then steps past its last character.
      i += length - 1;
    }
    if (!takePlain()) return false;
    *bytes = std::move(out);
    return true;
  }

  bool Number(const std::string& key, const std::string& value, double* number) {
    char* end = nullptr;
    errno = 0;
    *number = std::strtod(value.c_str(), &end);
    // The value must be used up whole, so "1,5" fails at the comma, and a result out of range
    // (ERANGE) is rejected.
    if (value.empty() || end == nullptr || *end != '\0' || errno == ERANGE) {
      return Expected("a number", key, value);
    }
    return true;
  }

  bool Whole(const std::string& key, const std::string& value, int64_t min, int64_t max,
             int64_t* number) {
    std::string expected;
    if (ParseWholeNumber(value, min, max, number, &expected)) return true;
    return Expected(expected, key, value);
  }

  bool WarehouseValue(const std::string& key, const std::string& value) {
    // Acts on the last [Magazyn] entry. Mag and Artykul fill the lookup key rather than the
    // record; all other keys go through kWarehouseKeys.
    WarehousePrice& w = document_->warehouse.back();
    int64_t number = 0;
    if (key == "Mag") {
      if (!Whole(key, value, kInt16Min, kUint16Max, &number)) return false;
      // Stored as int16_t, so Mag=65535 becomes -1.
      w.warehouse = static_cast<int16_t>(number);
      return true;
    }
    if (key == "Artykul") {
      if (!Whole(key, value, 0, kUint16Max, &number)) return false;
      w.article = static_cast<uint16_t>(number);
      return true;
    }
    return FieldValue(kWarehouseKeys, w.record, key, value);
  }

  bool VatValue(const std::string& key, const std::string& value) {
    VatRate& v = document_->vat.back();
    // Tekst is converted to Mazovia like the record texts; Kod is 0 to 65535 and Stawka is any
    // number Number accepts.
    if (key == "Tekst") return TextValue(key, value, TextCode::kMazovia, &v.mazoviaText);
    if (key == "Kod") {
      int64_t number = 0;
      if (!Whole(key, value, 0, kUint16Max, &number)) return false;
      v.code = static_cast<uint16_t>(number);
      return true;
    }
    if (key == "Stawka") return Number(key, value, &v.percent);
    return Fail("unknown key " + key + "= in [Vat]; expected one of Kod, Tekst, Stawka");
  }

  bool HostValue(const std::string& key, const std::string& value) {
    HostSettings& h = document_->host;
    std::string expected;
    const int table = TableNumberOfName(key);
    // A nonzero number means the key names a table. Its value is a size, or brak to empty the
    // optional, which ScriptHost turns into removing that table.
    if (table != 0) {
      std::optional<int16_t> size;
      if (!ParseTableSize(value, &size, &expected)) return Expected(expected, key, value);
      h.tableSizes[table] = size;
      return true;
    }
    int64_t number = 0;
    if (key == "Pytaj") {
      if (value == kNoTable) return true;  // the same as no Pytaj= at all
      if (!Whole(key, value, kInt32Min, kInt32Max, &number)) return false;
      h.pytaj = static_cast<int32_t>(number);
      return true;
    }
    if (key == "Brak") {
      if (!ParseOrdinalList(value, &h.missingOrdinals, &expected)) {
        return Expected(expected, key, value);
      }
      h.missingOrdinalsAt = Here();
      return true;
    }
    if (key == "Odpowiedzi") {
      if (!ParseAnswerList(value, &h.answers, &expected)) return Expected(expected, key, value);
      h.answersAt = Here();
      return true;
    }
    if (key == "BladOdczytu") {
      // BladOdczytu allows 0; BladPamieci and BladZapisu start at 1; BladZamkniecia takes only 0
      // or 1.
      if (!Whole(key, value, 0, kInt32Max, &number)) return false;
      h.failingRead = static_cast<int32_t>(number);
      return true;
    }
    if (key == "BladPamieci") {
      if (!Whole(key, value, 1, kInt32Max, &number)) return false;
      h.failingCalloc = static_cast<int32_t>(number);
      return true;
    }
    if (key == "BladZapisu") {
      if (!Whole(key, value, 1, kInt32Max, &number)) return false;
      h.failingWrite = static_cast<int32_t>(number);
      return true;
    }
    if (key == "BladZamkniecia") {
      if (!Whole(key, value, 0, 1, &number)) return false;
      h.failingClose = number == 1;
      return true;
    }
    return Fail("unknown key " + key +
                "= in [Host]; expected one of d_dek, Qarn_wyc, k9, Pytaj, Brak, Odpowiedzi, "
                "BladOdczytu, BladPamieci, BladZapisu, BladZamkniecia");
  }

  Document* document_;
  std::string* error_;
  std::string source_;
  int line_ = 0;
  int hostLine_ = 0;
  Block block_ = Block::kNone;
  std::map<std::string, int> keysSeen_;  // keys of the current block -> their line
};

}  // namespace

std::string ExpectedAfter(const std::string& what, const std::string& key,
                          const std::string& found) {
  // found is the value as given, before escapes or conversion.
  return "expected " + what + " after " + key + ", found \"" + found + "\"";
}

bool ParseWholeNumber(const std::string& text, int64_t min, int64_t max, int64_t* value,
                      std::string* expected) {
  *expected = Range(min, max);
  if (text.empty()) return false;
  char* end = nullptr;
  errno = 0;
  // Base 10 only, and the text must be used up, so "12x" and "0x10" fail while "+7" passes. Range
  // is checked after parsing: "70000" with max 65535 fails.
  const long long number = std::strtoll(text.c_str(), &end, 10);
  if (end == nullptr || *end != '\0' || errno == ERANGE || number < min || number > max) {
    return false;
  }
  *value = number;
  return true;
}

bool ParseTableSize(const std::string& text, std::optional<int16_t>* size, std::string* expected) {
  // brak empties the optional; any number from -32768 to 65535 fills it.
  if (text == kNoTable) {
    size->reset();
    return true;
  }
  int64_t number = 0;
  if (!ParseWholeNumber(text, kInt16Min, kUint16Max, &number, expected)) {
    *expected = "a record size (" + *expected + ") or brak";
    return false;
  }
  *size = static_cast<int16_t>(number);  // the host's 16-bit field: 40000 reads as negative
  return true;
}

bool ParseOrdinalList(const std::string& text, std::vector<unsigned>* ordinals,
                      std::string* expected) {
  *expected = "host entry ordinals (1 to 65535) separated by spaces or commas";
  // Built apart from *ordinals, so a bad item or an empty list leaves the caller's list unchanged.
  // Duplicates and order are kept.
  std::vector<unsigned> parsed;
  for (const std::string& item : SplitList(text)) {
    int64_t number = 0;
    std::string ignored;
    if (!ParseWholeNumber(item, 1, kUint16Max, &number, &ignored)) return false;
    parsed.push_back(static_cast<unsigned>(number));
  }
  if (parsed.empty()) return false;
  *ordinals = parsed;
  return true;
}

bool ParseAnswerList(const std::string& text, std::vector<DialogAnswer>* answers,
                     std::string* expected) {
  *expected = "answers Abort, Retry or Ignore separated by spaces or commas";
  std::vector<DialogAnswer> parsed;
  for (std::string item : SplitList(text)) {
    // Matching ignores case: "RETRY, ignore" gives {kRetry, kIgnore}, in order and with repeats
    // kept.
    for (char& c : item) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (item == "abort") {
      parsed.push_back(DialogAnswer::kAbort);
    } else if (item == "retry") {
      parsed.push_back(DialogAnswer::kRetry);
    } else if (item == "ignore") {
      parsed.push_back(DialogAnswer::kIgnore);
    } else {
      return false;
    }
  }
  if (parsed.empty()) return false;
  *answers = parsed;
  return true;
}

const char* AnswerName(DialogAnswer answer) {
  switch (answer) {
    case DialogAnswer::kAbort:
      return "Abort";
    case DialogAnswer::kRetry:
      return "Retry";
    case DialogAnswer::kIgnore:
      return "Ignore";
  }
  // Reached only for a value outside the three enumerators.
  return "?";
}

int TableNumberOfName(const std::string& name) {
  if (name == kTableNameDDek) return kTableDDek;
  if (name == kTableNameDocument) return kTableDocument;
  if (name == kTableNameK9) return kTableK9;
  // Any other name gives 0, which HostValue takes as "not a table".
  return 0;
}

bool ParseDocument(const std::string& text, Document* document, std::string* error,
                   const std::string& sourceName) {
  // A fresh Parser per call, so line counts and block state start over, while the Document is
  // appended to, not cleared.
  return Parser(document, error, sourceName).Parse(text);
}

bool LoadDocument(const std::string& path, Document* document, std::string* error) {
  // Opened in binary, so CR bytes reach the parser, where Trim removes them.
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    *error = path + ": cannot be read (" + std::strerror(errno) + ")";
    return false;
  }
  std::ostringstream text;
  text << file.rdbuf();
  return ParseDocument(text.str(), document, error, path);
}

bool IsPosition(const std::vector<unsigned char>& record) {
  // A record is a position only if it is full size, its name's first byte is nonzero and its
  // quantity is nonzero. A [Pozycja] block with Ilosc=0 or with no Nazwa= is therefore not one.
  return record.size() >= doc::kSize && record[doc::kName] != 0 &&
         ReadAt<int32_t>(record.data(), doc::kQuantity) != 0;
}

void ScriptHost(const Document& document) {
  sim::HostModel& host = sim::Host();
  // Records are handed over as one set, while warehouse and VAT entries go in one at a time, in
  // document order.
  host.SetDocumentRecords(document.records);
  for (const WarehousePrice& w : document.warehouse) {
    host.AddWarehouseRecord(w.warehouse, w.article, w.record);
  }
  for (const VatRate& v : document.vat) {
    host.SetVatText(v.code, v.mazoviaText);
    host.SetVatRate(v.code, v.percent);
  }
  host.SetTodayText(document.today);

  // Only settings that were given reach the host; unset optionals leave the host's own state as it
  // is.
  const HostSettings& settings = document.host;
  // A table with a size is set, and one given as brak is removed.
  for (const auto& table : settings.tableSizes) {
    if (table.second) {
      host.SetTable(table.first, *table.second);
    } else {
      host.RemoveTable(table.first);
    }
  }
  // Pytaj is passed on as text under the plug-in's name, so Pytaj=-3 becomes the setting "-3".
  if (settings.pytaj) host.SetSetting(kPluginName, "Pytaj", std::to_string(*settings.pytaj));
  if (settings.failingRead) host.FailReadAt(*settings.failingRead);
  if (settings.failingCalloc) host.FailCallocAt(*settings.failingCalloc);
  if (settings.failingWrite) host.FailFilePrintfAt(*settings.failingWrite);
  if (settings.failingClose) host.FailFileClose(true);
}

}  // namespace sample
