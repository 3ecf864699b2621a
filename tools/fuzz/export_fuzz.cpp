// Fuzzes the whole export through the simulated host: the fuzzer's bytes become what the host
// hands the plug-in (the record count, anything from negative to beyond the records; document
// records of any bytes; the k9 record and the search's answer; a k9 table that is missing or of
// another size; VAT texts that are null, odd or longer than fprintfWin's block; the date text;
// one failing read; one failing HostCalloc; a failing file open; a HostFilePrintf or HostFileClose
// that answers -1 as on a full disk; and now and then an action other than 23), the hook is
// installed, called once and removed. The host's record buffers are exactly the record size, so
// a read past a record is caught.
//
// Every run is checked against an oracle built here from the same bytes, which knows nothing of
// the writer's code: the file's bytes, the messages and their order, the records read, the
// progress steps, the file and the progress indicator each opened and closed once and closed
// last, the host's search context put back, every block taken from the host returned, and the
// handler's slot restored at the end. The file's structure is checked once more line by line,
// without the oracle: whatever the texts hold, every line is one line, and no number that is not
// one is ever written. A forwarded action must reach the host's handler with its eleven arguments
// unchanged and return the handler's result.
//
// Input layout, front to back (missing bytes read as 0): a setup byte and what it asks for, the
// count, the records (each a list of patches over a zero record), the VAT texts, the search.
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "export/document_hook.h"
#include "export/fprintf_win.h"
#include "export/invoice_writer.h"
#include "host/host_entries.h"
#include "host/host_types.h"
#include "sim/host_model.h"
#include "testing/format_reference.h"
#include "tools/fuzz/fuzz_input.h"

