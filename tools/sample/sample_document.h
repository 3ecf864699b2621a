// A collective document for the simulated host, read from a readable text file: one [Pozycja]
// block per document record, [Magazyn] blocks for the k9 warehouse price table, [Vat] blocks of
// rate texts, and an optional [Host] block that sets up the host around the document (record
// sizes, the "Pytaj" setting, missing host entries, the answers of the missing-entry dialog, a
// failing read, a failing memory block, a failing write or close of the invoice file). Texts are
// UTF-8 in the file and Mazovia in the host's records; escapes (\r, \n, \t, \\, \xNN) put bytes
// that UTF-8 text cannot give. The file's own comment (samples/dokument_zbiorczy.txt) describes
// every key.
//
// Test and tool code: it builds host records with the plug-in's own byte layout.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace sample {

struct WarehousePrice {
  int16_t warehouse = 0;
  uint16_t article = 0;
  std::vector<unsigned char> record;  // a 1024-byte k9 record
};

struct VatRate {
  uint16_t code = 0;
  std::string mazoviaText;
  double percent = 0;
};

// The buttons of the platform's missing-entry message box, as a scenario answers them.
enum class DialogAnswer { kAbort, kRetry, kIgnore };

// The host around the document. Every field may also be set on qarn-host's command line.
struct HostSettings {
  // Table number -> the record size the host's table object holds, or nullopt for a table the
  // host lacks. A table not listed has the size the plug-in expects.
  std::map<int, std::optional<int16_t>> tableSizes;
  std::optional<int32_t> pytaj;           // the "Pytaj" setting; nullopt: absent
  std::vector<unsigned> missingOrdinals;  // host entries ZEFIRA lacks
  std::vector<DialogAnswer> answers;      // answers of the missing-entry dialog, in order
  std::optional<int32_t> failingRead;     // the record index whose HostReadRecord fails
  std::optional<int32_t> failingCalloc;   // the HostCalloc call (1-based) that answers null
  std::optional<int32_t> failingWrite;    // the HostFilePrintf call (1-based) that writes nothing
                                          // and answers -1
  bool failingClose = false;              // HostFileClose answers -1
  // Where the document set the two settings that only the DLL's own loading can honour
  // ("file:line"), empty when it did not.
  std::string missingOrdinalsAt;
  std::string answersAt;
};

struct Document {
  std::vector<std::vector<unsigned char>> records;  // 1890-byte document records
  std::vector<WarehousePrice> warehouse;
  std::vector<VatRate> vat;
  std::string today = "2026-12-11";
  HostSettings host;
};

// Parses the text; on a malformed line returns false with one line in `error`:
// "<sourceName>:<line>: <what was expected>".
bool ParseDocument(const std::string& text, Document* document, std::string* error,
                   const std::string& sourceName = "document");
bool LoadDocument(const std::string& path, Document* document, std::string* error);

// Scripts the process-wide simulated host with the document: the records, the k9 prices by
// (warehouse, article), the VAT texts and rates, today's date, and the [Host] block's table
// sizes, "Pytaj" setting, failing read, failing memory block and failing write and close.
// Missing entries and dialog answers belong to whoever loads the plug-in.
void ScriptHost(const Document& document);

// Whether the plug-in exports a record: it has a name and a non-zero quantity.
bool IsPosition(const std::vector<unsigned char>& record);

// ---- values shared with the command line -----------------------------------------------------
// Each parses one value and, when it is malformed, says what was expected ("a whole number from
// 0 to 65535") in `expected`.
bool ParseWholeNumber(const std::string& text, int64_t min, int64_t max, int64_t* value,
                      std::string* expected);
// A record size, or "brak" for a missing table.
bool ParseTableSize(const std::string& text, std::optional<int16_t>* size, std::string* expected);
// Ordinals (1 to 65535) separated by spaces or commas.
bool ParseOrdinalList(const std::string& text, std::vector<unsigned>* ordinals,
                      std::string* expected);
// Abort, Retry or Ignore (any case), separated by spaces or commas.
bool ParseAnswerList(const std::string& text, std::vector<DialogAnswer>* answers,
                     std::string* expected);
const char* AnswerName(DialogAnswer answer);
// The table number of a [Host] key / --sizes name: d_dek, Qarn_wyc or k9; 0 for none.
int TableNumberOfName(const std::string& name);

// "expected <what> after <key>, found \"<text>\"": the one line of a malformed value.
std::string ExpectedAfter(const std::string& what, const std::string& key,
                          const std::string& found);

}  // namespace sample
