// The simulated host: one model of the host program and its library ZEFIRA, used in two forms.
// Natively it is linked into the unit tests and the Host* entries of host/host_entries.h call
// it directly (sim/native_entries.cpp). On Win32 it lives in hostsim.dll; the ZEFIRA.dll test
// double exports the host's ordinals and forwards every call to it, and the test host program
// scripts and inspects it through the same class.
//
// The model answers as scripted and, when asked, records every call (entry, arguments, texts as
// bytes, the answer) and hands each call to an observer as it happens. Its inner work is split by
// concern: tables and records, files, messages and dialogs, settings, memory blocks, prices and
// dates, code pages, the loader's services and the call log (sim/*.cpp, around host_state.h).
// Test code only: it uses the standard library freely.
#pragma once

#include <cstdarg>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "host/host_entries.h"
#include "host/host_types.h"

#if defined(_WIN32) && defined(HOSTSIM_BUILD)
#define HOSTSIM_API __declspec(dllexport)
#elif defined(_WIN32) && defined(HOSTSIM_DLL)
#define HOSTSIM_API __declspec(dllimport)
#else
#define HOSTSIM_API
#endif

namespace sim {

// What an entry answered.
enum class ResultKind : uint8_t {
  kNone,     // HostFree, the translator: no answer
  kInteger,  // result
  kAddress,  // result, as AddressValue() gives it (0: null)
  kDouble,   // doubleResult
};

// One call of a host entry.
struct Call {
  unsigned ordinal = 0;
  std::vector<int64_t> ints;       // integer and address arguments, in order (doubles excluded);
                                   // addresses as AddressValue() gives them
  std::vector<double> doubles;     // double arguments, in order
  std::vector<std::string> texts;  // text arguments as bytes, in order; for the variadic
                                   // entries the last text is the host-formatted result
  ResultKind resultKind = ResultKind::kNone;
  int64_t result = 0;         // kInteger and kAddress
  double doubleResult = 0.0;  // kDouble
  std::string resultText;     // a text the entry handed back: the one behind HostVatText's
                              // answer, the date HostTodayText wrote; empty otherwise
};

// Called for every host call as it happens, after the entry has answered and before it returns
// to its caller. `call` lives only during the observer's call. The observer runs inside the
// plug-in's call of the host and must not throw. A plain function and a context pointer, so
// that it crosses the hostsim.dll boundary like the rest of this interface.
typedef void (*CallObserver)(const Call& call, void* context);

// How a recorded call keeps an address (and any pointer-sized argument): sign-extended, so -1
// passed in a pointer-sized argument reads -1 on both platforms.
inline int64_t AddressValue(const void* address) {
  return static_cast<int64_t>(reinterpret_cast<intptr_t>(address));
}

// Mazovia <-> Windows-1250 for the 18 Polish letters; every other byte is kept.
HOSTSIM_API std::string MazoviaToWindows1250(const std::string& mazovia);
HOSTSIM_API std::string Windows1250ToMazovia(const std::string& windows1250);
// Mazovia or Windows-1250 text to UTF-8 for showing it: ASCII and the 18 Polish letters convert;
// any other byte from 0x80 up shows as its hex value in angle brackets ("\xC4" -> "⟨C4⟩").
HOSTSIM_API std::string MazoviaToUtf8(const std::string& mazovia);
HOSTSIM_API std::string Windows1250ToUtf8(const std::string& windows1250);
// UTF-8 text to Mazovia for a host record, strictly: false (and the first character that has no
// Mazovia form, or the bytes that are not UTF-8, in `offending`) unless every character is ASCII
// or one of the 18 Polish letters.
HOSTSIM_API bool Utf8ToMazoviaChecked(const std::string& utf8, std::string* mazovia,
                                      std::string* offending);
// UTF-8 Polish text to Mazovia (test helper: expected texts are written in UTF-8). ASCII and the
// 18 Polish letters convert; bytes that are not well-formed UTF-8 (text already in a single-byte
// code page) are kept; any other character aborts the run with a message.
HOSTSIM_API std::string Utf8ToMazovia(const std::string& utf8);
HOSTSIM_API std::string Utf8ToWindows1250(const std::string& utf8);

class HOSTSIM_API HostModel {
 public:
  HostModel();
  ~HostModel();
  HostModel(const HostModel&) = delete;
  HostModel& operator=(const HostModel&) = delete;

  // Back to the defaults below; forgets calls, tables, settings and failures.
  // Defaults: tables 59, 112 and 49 exist with sizes 2418, 1890 and 1024 and a handler slot
  // holding DefaultActionHandler(); no document records; HostFindRecord answers 0; VAT texts
  // empty map (HostVatText answers "23" for any code); today "2026-12-11"; dialog leaves the
  // value unchanged; no failures; files are written under the current directory with this
  // platform's text mode; calls are recorded; no observer.
  void Reset();