namespace {

namespace doc = document_record;
using fuzz::Input;

// ---- the scenario ----------------------------------------------------------------------------

enum class K9Table { kNormal, kMissing, kOtherSize };

struct Scenario {
  K9Table k9 = K9Table::kNormal;
  int16_t k9Size = kSizeK9;
  std::optional<int32_t> failingRead;
  int failingCalloc = 0;  // 0: none
  bool failOpen = false;
  int failingPrintf = 0;  // HostFilePrintf's call that answers -1 (1-based); 0: none
  bool failClose = false;
  std::optional<std::string> today;  // 12 bytes, when scripted
  bool forwarded = false;            // an action other than 23
  uint32_t action = kActionCollectiveInvoice;
  uint64_t arguments[11] = {};  // a forwarded action's, the first replaced by the action
  int32_t handlerResult = 0;
  int32_t count = 0;
  std::vector<std::vector<unsigned char>> records;
  std::map<uint16_t, std::optional<std::string>> vatTexts;
  int32_t findResult = 0;
  std::vector<unsigned char> k9Record;
  int16_t contextWord = 0;
  int32_t contextLong = 0;
  int32_t readSource = 0;
  uint32_t readArg6 = 0;
  uint32_t readArg8 = 0;
};

// Doubles the price rule and the formatter care about.
double SpecialDouble(Input& in) {
  const double kTable[] = {0.0,
                           -0.0,
                           std::numeric_limits<double>::quiet_NaN(),
                           -std::numeric_limits<double>::quiet_NaN(),
                           std::numeric_limits<double>::infinity(),
                           -std::numeric_limits<double>::infinity(),
                           std::numeric_limits<double>::denorm_min(),
                           -std::numeric_limits<double>::denorm_min(),
                           std::numeric_limits<double>::max(),
                           -std::numeric_limits<double>::max(),
                           100.0,
                           std::nextafter(100.0, 0.0),
                           std::nextafter(100.0, 200.0),
                           99.0,
                           1234500.0,
                           125.0,
                           5.0e-5,
                           1e300};
  const uint8_t choice = in.Byte();
  if (choice < sizeof kTable / sizeof kTable[0]) return kTable[choice];
  if (choice < 0xC0) return static_cast<double>(static_cast<int32_t>(in.Word32()));
  return in.Double();
}

int32_t SpecialInt(Input& in) {
  const int32_t kTable[] = {0,
                            1,
                            -1,
                            std::numeric_limits<int32_t>::min(),
                            std::numeric_limits<int32_t>::max(),
                            1000,
                            -1000,
                            1500,
                            -2000,
                            65535,
                            32768,
                            -32768};
  const uint8_t choice = in.Byte();
  if (choice < sizeof kTable / sizeof kTable[0]) return kTable[choice];
  return static_cast<int32_t>(in.Word32());
}

struct TextField {
  size_t begin;
  size_t end;
};
const TextField kTextFields[] = {{doc::kName, doc::kNameEnd},
                                 {doc::kSymbol, doc::kSymbolEnd},
                                 {doc::kUnit, doc::kUnitEnd},
                                 {doc::kClassification, doc::kClassificationEnd}};

// A record: zeros, then patches. Raw spans can set every byte; the typed patches reach the
// values worth trying (texts that fill their spans without a terminator, NaN, INT_MIN ...).
std::vector<unsigned char> ReadRecordBytes(Input& in, size_t size) {
  std::vector<unsigned char> record(size, 0);
  for (int patches = in.Byte() % 24; patches > 0 && !in.Empty(); --patches) {
    const uint8_t kind = in.Byte();
    switch (kind % 4) {
      case 0: {  // raw bytes at any place
        const size_t at = in.Word16() % size;
        const std::string bytes = in.Bytes(in.Byte());
        const size_t n = std::min(bytes.size(), size - at);
        std::memcpy(record.data() + at, bytes.data(), n);
        break;
      }
      case 1: {  // a text field: some bytes, repeated, with or without its terminator
        if (size != doc::kSize) break;
        const TextField field = kTextFields[in.Byte() % 4];
        const size_t span = field.end - field.begin;
        const size_t length = (kind & 0x80) != 0 ? span : in.Word16() % (span + 1);
        std::string pattern = in.Bytes(1 + in.Byte() % 8);
        if (pattern.empty()) pattern = "x";
        for (size_t i = 0; i < span; ++i) {
          record[field.begin + i] =
              i < length ? static_cast<unsigned char>(pattern[i % pattern.size()]) : 0;
        }
        break;
      }
      case 2: {  // a number field
        if (size != doc::kSize) {
          // The k9 record: its two prices.
          WriteAt(record.data(), (kind & 0x80) != 0 ? k9_record::kNetPrice : k9_record::kGrossPrice,
                  SpecialDouble(in));
          break;
        }
        switch (in.Byte() % 8) {
          case 0:
            WriteAt(record.data(), doc::kNetPrice, SpecialDouble(in));
            break;
          case 1:
            WriteAt(record.data(), doc::kGrossPrice, SpecialDouble(in));
            break;
          case 2:
            WriteAt(record.data(), doc::kQuantity, SpecialInt(in));
            break;
          case 3:
            WriteAt(record.data(), doc::kDiscount, SpecialDouble(in));
            break;
          case 4:
            WriteAt(record.data(), doc::kVatCode, static_cast<uint16_t>(in.Byte() % 4));
            break;
          case 5:
            WriteAt(record.data(), doc::kWarehouse, static_cast<int16_t>(SpecialInt(in)));
            break;
          case 6:
            WriteAt(record.data(), doc::kArticleKey, static_cast<uint16_t>(SpecialInt(in)));
            break;
          default:
            WriteAt(record.data(), doc::kValue, SpecialDouble(in));
            break;
        }
        break;
      }
      default: {  // a plain exportable position: a name and a quantity
        if (size != doc::kSize) break;
        record[doc::kName] = static_cast<unsigned char>('A' + kind % 26);
        WriteAt(record.data(), doc::kQuantity, int32_t{1000});
        break;
      }
    }
  }
  return record;
}

// A VAT text: null, short bytes of any kind, or long (around and beyond fprintfWin's block).
std::optional<std::string> ReadVatText(Input& in) {
  const uint8_t shape = in.Byte();
  if (shape % 4 == 0) return std::nullopt;
  // Long texts cost much per run: one shape in sixteen.
  if (shape % 4 == 3 && (shape & 0x30) == 0) {
    // Lengths around the longest text whose line still fits the block, and far beyond.
    const size_t longest = kFormatBlockSize - sizeof "Vat=\n";
    const size_t lengths[] = {longest - 10, longest - 1, longest, longest + 1, 300000};
    std::string text(lengths[in.Byte() % 5], static_cast<char>('a' + shape % 26));
    text.back() = 'Z';
    return text;
  }
  std::string text = in.Bytes(in.Byte() % 40);
  return text.substr(0, text.find('\0'));
}

Scenario ReadScenario(Input& in) {
  Scenario s;
  const uint8_t setup = in.Byte();
  switch (setup & 3) {
    case 2:
      s.k9 = K9Table::kMissing;
      break;
    case 3:
      s.k9 = K9Table::kOtherSize;
      s.k9Size = static_cast<int16_t>(in.Word16());
      break;
    default:
      break;
  }
  if ((setup & 0x04) != 0) s.failingRead = static_cast<int8_t>(in.Byte());
  if ((setup & 0x08) != 0) s.failingCalloc = 1 + in.Word16() % 600;
  if ((setup & 0x10) != 0) s.today = in.Bytes(12) + std::string(12, '\0');
  if ((setup & 0x20) != 0 && (in.Byte() & 3) == 0) {
    s.forwarded = true;
    s.action = in.Word32();
    if (s.action == static_cast<uint32_t>(kActionCollectiveInvoice)) s.action = 5;
    for (uint64_t& argument : s.arguments) argument = in.Word64();
    s.arguments[0] = s.action;
    s.handlerResult = static_cast<int32_t>(in.Word32());
  }
  if ((setup & 0x40) != 0 && (in.Byte() & 7) == 0) s.failOpen = true;
  if ((setup & 0x80) != 0) {
    const uint8_t write = in.Byte();
    if ((write & 1) != 0) s.failingPrintf = 1 + in.Word16() % 120;
    s.failClose = (write & 2) != 0;
  }
  if (s.today) s.today->resize(12);

  const size_t records = in.Byte() % 9;
  // The count: the records' number, near it, or any value up to a few beyond them.
  const uint8_t countShape = in.Byte();
  switch (countShape % 4) {
    case 0:
      s.count = static_cast<int32_t>(records);
      break;
    case 1:
      s.count = static_cast<int32_t>(records) - countShape / 4 % 4;
      break;
    case 2:
      s.count = static_cast<int32_t>(records) + countShape / 4 % 16;
      break;
    default: {
      const int32_t raw = static_cast<int32_t>(in.Word32());
      s.count = raw < 0 ? raw : raw % 40;
      break;
    }
  }
  s.readSource = static_cast<int32_t>(in.Word32());
  s.readArg6 = in.Word32();
  s.readArg8 = in.Word32();
  for (size_t i = 0; i < records; ++i) s.records.push_back(ReadRecordBytes(in, doc::kSize));

  for (int texts = in.Byte() % 4; texts > 0; --texts) {
    const uint16_t code = in.Byte() % 4;
    s.vatTexts[code] = ReadVatText(in);
  }
  s.findResult = static_cast<int32_t>(in.Word32());
  s.k9Record = ReadRecordBytes(in, k9_record::kSize);
  s.contextWord = static_cast<int16_t>(in.Word16());
  s.contextLong = static_cast<int32_t>(in.Word32());
  return s;
}

// ---- the oracle ------------------------------------------------------------------------------

struct Message {
  std::string title;
  std::string text;
  int64_t flags;
  bool operator==(const Message& o) const {
    return title == o.title && text == o.text && flags == o.flags;
  }
};

struct Expected {
  bool fileWritten = true;
  std::string file;
  std::vector<Message> messages;    // HostMessage, in order
  std::vector<std::string> errors;  // HostErrorMessage, in order
  std::vector<int64_t> reads;       // record indices
  std::vector<std::vector<int64_t>> steps;
  std::vector<std::pair<int64_t, double>> grossPriceOf;  // HostGrossPrice's VAT code and net
                                                         // price, in order
  int lookups = 0;                                       // searches of k9 (HostFindRecord calls)
  int roundings = 0;                                     // HostRoundToInt calls
  bool progressOpened = false;                           // the fixed blocks were written
  bool blockCutShort = false;  // the last block stops at a line that was not written
};

// The texts in the plug-in's code page (Mazovia), as the user reads them in UTF-8.
const std::string kSaved =
    sim::Utf8ToMazovia("Zapisano fakturę do pliku qarn_zak_fakt_zbiorcza.txt");
const std::string kReadFailed =
    sim::Utf8ToMazovia("Błąd od_fseek we wtyczce Qarn_wyc_fakt_zbiorcza!\nOperacja niekompletna");
const std::string kNoMemory =
    sim::Utf8ToMazovia("Nie udało się zająć pamięci dla zmiennej w funkcji fprintfWin");
const std::string kNotSaved = sim::Utf8ToMazovia("Nie udało się zapisać faktury do pliku");
const std::string kDiskError = sim::Utf8ToMazovia(
    "\x01"
    "cBłąd nr 2 operacji dyskowej w _ZewMagazynWprowadz!\nOperacja niekompletna!\x01");

// A host text as the file holds it: every byte below 0x20 but tab written as a space.
std::string OnItsLine(std::string text) {
  for (char& c : text) {
    if (static_cast<unsigned char>(c) < 0x20 && c != '\t') c = ' ';
  }
  return text;
}

std::string Text(const std::vector<unsigned char>& record, size_t begin, size_t end) {
  std::string text;
  for (size_t i = begin; i < end && record[i] != 0; ++i) text += static_cast<char>(record[i]);
  return OnItsLine(text);
}

std::string NotANumber(int position) {
  return sim::Utf8ToMazovia("Błędna wartość liczbowa w pozycji " + std::to_string(position) +
                            "!\nOperacja niekompletna");
}

std::string Fixed(const char* format, double value) {
  return format_reference::FloatReference(format, value);
}

class Oracle {
 public:
  explicit Oracle(const Scenario& s) : s_(s) {}

