// The collective sales invoice: every document record with a name and a quantity becomes one
// [PozNN] block of "qarn_zak_fakt_zbiorcza.txt", an INI-like import file in Windows-1250.
#include "export/invoice_writer.h"

#include <cmath>
#include <cstring>

#include "export/fprintf_win.h"
#include "export/line_text.h"
#include "export/price_lookup.h"
#include "format/format.h"
#include "host/host_entries.h"
#include "host/host_types.h"

namespace {

namespace doc = document_record;

constexpr char kOpenMode[] = "wt";
constexpr int kOpenA = 64, kOpenB = 0, kOpenC = -1;
constexpr int kProgressDialog = 812;
constexpr int32_t kProgressEvery = 10;

// Scales of the record's numbers: thousandths (quantity, discount), ten-thousandths (prices).
constexpr double kThousandths = 0.001;
constexpr double kTenThousandths = 0.0001;
// One hundredth of the currency unit, in ten-thousandths: below it a position's own value is
// no usable price.
constexpr double kPriceThreshold = 100.0;

// HostGrossPrice(kind, VAT code, net, scale) and HostVatText(0, 0, &code, selector).
constexpr int kGrossPriceKind = 2;
constexpr int kGrossPriceScale = 100;
constexpr int kVatTextSelector = 'S';

// The host's VAT text is the one text without a span of its own in the record: it is cut where
// its line, with the line feed and the terminator, still fills fprintfWin's block at most, so
// that the line always keeps its end and the next key starts a line of its own.
constexpr char kVatLine[] = "Vat=%.*s\n";
constexpr int kVatTextBound = static_cast<int>(kFormatBlockSize - sizeof "Vat=\n");

// _ZewMagazynWprowadz's pass-through arguments of HostFindRecord.
constexpr int32_t kFindA = -1, kFindB = 0;

constexpr size_t kDateSize = 12;  // the host's date text with its terminator

// Pure ASCII, so the host formats them directly.
constexpr char kInfoBlock[] =
    "[Info]\nProgram=KORVANT QARN_ZAK_FAKT_ZBIORCZA\nKodowanie=Windows 1250\n";
constexpr char kDocumentBlock[] =
    "[Dokument]\nRejestr=FakturySpr\nSymbolKontrahenta=Import\nTypDok=1\nDataSprzed=%s\n"
    "DataWyst=%s\n\n[ZawartoscDokumentu]\n";
constexpr char kPositionHeader[] = "[Poz%02d]\n";

constexpr char kTitle[] = "Uwaga";
// "Nie udało się zapisać faktury do pliku": a file that could not be opened, or not written
// in full.
constexpr char kNotSavedText[] = "Nie uda\x92o si\x91 zapisa\x8D faktury do pliku";
// "Zapisano fakturę do pliku qarn_zak_fakt_zbiorcza.txt"
constexpr char kSavedText[] = "Zapisano faktur\x91 do pliku qarn_zak_fakt_zbiorcza.txt";
constexpr int kSavedFlags = 0x5001;
// "Błąd od_fseek we wtyczce Qarn_wyc_fakt_zbiorcza!\nOperacja niekompletna"
constexpr char kReadFailedText[] =
    "B\x92\x86"
    "d od_fseek we wtyczce Qarn_wyc_fakt_zbiorcza!\nOperacja niekompletna";
// "Błędna wartość liczbowa w pozycji %d!\nOperacja niekompletna"
constexpr char kNotANumberFormat[] =
    "B\x92\x91"
    "dna warto\x9E\x8D liczbowa w pozycji %d!\nOperacja niekompletna";
constexpr int kIncompleteFlags = 1;

// A record text field copied into a buffer of its span plus a terminator: a text that fills
// its span without a NUL is cut at the span's end instead of running into the next field. On
// the way it is kept to its line (line_text.h).
template <size_t Begin, size_t End>
struct FieldText {
  static_assert(End > Begin, "a text field spans at least one byte");
  char text[End - Begin + 1];