  // ---- scripting -------------------------------------------------------------------------
  // Tables: an object of at least 112 bytes with the record size at byte 6, a record buffer
  // (owned by the model) at byte 8 and the handler slot at byte 104. The buffer holds exactly
  // the record size, so a read past a record is caught: natively by AddressSanitizer, on Win32
  // by an inaccessible page right after it; a size of 0 or below has no buffer (null).
  // A table number keeps one object address for the life of the process (across Reset and
  // RemoveTable), so a handler slot the plug-in still holds never dangles. SetTable on an
  // existing table changes its size only; a new or re-added table gets DefaultActionHandler().
  void SetTable(int number, int16_t recordSize);
  // A record buffer of `bytes` instead, for a test that needs room beyond the record.
  void SetRecordBufferSize(int number, size_t bytes);
  void RemoveTable(int number);  // HostTableByNumber answers null for it
  HostTable Table(int number);   // the object, or null
  unsigned char* RecordBuffer(int number);

  // Document records: HostReadRecord(source, index, ...) copies records[index] (cut or padded
  // with zeros to the buffer's size) into table 112's record buffer and answers 1; an index out of
  // range copies nothing and answers 1; a scripted failing index copies the record and
  // answers a value whose low 16 bits are 0 (0x10000).
  void SetDocumentRecords(std::vector<std::vector<unsigned char>> records);
  // The document holds `count` records, record i being the scripted record i mod n, so that a
  // long document costs no memory of its own (without scripted records every read is out of
  // range). SetDocumentRecords sets the count back to the number of records it was given.
  void SetDocumentRecordCount(int32_t count);
  void FailReadAt(int index);

  // k9 search: HostFindRecord answers `result`; when `record` is given it is copied into
  // table 49's record buffer first. Also records the context values seen during the search.
  void SetFindResult(int result, std::optional<std::vector<unsigned char>> record = {});
  // A warehouse price record the search finds by the context values: the 16-bit value holds
  // the warehouse, the 32-bit value the article key's low 16 bits widened with their sign. A
  // search that matches one copies it into table 49's record buffer and answers 1; any other
  // search answers as SetFindResult scripted.
  void AddWarehouseRecord(int16_t warehouse, uint16_t article, std::vector<unsigned char> record);
  int16_t ContextWord() const;  // the host's current 16-bit and 32-bit context values
  int32_t ContextLong() const;
  void SetContext(int16_t word, int32_t longValue);
  int16_t ContextWordAtSearch() const;  // as the last HostFindRecord saw them
  int32_t ContextLongAtSearch() const;

  // VAT texts by code; a code mapped to nullopt makes HostVatText answer null.
  void SetVatText(uint16_t code, std::optional<std::string> mazoviaText);

  // Settings store: section/key -> the text the host keeps ("%d" formatted). HostProfile mode 1
  // scans the stored text with the format into the destination and answers 0 (1 when absent or
  // unreadable, writing nothing); mode 2 stores the value formatted with the format, answers 0.
  void SetSetting(const std::string& section, const std::string& key, const std::string& value);
  void EraseSetting(const std::string& section, const std::string& key);
  std::optional<std::string> Setting(const std::string& section, const std::string& key) const;
  // What a settings read answers, whatever it found (the value, if stored, is still read into
  // the destination); nullopt: 0 when the value was read, 1 otherwise.
  void SetProfileReadAnswer(std::optional<int> answer);

  // Dialog 1194 writes this 16-bit value through its value address when set.
  void SetDialogResult(std::optional<int16_t> value);

  // HostCalloc answers null on its nth call (1-based, counted from the last Reset); 0 = never.
  // HostFree of a block the model did not hand out (null included) aborts the process with a
  // message: a fault of the caller, never a quiet no-op.
  void FailCallocAt(int nth);
  int OutstandingBlocks() const;  // blocks taken with HostCalloc and not yet freed
  // Freed blocks are kept (a few, under AddressSanitizer poisoned, so that a use after HostFree
  // is still caught) and handed out again for the same size without their zero fill (off after
  // Reset). For long and fuzzed runs: a line then costs no fresh mapping and no fill of
  // fprintfWin's 205,825 bytes. The plug-in terminates every text it writes into a block, so
  // what a recycled block still holds must never reach the file.
  void RecycleBlocks(bool on);