  Expected Run() {
    if (s_.failOpen) {
      e_.fileWritten = false;
      e_.errors.push_back(kNotSaved);
      return e_;
    }
    if (!Printf()) return NotSaved();
    e_.file = "[Info]\nProgram=KORVANT QARN_ZAK_FAKT_ZBIORCZA\nKodowanie=Windows 1250\n";
    std::string date = s_.today ? *s_.today : std::string("2026-12-11");
    date = OnItsLine(date.substr(0, std::min<size_t>(date.find('\0'), 11)));
    if (!Printf()) return NotSaved();
    e_.file +=
        "[Dokument]\nRejestr=FakturySpr\nSymbolKontrahenta=Import\nTypDok=1\nDataSprzed=" + date +
        "\nDataWyst=" + date + "\n\n[ZawartoscDokumentu]\n";
    e_.progressOpened = true;

    std::vector<unsigned char> buffer(doc::kSize, 0);  // table 112's buffer after the reset
    int position = 1;
    for (int32_t i = 0; i < s_.count; ++i) {
      if (i % 10 == 0) e_.steps.push_back({i, s_.count});
      e_.reads.push_back(i);
      bool readFailed = false;
      if (i < static_cast<int32_t>(s_.records.size())) {
        buffer = s_.records[static_cast<size_t>(i)];
        readFailed = s_.failingRead && *s_.failingRead == i;
      }
      const int32_t quantity = ReadAt<int32_t>(buffer.data(), doc::kQuantity);
      if (buffer[doc::kName] == 0 || quantity == 0) continue;

      if (!Printf()) return NotSaved();
      char header[16];
      std::snprintf(header, sizeof header, "[Poz%02d]\n", position);
      e_.file += header;
      const End end = Position(buffer);
      if (end != End::kWritten) {
        e_.blockCutShort = true;
        if (end == End::kWriteFailed) return NotSaved();
        if (end == End::kNotANumber) e_.messages.push_back({"Uwaga", NotANumber(position), 1});
        return e_;  // a line without memory: fprintfWin has said so
      }
      ++position;
      if (readFailed) {
        e_.messages.push_back({"Uwaga", kReadFailed, 1});
        return e_;
      }
    }
    // The close is the last write: when it fails, the invoice is not whole.
    if (s_.failClose) return NotSaved();
    e_.messages.push_back({"Uwaga", kSaved, 0x5001});
    return e_;
  }