  explicit FieldText(const unsigned char* record) { CopyToLine(text, record + Begin, End - Begin); }
};

// The host's rounding (HostRoundToInt) answers a 32-bit integer: it decides for every value
// whose rounded result fits one, half away from zero.
bool RoundsWithin32Bits(double value) {
  return value > static_cast<double>(INT32_MIN) - 0.5 &&
         value < static_cast<double>(INT32_MAX) + 0.5;
}

// The price rule: inlined into the writer, and behind ResolvePrices for the benchmarks.
UnitPrices PricesOf(const unsigned char* record, unsigned char* k9Record, int16_t k9RecordSize) {
  const int32_t quantity = ReadAt<int32_t>(record, doc::kQuantity);
  const double unitValue =
      ReadAt<double>(record, doc::kValue) / (static_cast<double>(quantity) * kThousandths);

  if (unitValue < kPriceThreshold) {
    const UnitPrices own = {ReadAt<double>(record, doc::kNetPrice),
                            ReadAt<double>(record, doc::kGrossPrice)};
    const uint16_t articleKey = ReadAt<uint16_t>(record, doc::kArticleKey);
    if (articleKey == 0) return own;
    const uint16_t warehouse = ReadAt<uint16_t>(record, doc::kWarehouse);
    if (_ZewMagazynWprowadz(kFindA, warehouse, articleKey, k9Record, kFindB) == 0) return own;
    // Without a k9 table, or with records too short to hold the two prices, there is no k9
    // price to read, whatever the lookup answered.
    if (k9Record == nullptr || k9RecordSize < static_cast<int32_t>(k9_record::kPricesEnd)) {
      return own;
    }
    const double k9Net = ReadAt<double>(k9Record, k9_record::kNetPrice);
    if (k9Net < kPriceThreshold) return own;  // a NaN net price is used, and stops the run
    return {k9Net, ReadAt<double>(k9Record, k9_record::kGrossPrice)};
  }

  // Unit value of 100 or more, or not a number: the value is the net price, and the host
  // computes the gross price from it. A gross price beyond the host's 32-bit rounding would
  // come back wrapped, so the plug-in rounds that one itself, as the host does the rest.
  const int vatCode = ReadAt<uint16_t>(record, doc::kVatCode);
  const double gross = HostGrossPrice(kGrossPriceKind, vatCode, unitValue, kGrossPriceScale);
  return {unitValue, RoundsWithin32Bits(gross) ? static_cast<double>(HostRoundToInt(gross))
                                               : std::round(gross)};
}

// Why a position's block stopped short (the first three as fprintfWin tells them); kWhole when
// all eleven lines were written.
enum class PositionEnd : int {
  kWhole = static_cast<int>(LineOutcome::kWritten),
  kNoMemory = static_cast<int>(LineOutcome::kNoMemory),
  kWriteFailed = static_cast<int>(LineOutcome::kWriteFailed),
  kNotANumber,
};

// The lines of one position, each checked as it is written: the first line that cannot be
// written, or whose number is not a finite one, answers false and leaves its reason in End().
// Callers chain them with &&, so no line follows a false one.
class PositionLines {
 public:
  explicit PositionLines(HostFile file) : file_(file) {}

  PositionEnd End() const { return end_; }

  bool Header(int32_t position) {
    return Took(HostFilePrintf(file_, kPositionHeader, position) >= 0 ? LineOutcome::kWritten
                                                                      : LineOutcome::kWriteFailed);
  }
  bool Text(const char* format, const char* text) { return Took(fprintfWin(file_, format, text)); }
  // The host's VAT text has no span of its own to be copied into and kept to its line there:
  // it is kept to its line in the formatted line instead.
  bool HostText(const char* format, int bound, const char* text) {
    return Took(fprintfWinLine(file_, format, bound, text));
  }
  bool Amount(const char* format, double value) {
    if (!std::isfinite(value)) {
      end_ = PositionEnd::kNotANumber;
      return false;
    }
    return Took(fprintfWin(file_, format, value));
  }
  bool Whole(const char* format, int value) { return Took(fprintfWin(file_, format, value)); }

 private:
  bool Took(LineOutcome outcome) {
    end_ = static_cast<PositionEnd>(outcome);
    return outcome == LineOutcome::kWritten;
  }