  void FailFileOpen(bool fail);
  // HostFilePrintf's nth call (1-based, counted from the last Reset; 0 = never) writes nothing
  // and answers -1, as the C library's fprintf does on a full disk. Unscripted, HostFilePrintf
  // and HostFileClose answer as fprintf and fclose do: a write or flush the system refuses
  // gives -1 (EOF).
  void FailFilePrintfAt(int nth);
  // HostFileClose closes the file and answers EOF, as fclose does when its last flush failed.
  void FailFileClose(bool fail);
  // Today's date text: up to 12 bytes copied verbatim (no terminator added when 12 are given).
  void SetTodayText(const std::string& bytes);
  // Directory where HostFileOpen creates files ("" = current directory).
  void SetFileDirectory(const std::string& directory);
  // Where the host keeps the file `name`: the file directory joined with the name.
  std::string FilePath(const std::string& name) const;
  // Files go straight to disk as they are written: the model keeps no file contents in memory.
  // The bytes of a file written through HostFileOpen/HostFilePrintf/HostFileClose, read back.
  std::string FileBytes(const std::string& name) const;
  // The same file read back in text mode, as a text reader of the host's platform sees it: the
  // CRLF that "wt" stores reads as a line feed (natively only with text-mode CRLF on).
  std::string FileText(const std::string& name) const;
  // Natively, whether a file opened in text mode ("wt") stores each line feed as CRLF, as the
  // host's own platform does (off after Reset: native tests read the line feeds as written). On
  // Win32 the C runtime always does it, whatever this says.
  void SetTextModeCrLf(bool on);

  // HostGrossPrice answers net * (100 + rate) / 100 with the rate scripted per VAT code
  // (default 23); HostRoundToInt rounds half away from zero.
  void SetVatRate(int vatCode, double ratePercent);

  // The delay-load hook (30007) answers `answer` to `notification` for the service `service`
  // ("" = any service; a named answer wins over the general one). Unscripted: 0. Each call is
  // recorded with ordinal 30007, ints {notification, service ordinal or 0}, texts {library
  // name, service name or "#ordinal"}.
  void SetDelayLoadAnswer(unsigned notification, uintptr_t answer, const std::string& service = "");

  // ---- recording -------------------------------------------------------------------------
  // Whether calls go into the log below (on after Reset). Off, the log stops growing and keeps
  // what it holds: a long run then costs no memory per call.
  void RecordCalls(bool on);
  bool RecordingCalls() const;
  // The observer that sees every call as it happens, with or without the log; null for none.
  // None after Reset. Calls are built only while the log or an observer wants them.
  void SetCallObserver(CallObserver observer, void* context);
  const std::vector<Call>& Calls() const;
  std::vector<Call> CallsTo(unsigned ordinal) const;
  std::vector<unsigned> Ordinals() const;  // the ordinals of all calls, in order
  void ClearCalls();

  // ---- the entries (called by the native entry functions and by the ZEFIRA double) ---------
  // One method for every entry of the list bound through a slot, named and typed as the entry;
  // a variadic entry's further values come as a va_list.
#define HOST_ENTRY(ordinal, name, kind, convention, bytes, stub, result, parameters, arguments) \
  HOSTSIM_ENTRY_##kind(name, result, parameters)
#define HOST_ENTRY_VARIADIC(ordinal, name, kind, convention, bytes, stub, result, parameters, \
                            arguments, last)                                                  \
  HOSTSIM_ENTRY_##kind(name, result, (HOST_ENTRY_UNPARENTHESIZED parameters, va_list values))
#define HOSTSIM_ENTRY_SLOT(name, result, parameters) result name parameters;
#define HOSTSIM_ENTRY_STATIC_IMPORT(name, result, parameters)
#define HOSTSIM_ENTRY_LOOKED_UP(name, result, parameters)
#include "host/host_entry_list.h"
#undef HOSTSIM_ENTRY_SLOT
#undef HOSTSIM_ENTRY_STATIC_IMPORT
#undef HOSTSIM_ENTRY_LOOKED_UP
  // The ZEFIRA double calls these with what it read from the platform's arguments: the
  // translator (30005) and the delay-load hook (30007).
  void HostSeTranslator(unsigned code, void* exceptionPointers);
  uintptr_t HostDelayLoadHook(unsigned notification, const char* library, const char* serviceName,
                              unsigned serviceOrdinal);

  // The handler the model puts in every table's slot: records a call with ordinal
  // kHandlerOrdinal and its eleven arguments, and answers HandlerResult().
  static constexpr unsigned kHandlerOrdinal = 1;
  // It reports to Host(), the process-wide model.
  static DocumentActionHandler DefaultActionHandler();
  void SetHandlerResult(int32_t result);
  int32_t RecordHandlerCall(const std::vector<uintptr_t>& arguments);  // the handler's work

 private:
  struct State;  // the model's inner state, one part per concern: sim/host_state.h
  State* state_;
};

// The process-wide model.
HOSTSIM_API HostModel& Host();

}  // namespace sim