 private:
  enum class End { kWritten, kNoMemory, kWriteFailed, kNotANumber };

  Expected NotSaved() {
    e_.errors.push_back(kNotSaved);
    return e_;
  }

  // One HostFilePrintf call: false when it is the scripted one that answers -1.
  bool Printf() { return ++printfs_ != s_.failingPrintf; }

  // One line through fprintfWin: two blocks from the host, either of which may be missing, then
  // the host's write.
  End Line(const std::string& mazovia) {
    for (int block = 0; block < 2; ++block) {
      if (++callocs_ == s_.failingCalloc) {
        e_.errors.push_back(kNoMemory);
        return End::kNoMemory;
      }
    }
    if (!Printf()) return End::kWriteFailed;
    e_.file += sim::MazoviaToWindows1250(mazovia);
    return End::kWritten;
  }

  End Amount(const char* key, const char* format, double value) {
    if (!std::isfinite(value)) return End::kNotANumber;
    return Line(key + Fixed(format, value) + "\n");
  }

  End Position(const std::vector<unsigned char>& r) {
    const int32_t quantity = ReadAt<int32_t>(r.data(), doc::kQuantity);
    End end = End::kWritten;
    auto next = [&end](End line) {
      end = line;
      return line == End::kWritten;
    };
    if (!next(Line("Nazwa=" + Text(r, doc::kName, doc::kNameEnd) + "\n")) ||
        !next(Line("Symbol=" + Text(r, doc::kSymbol, doc::kSymbolEnd) + "\n")) ||
        !next(Line("Jm=" + Text(r, doc::kUnit, doc::kUnitEnd) + "\n")) ||
        !next(Amount("Ilosc=", "%.3f", quantity * 0.001)) ||
        !next(Line("PKWIU=" + Text(r, doc::kClassification, doc::kClassificationEnd) + "\n")) ||
        !next(Amount("Rabat=", "%.2f", ReadAt<double>(r.data(), doc::kDiscount) * 0.001))) {
      return end;
    }
    const uint16_t vatCode = ReadAt<uint16_t>(r.data(), doc::kVatCode);
    std::string vat = "23";  // the host's answer for a code it was not given
    auto scripted = s_.vatTexts.find(vatCode);
    if (scripted != s_.vatTexts.end()) vat = scripted->second.value_or("");
    // Cut where "Vat=", the text, its line feed and the terminator fill the block.
    vat = OnItsLine(vat.substr(0, kFormatBlockSize - 6));
    if (!next(Line("Vat=" + vat + "\n"))) return end;

    double net = ReadAt<double>(r.data(), doc::kNetPrice);
    double gross = ReadAt<double>(r.data(), doc::kGrossPrice);
    const double unit = ReadAt<double>(r.data(), doc::kValue) / (quantity * 0.001);
    if (unit < 100.0) {
      if (ReadAt<uint16_t>(r.data(), doc::kArticleKey) != 0) {
        if (s_.k9 == K9Table::kMissing) {
          e_.messages.push_back({"Uwaga", kDiskError, 1});
        } else {
          ++e_.lookups;
          // The k9 record as the host's buffer of the table's record size holds it: a record
          // too short for the two prices has none to read.
          const bool holdsPrices = s_.k9Size >= static_cast<int>(k9_record::kPricesEnd);
          const double k9Net = ReadAt<double>(s_.k9Record.data(), k9_record::kNetPrice);
          if (holdsPrices && static_cast<int16_t>(s_.findResult) != 0 && !(k9Net < 100.0)) {
            net = k9Net;
            gross = ReadAt<double>(s_.k9Record.data(), k9_record::kGrossPrice);
          }
        }
      }
    } else {
      // The host's gross price (23 %), rounded half away from zero: by the host within its
      // 32-bit range, by the plug-in beyond it.
      e_.grossPriceOf.push_back({vatCode, unit});
      net = unit;
      const double computed = unit * 123.0 / 100.0;
      gross = std::round(computed);
      if (computed > -2147483648.5 && computed < 2147483647.5) ++e_.roundings;
    }
    if (!next(Amount("CenaNetto=", "%.2f", net * 0.0001)) ||
        !next(Amount("CenaBrutto=", "%.2f", gross * 0.0001))) {
      return end;
    }
    return Line("Mag=" + std::to_string(ReadAt<int16_t>(r.data(), doc::kWarehouse)) + "\n");
  }