  HostFile file_;
  PositionEnd end_ = PositionEnd::kWhole;
};

// One [PozNN] block of eleven lines for the record in `record`. Anything but kWhole ends the
// run at that line, since an invoice with a position short of a line would be imported as if
// it were whole.
PositionEnd WritePosition(HostFile file, int32_t position, const unsigned char* record,
                          unsigned char* k9Record, int16_t k9RecordSize) {
  PositionLines lines(file);
  if (!lines.Header(position)) return lines.End();

  const FieldText<doc::kName, doc::kNameEnd> name(record);
  const FieldText<doc::kSymbol, doc::kSymbolEnd> symbol(record);
  const FieldText<doc::kUnit, doc::kUnitEnd> unit(record);
  const FieldText<doc::kClassification, doc::kClassificationEnd> classification(record);

  lines.Text("Nazwa=%s\n", name.text) && lines.Text("Symbol=%s\n", symbol.text) &&
      lines.Text("Jm=%s\n", unit.text) &&
      lines.Amount("Ilosc=%.3f\n",
                   static_cast<double>(ReadAt<int32_t>(record, doc::kQuantity)) * kThousandths) &&
      lines.Text("PKWIU=%s\n", classification.text) &&
      lines.Amount("Rabat=%.2f\n", ReadAt<double>(record, doc::kDiscount) * kThousandths);
  if (lines.End() != PositionEnd::kWhole) return lines.End();

  // The host reads the code through its place in the record.
  const char* vatText = HostVatText(0, 0, reinterpret_cast<const uint16_t*>(record + doc::kVatCode),
                                    kVatTextSelector);
  if (!lines.HostText(kVatLine, kVatTextBound, vatText != nullptr ? vatText : "")) {
    return lines.End();
  }

  const UnitPrices prices = PricesOf(record, k9Record, k9RecordSize);
  lines.Amount("CenaNetto=%.2f\n", prices.net * kTenThousandths) &&
      lines.Amount("CenaBrutto=%.2f\n", prices.gross * kTenThousandths) &&
      lines.Whole("Mag=%d\n", static_cast<int>(ReadAt<int16_t>(record, doc::kWarehouse)));
  return lines.End();
}

bool IsExported(const unsigned char* record) {
  return record[doc::kName] != 0 && ReadAt<int32_t>(record, doc::kQuantity) != 0;
}

void CloseRun(HostFile file) {
  HostProgressClose();
  HostFileClose(file);
}

void EndRun(HostFile file, const char* text, int flags) {
  CloseRun(file);
  HostMessage(kTitle, text, flags);
}

// A fixed block of the file's start, or the end of a run that could not write it: the file is
// closed and the user told that the invoice was not saved.
bool WriteFixedBlock(HostFile file, int written) {
  if (written >= 0) return true;
  HostFileClose(file);
  HostErrorMessage(kNotSavedText);
  return false;
}

// The end of a run whose position `position` stopped short (PositionEnd).
void EndPositionShort(HostFile file, PositionEnd end, int32_t position) {
  CloseRun(file);
  switch (end) {
    case PositionEnd::kNoMemory:
      break;  // fprintfWin has shown why
    case PositionEnd::kWriteFailed:
      HostErrorMessage(kNotSavedText);
      break;
    case PositionEnd::kNotANumber: {
      char text[sizeof kNotANumberFormat + 16];
      FormatTextF(text, sizeof text, kNotANumberFormat, static_cast<int>(position));
      HostMessage(kTitle, text, kIncompleteFlags);
      break;
    }
    case PositionEnd::kWhole:
      break;
  }
}

}  // namespace

UnitPrices ResolvePrices(const unsigned char* record, unsigned char* k9Record,
                         int16_t k9RecordSize) {
  return PricesOf(record, k9Record, k9RecordSize);
}

void WriteCollectiveInvoice(const int32_t* count, uintptr_t readArg6, const int32_t* readSource,
                            uintptr_t readArg8, unsigned char* documentRecord,
                            unsigned char* k9Record, int16_t k9RecordSize) {
  HostFile file = HostFileOpen(kInvoiceFileName, kOpenMode, kOpenA, kOpenB, kOpenC);
  if (file == nullptr) {
    HostErrorMessage(kNotSavedText);
    return;
  }
  if (!WriteFixedBlock(file, HostFilePrintf(file, kInfoBlock))) return;

  char date[kDateSize] = {};
  HostTodayText(date);
  date[kDateSize - 1] = '\0';  // a text that fills all 12 bytes is cut at 11 characters
  KeepToLine(date, std::strlen(date), sizeof date);

  int32_t position = 1;
  if (!WriteFixedBlock(file, HostFilePrintf(file, kDocumentBlock, date, date))) return;
  HostProgressOpen(kProgressDialog);

  for (int32_t i = 0; i < *count; ++i) {
    if (i % kProgressEvery == 0) {
      HostProgressStep(i, *count);
      HostProgressPoll();
    }
    const int16_t readStatus =
        static_cast<int16_t>(HostReadRecord(*readSource, i, readArg6, 0, readArg8));
    // A skipped record's read status goes unlooked at.
    if (!IsExported(documentRecord)) continue;

    const PositionEnd end = WritePosition(file, position, documentRecord, k9Record, k9RecordSize);
    if (end != PositionEnd::kWhole) {
      EndPositionShort(file, end, position);
      return;
    }
    ++position;
    // Looked at only now: the block of a failed read is already in the file.
    if (readStatus == 0) {
      EndRun(file, kReadFailedText, kIncompleteFlags);
      return;
    }
  }
  HostProgressClose();
  // fclose's convention: below zero when the last of the file could not be written.
  if (HostFileClose(file) < 0) {
    HostErrorMessage(kNotSavedText);
    return;
  }
  HostMessage(kTitle, kSavedText, kSavedFlags);
}
