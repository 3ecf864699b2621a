// The simulated host's inner state, shared by the files of sim/ that answer its entries: one part
// per concern, each reset by the file that owns it. Not part of the model's interface.
#pragma once

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "sim/host_model.h"

namespace sim {
namespace detail {

// Stops the run with a message: a fault of the caller or of a test, never a quiet no-op.
[[noreturn]] void Fail(const std::string& message);
std::string TextOrEmpty(const char* text);
// The C library's formatting of `format` with `values` (which stay usable by the caller).
std::string FormatV(const char* format, va_list values);
// A pointer-sized argument as a recorded integer: sign-extended, like AddressValue().
inline int64_t WordValue(uintptr_t value) {
  return static_cast<int64_t>(static_cast<intptr_t>(value));
}

// ---- the call log (call_log.cpp) ---------------------------------------------------------
struct CallLog {
  std::vector<Call> calls;
  bool recording = true;
  CallObserver observer = nullptr;
  void* observerContext = nullptr;

  // Whether anyone wants calls built at all.
  bool Watched() const { return recording || observer != nullptr; }
  // Into the log when recording, then to the observer.
  void Deliver(Call&& call);
  void Reset();
};

// One call being answered. Its arguments are collected only while the log or an observer wants
// calls, so an unwatched long run builds nothing; the call is delivered when the entry answers.
class CallInProgress {
 public:
  CallInProgress(CallLog& log, unsigned ordinal);
  CallInProgress(const CallInProgress&) = delete;
  CallInProgress& operator=(const CallInProgress&) = delete;

  bool Watched() const { return watched_; }
  CallInProgress& Int(int64_t value);
  CallInProgress& Address(const void* address);
  CallInProgress& Double(double value);
  // A text argument: its address among the ints, its bytes among the texts ("" for null).
  CallInProgress& TextArgument(const char* text);
  // A text without an address of its own (a formatted result, a name the host composed).
  CallInProgress& Text(const std::string& text);
  CallInProgress& ResultText(const std::string& text);

  // Each delivers the call with the entry's answer and hands the answer back.
  int Answer(int result);
  double AnswerDouble(double result);
  template <typename T>
  T* AnswerAddress(T* address) {
    if (watched_) {
      call_.resultKind = ResultKind::kAddress;
      call_.result = AddressValue(address);
      log_.Deliver(std::move(call_));
    }
    return address;
  }
  void AnswerNothing();

 private:
  CallLog& log_;
  bool watched_;
  Call call_;
};

// ---- tables and records (tables_and_records.cpp) ------------------------------------------
inline constexpr size_t kTableObjectSize = 256;

// A table's record buffer: exactly as many bytes as asked for, so that a read past a record is
// caught where it happens, natively by AddressSanitizer and on Win32 by an inaccessible page
// right after the last byte. No bytes: no buffer (null).
class RecordBuffer {
 public:
  RecordBuffer() = default;
  ~RecordBuffer();
  RecordBuffer(const RecordBuffer&) = delete;
  RecordBuffer& operator=(const RecordBuffer&) = delete;

  // `bytes` zero bytes; the address changes only when the size does.
  void Resize(size_t bytes);
  void Clear();  // every byte zero
  unsigned char* data() const { return data_; }
  size_t size() const { return size_; }
  unsigned char* begin() const { return data_; }
  unsigned char* end() const { return data_ + size_; }

 private:
  void Release();

  unsigned char* data_ = nullptr;
  size_t size_ = 0;
  void* mapping_ = nullptr;  // what was allocated; data_ lies at its end
};

// One host table: the object the plug-in reads by byte position and the record buffer it
// points to. The object is allocated once per table number and never moved.
struct TableState {
  unsigned char object[kTableObjectSize] = {};
  RecordBuffer buffer;
  bool present = false;
};

struct Tables {
  std::map<int, std::unique_ptr<TableState>> tables;  // never erased: addresses stay valid
  int32_t handlerResult = 0;

  std::vector<std::vector<unsigned char>> documentRecords;
  int32_t documentRecordCount = 0;
  std::set<int> failingReads;

  int findResult = 0;
  std::optional<std::vector<unsigned char>> findRecord;
  std::map<std::pair<int16_t, int32_t>, std::vector<unsigned char>> warehouseRecords;
  int16_t contextWord = 0;
  int32_t contextLong = 0;
  int16_t contextWordAtSearch = 0;
  int32_t contextLongAtSearch = 0;

  TableState& Slot(int number);
  TableState* Present(int number);
  // Empties every table (objects keep their addresses) and forgets records and searches; the
  // model then sets up the three default tables.
  void Reset();
};

// ---- memory blocks (memory_blocks.cpp) ----------------------------------------------------
struct MemoryBlocks {
  int callocCalls = 0;
  int failCallocAt = 0;
  std::map<void*, size_t> blocks;  // the blocks out, with their sizes in bytes
  bool recycle = false;            // RecycleBlocks
  // Blocks given back and kept for the next request of the same size, oldest first
  // (memory_blocks.cpp says where and why).
  std::vector<std::pair<size_t, void*>> spare;

  void Reset();  // frees every block still out, and the spares
};

// ---- files (files.cpp) ----------------------------------------------------------------------
struct Files {
  bool failFileOpen = false;
  int printfCalls = 0;     // HostFilePrintf calls since the last Reset
  int failPrintfAt = 0;    // the call (1-based) that writes nothing and answers -1; 0: none
  bool failClose = false;  // HostFileClose answers EOF (the stream is still closed)
  bool textModeCrLf = false;
  std::string directory;
  std::map<FILE*, bool> open;  // stream -> opened in text mode

  std::string PathOf(const std::string& name) const;
  FILE* Known(HostFile file, const char* entry) const;
  static std::string Read(const std::string& path, const char* mode);
  void Reset();  // closes every file still open
};

// ---- settings (settings.cpp) --------------------------------------------------------------
struct Settings {
  std::map<std::pair<std::string, std::string>, std::string> values;
  std::optional<int> readAnswer;
  void Reset();
};

// ---- messages and dialogs (messages_and_dialogs.cpp) ----------------------------------------
struct Dialogs {
  std::optional<int16_t> dialogResult;
  void Reset();
};

// ---- prices and dates (prices_and_dates.cpp) ----------------------------------------------
struct PricesAndDates {
  std::map<uint16_t, std::optional<std::string>> vatTexts;
  std::map<int, double> vatRates;
  std::string today;
  void Reset();
};

// ---- the loader's services (loader_services.cpp) ------------------------------------------
struct LoaderServices {
  std::map<std::pair<unsigned, std::string>, uintptr_t> delayLoadAnswers;
  void Reset();
};

}  // namespace detail

struct HostModel::State {
  detail::CallLog log;
  detail::Tables tables;
  detail::MemoryBlocks memory;
  detail::Files files;
  detail::Settings settings;
  detail::Dialogs dialogs;
  detail::PricesAndDates prices;
  detail::LoaderServices loader;
};

}  // namespace sim