  const Scenario& s_;
  Expected e_;
  int callocs_ = 0;
  int printfs_ = 0;
};

// ---- checks ----------------------------------------------------------------------------------

[[noreturn]] void Fail(const char* what, const std::string& detail = "") {
  std::fprintf(stderr, "export_fuzz: %s\n%s\n", what, detail.c_str());
  std::abort();
}

void Check(bool ok, const char* what, const std::string& detail = "") {
  if (!ok) Fail(what, detail);
}
// The same with a detail that costs something to build, built only for a failure.
template <typename Detail>
void CheckOr(bool ok, const char* what, Detail detail) {
  if (!ok) Fail(what, detail());
}

std::string Shown(const std::string& bytes) {
  std::string out;
  for (unsigned char c : bytes.substr(0, 4000)) {
    if (c >= 0x20 && c < 0x7F) {
      out += static_cast<char>(c);
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, c == '\n' ? "\\n\n" : "<%02X>", c);
      out += hex;
    }
  }
  return out;
}

// -?digits.decimals: never the formatter's words for what is not a number.
bool IsNumber(const std::string& text, int decimals) {
  if (text.empty()) return false;
  size_t i = text[0] == '-' ? 1 : 0;
  const size_t point = text.find('.');
  if (point == std::string::npos || point == i ||
      text.size() - point - 1 != static_cast<size_t>(decimals)) {
    return false;
  }
  for (; i < text.size(); ++i) {
    if (i != point && (text[i] < '0' || text[i] > '9')) return false;
  }
  return true;
}

// The file read line by line, without the oracle: the fixed blocks, then [PozNN] blocks
// numbered from 01 with their ten keys in order, each line ended, no byte below 0x20 but tab in
// a line; only a run that stopped at a line may leave its last block short.
void CheckStructure(const std::string& file, const Expected& e) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < file.size()) {
    const size_t end = file.find('\n', start);
    CheckOr(end != std::string::npos, "the file's last line has no line feed",
            [&] { return Shown(file); });
    lines.push_back(file.substr(start, end - start));
    for (unsigned char c : lines.back()) {
      CheckOr(c >= 0x20 || c == '\t', "a line holds a control byte",
              [&] { return Shown(lines.back()); });
    }
    start = end + 1;
  }
  const char* const kHeader[] = {"[Info]",
                                 "Program=KORVANT QARN_ZAK_FAKT_ZBIORCZA",
                                 "Kodowanie=Windows 1250",
                                 "[Dokument]",
                                 "Rejestr=FakturySpr",
                                 "SymbolKontrahenta=Import",
                                 "TypDok=1"};
  CheckOr(lines.size() >= 11, "the fixed blocks are short", [&] { return Shown(file); });
  for (size_t i = 0; i < 7; ++i) Check(lines[i] == kHeader[i], "a fixed line differs", lines[i]);
  Check(lines[7].rfind("DataSprzed=", 0) == 0 && lines[8].rfind("DataWyst=", 0) == 0 &&
            lines[7].substr(11) == lines[8].substr(9),
        "the two date lines differ", lines[7] + " / " + lines[8]);
  Check(lines[9].empty() && lines[10] == "[ZawartoscDokumentu]", "the content line is wrong");
  const char* const kKeys[] = {"Nazwa=", "Symbol=", "Jm=",        "Ilosc=",      "PKWIU=",
                               "Rabat=", "Vat=",    "CenaNetto=", "CenaBrutto=", "Mag="};
  int position = 0;
  for (size_t at = 11; at < lines.size(); at += 11) {
    char header[16];
    std::snprintf(header, sizeof header, "[Poz%02d]", ++position);
    Check(lines[at] == header, "a block does not start with its number", lines[at]);
    const size_t inBlock = std::min<size_t>(10, lines.size() - at - 1);
    CheckOr(inBlock == 10 || (e.blockCutShort && at + 1 + inBlock == lines.size()),
            "a block is short", [&] { return Shown(file); });
    for (size_t k = 0; k < inBlock; ++k) {
      const std::string& line = lines[at + 1 + k];
      Check(line.rfind(kKeys[k], 0) == 0, "a key is out of place", line);
      const std::string value = line.substr(std::strlen(kKeys[k]));
      if (k == 3) Check(IsNumber(value, 3), "Ilosc is no number with three decimals", line);
      if (k == 5 || k == 7 || k == 8)
        Check(IsNumber(value, 2), "not a number with two decimals", line);
      if (k == 9) {
        char* end = nullptr;
        const long mag = std::strtol(value.c_str(), &end, 10);
        Check(!value.empty() && *end == '\0' && mag >= -32768 && mag <= 32767, "Mag is no int16",
              line);
      }
    }
  }
}

std::vector<int64_t> ReadIndices(const std::vector<sim::Call>& reads, const Scenario& s) {
  std::vector<int64_t> indices;
  for (const sim::Call& read : reads) {
    Check(read.ints.size() == 5 && read.ints[0] == s.readSource &&
              read.ints[2] == static_cast<int64_t>(s.readArg6) && read.ints[3] == 0 &&
              read.ints[4] == static_cast<int64_t>(s.readArg8),
          "HostReadRecord got other arguments");
    indices.push_back(read.ints[1]);
  }
  return indices;
}

std::string Directory() {
  static const std::string directory = [] {
    const std::filesystem::path base =
        std::filesystem::exists("/dev/shm") ? "/dev/shm" : std::filesystem::temp_directory_path();
    const std::filesystem::path path = base / ("qarn_export_fuzz_" + std::to_string(::getpid()));
    std::filesystem::create_directories(path);
    return path.string();
  }();
  return directory;
}

void CheckForwarded(const Scenario& s, int32_t result) {
  sim::HostModel& host = sim::Host();
  const std::vector<sim::Call> handled = host.CallsTo(sim::HostModel::kHandlerOrdinal);
  Check(handled.size() == 1, "a forwarded action did not reach the host's handler once");
  std::vector<int64_t> arguments;
  for (uint64_t argument : s.arguments) arguments.push_back(static_cast<int64_t>(argument));
  Check(handled[0].ints == arguments, "a forwarded action's arguments changed");
  Check(result == s.handlerResult, "a forwarded action's result changed");
  Check(host.CallsTo(kOrdHostFileOpen).empty() && host.CallsTo(kOrdHostCalloc).empty() &&
            host.CallsTo(kOrdHostReadRecord).empty() && host.CallsTo(kOrdHostMessage).empty(),
        "a forwarded action did the export's work");
}

void CheckRun(const Scenario& s, const Expected& e, int32_t result) {
  sim::HostModel& host = sim::Host();
  Check(result == 0, "action 23 answered other than 0");
  Check(host.CallsTo(sim::HostModel::kHandlerOrdinal).empty(),
        "action 23 reached the host's handler");

  std::vector<std::string> errors;
  for (const sim::Call& call : host.CallsTo(kOrdHostErrorMessage))
    errors.push_back(call.texts.at(0));
  Check(errors == e.errors, "HostErrorMessage differs");
  std::vector<Message> messages;
  for (const sim::Call& call : host.CallsTo(kOrdHostMessage)) {
    messages.push_back({call.texts.at(0), call.texts.at(1), call.ints.at(2)});
  }
  CheckOr(messages == e.messages, "HostMessage differs",
          [&] { return messages.empty() ? std::string("none") : Shown(messages.back().text); });

  const bool exists = std::filesystem::exists(host.FilePath(kInvoiceFileName));
  Check(exists == e.fileWritten, "the file is there when it must not be, or missing");
  if (!e.fileWritten) {
    const std::vector<unsigned> ordinals = host.Ordinals();
    const auto open = std::find(ordinals.begin(), ordinals.end(), kOrdHostFileOpen);
    Check(open != ordinals.end() && std::vector<unsigned>(open + 1, ordinals.end()) ==
                                        std::vector<unsigned>{kOrdHostErrorMessage},
          "a failed open did more than tell the user");
    return;
  }
  const std::string file = host.FileBytes(kInvoiceFileName);
  if (file != e.file) {
    size_t at = 0;
    while (at < file.size() && at < e.file.size() && file[at] == e.file[at]) ++at;
    const size_t from = at > 200 ? at - 200 : 0;
    Fail("the file differs from the oracle's", "at byte " + std::to_string(at) + "\n got      " +
                                                   Shown(file.substr(from, 400)) + "\n expected " +
                                                   Shown(e.file.substr(from, 400)));
  }
  if (e.progressOpened) CheckStructure(file, e);

  Check(ReadIndices(host.CallsTo(kOrdHostReadRecord), s) == e.reads, "the records read differ");
  std::vector<std::vector<int64_t>> steps;
  for (const sim::Call& call : host.CallsTo(kOrdHostProgressStep)) steps.push_back(call.ints);
  Check(steps == e.steps, "the progress steps differ");
  Check(host.CallsTo(kOrdHostProgressPoll).size() == e.steps.size(), "a step without its poll");

  // Each opened and closed once, the progress indicator first, and nothing after but a message.
  const std::vector<unsigned> ordinals = host.Ordinals();
  auto count = [&](unsigned ordinal) {
    return std::count(ordinals.begin(), ordinals.end(), ordinal);
  };
  const long progress = e.progressOpened ? 1 : 0;
  Check(count(kOrdHostFileOpen) == 1 && count(kOrdHostFileClose) == 1 &&
            count(kOrdHostProgressOpen) == progress && count(kOrdHostProgressClose) == progress,
        "file or progress indicator not opened and closed exactly once");
  size_t tail = ordinals.size();
  if (tail > 0 &&
      (ordinals[tail - 1] == kOrdHostMessage || ordinals[tail - 1] == kOrdHostErrorMessage)) {
    --tail;
  }
  Check(tail >= 1 && ordinals[tail - 1] == kOrdHostFileClose &&
            (!e.progressOpened || (tail >= 2 && ordinals[tail - 2] == kOrdHostProgressClose)),
        "the run did not end by closing the progress indicator, then the file");

  Check(static_cast<int>(host.CallsTo(kOrdHostRoundToInt).size()) == e.roundings,
        "HostRoundToInt calls differ in number");
  const std::vector<sim::Call> gross = host.CallsTo(kOrdHostGrossPrice);
  Check(gross.size() == e.grossPriceOf.size(), "HostGrossPrice calls differ in number");
  for (size_t i = 0; i < gross.size(); ++i) {
    const double asked = gross[i].doubles.at(0);
    const double wanted = e.grossPriceOf[i].second;
    Check(gross[i].ints == std::vector<int64_t>{2, e.grossPriceOf[i].first, 100} &&
              (asked == wanted || (std::isnan(asked) && std::isnan(wanted))),
          "HostGrossPrice got another net price");
  }
  Check(static_cast<int>(host.CallsTo(kOrdHostFindRecord).size()) == e.lookups,
        "k9 searches differ in number");
  Check(host.ContextWord() == s.contextWord && host.ContextLong() == s.contextLong,
        "the host's search context was not put back");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Input in{data, size};
  const Scenario s = ReadScenario(in);

  sim::HostModel& host = sim::Host();
  host.Reset();
  // No fresh mapping and no 205,825-byte fill per line; kept blocks stay guarded.
  host.RecycleBlocks(true);
  host.SetFileDirectory(Directory());
  std::filesystem::remove(host.FilePath(kInvoiceFileName));
  if (s.k9 == K9Table::kMissing) host.RemoveTable(kTableK9);
  if (s.k9 == K9Table::kOtherSize) host.SetTable(kTableK9, s.k9Size);
  host.SetDocumentRecords(s.records);
  if (s.failingRead) host.FailReadAt(*s.failingRead);
  host.FailCallocAt(s.failingCalloc);
  host.FailFileOpen(s.failOpen);
  host.FailFilePrintfAt(s.failingPrintf);
  host.FailFileClose(s.failClose);
  if (s.today) host.SetTodayText(*s.today);
  for (const auto& [code, text] : s.vatTexts) host.SetVatText(code, text);
  host.SetFindResult(s.findResult, s.k9Record);
  host.SetContext(s.contextWord, s.contextLong);
  host.SetHandlerResult(s.handlerResult);

  // Attach: the hook takes table 112's slot, once.
  HostTable table = host.Table(kTableDocument);
  Check(SetDocumentHook(1) == 0, "the hook was not installed");
  const DocumentActionHandler handler = TableActionHandler(table);
  Check(handler == &DocumentActionHook, "the slot does not hold the hook");
  host.ClearCalls();

  int32_t count = s.count;
  const int32_t source = s.readSource;
  int32_t result;
  if (s.forwarded) {
    const uint64_t* a = s.arguments;
    result = handler(a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7], a[8], a[9], a[10]);
    CheckForwarded(s, result);
  } else {
    result = handler(kActionCollectiveInvoice, 0, reinterpret_cast<uintptr_t>(&count), 0, 0,
                     s.readArg6, reinterpret_cast<uintptr_t>(&source), s.readArg8, 0, 0, 0);
    CheckRun(s, Oracle(s).Run(), result);
  }
  Check(host.OutstandingBlocks() == 0, "a block taken from the host was not returned");

  // Detach: the host's own handler is back in the slot.
  SetDocumentHook(0);
  Check(TableActionHandler(table) == sim::HostModel::DefaultActionHandler(),
        "the host's handler was not put back");
  return 0;
}
