// Host tables and their records: the table objects the plug-in reads by byte position, the
// document records HostReadRecord places in table 112's buffer, the k9 search with its context
// values, and the default document-action handler in every table's slot.
#include <algorithm>
#include <cstring>

#if defined(_WIN32)
#include <windows.h>
#endif

#include "host/host_types.h"
#include "sim/host_model.h"
#include "sim/host_state.h"

namespace sim {
namespace detail {

#if defined(_WIN32)
namespace {
// The page size sets both the rounding of a record buffer and the size of its guard page.
size_t PageSize() {
  SYSTEM_INFO info;
  GetSystemInfo(&info);
  return info.dwPageSize;
}
}  // namespace
#endif

RecordBuffer::~RecordBuffer() { Release(); }

// On Win32, the reservation is freed from mapping_ and not from data_, which lies inside it.
// Resetting the fields leaves a state in which Clear and Resize can run again.
void RecordBuffer::Release() {
#if defined(_WIN32)
  if (mapping_ != nullptr) VirtualFree(mapping_, 0, MEM_RELEASE);
#else
  delete[] static_cast<unsigned char*>(mapping_);
#endif
  mapping_ = nullptr;
  data_ = nullptr;
  size_ = 0;
}

void RecordBuffer::Resize(size_t bytes) {
  // At an unchanged size, the memory is only zeroed and keeps its address, so the buffer pointer
  // already written into the table object stays right. Any other size moves the buffer, and the
  // callers rewrite that pointer.
  if (bytes == size_) {
    Clear();
    return;
  }
  Release();
  if (bytes == 0) return;
#if defined(_WIN32)
  // The record ends where an inaccessible page begins: the first byte read past it faults.
  const size_t page = PageSize();
  // With 4096-byte pages and a 300-byte record, usable is 4096 and 8192 bytes are reserved. The
  // guard page starts at base+4096 and data_ = base+3796, so data_[299] is the last readable byte.
  const size_t usable = (bytes + page - 1) / page * page;
  auto* base = static_cast<unsigned char*>(
      VirtualAlloc(nullptr, usable + page, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
  DWORD previous = 0;
  if (base == nullptr || !VirtualProtect(base + usable, page, PAGE_NOACCESS, &previous)) {
    Fail("a record buffer with a guard page could not be set up");
  }
  mapping_ = base;
  data_ = base + usable - bytes;
#else
  // Value-initialised, so the buffer starts zeroed; the native build has no guard page.
  auto* block = new unsigned char[bytes]();
  mapping_ = block;
  data_ = block;
#endif
  size_ = bytes;
}

void RecordBuffer::Clear() {
  if (data_ != nullptr) std::memset(data_, 0, size_);
}

// Creates the state on first use without marking it present. The unique_ptr keeps the object's
// address fixed, and each HostTable points into that object.
TableState& Tables::Slot(int number) {
  std::unique_ptr<TableState>& slot = tables[number];
  if (!slot) slot = std::make_unique<TableState>();
  return *slot;
}

TableState* Tables::Present(int number) {
  auto it = tables.find(number);
  // Tables that were never set, and tables that were removed, both count as absent.
  if (it == tables.end() || !it->second->present) return nullptr;
  return it->second.get();
}

// The TableState objects and their buffers survive, zeroed and absent. The next SetTable rewrites
// the size and the pointer and installs the default handler again.
void Tables::Reset() {
  for (const auto& entry : tables) {
    TableState& table = *entry.second;
    std::memset(table.object, 0, sizeof table.object);
    table.buffer.Clear();
    table.present = false;
  }
  handlerResult = 0;
  documentRecords.clear();
  documentRecordCount = 0;
  failingReads.clear();
  findResult = 0;
  findRecord.reset();
  warehouseRecords.clear();
  contextWord = 0;
  contextLong = 0;
  contextWordAtSearch = 0;
  contextLongAtSearch = 0;
}

}  // namespace detail

namespace {

// Copies a found k9 record into table 49's buffer, as much of it as the buffer holds, the rest of
// the buffer zero.
void PlaceK9Record(detail::TableState& table, const std::vector<unsigned char>& record) {
  table.buffer.Clear();
  std::copy_n(record.begin(), std::min(record.size(), table.buffer.size()), table.buffer.begin());
}

int32_t HOST_CDECL RecordingActionHandler(uintptr_t a1, uintptr_t a2, uintptr_t a3, uintptr_t a4,
                                          uintptr_t a5, uintptr_t a6, uintptr_t a7, uintptr_t a8,
                                          uintptr_t a9, uintptr_t a10, uintptr_t a11) {
  // A handler is a bare code address without a context: it reports to the process-wide model.
  return Host().RecordHandlerCall({a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, a11});
}

}  // namespace

// ---- scripting ---------------------------------------------------------------------------

void HostModel::SetTable(int number, int16_t recordSize) {
  // A size of zero or less leaves the table without a buffer, while the object still records the
  // size as given.
  detail::TableState& table = state_->tables.Slot(number);
  table.buffer.Resize(recordSize > 0 ? static_cast<size_t>(recordSize) : 0);
  WriteAt<int16_t>(table.object, table_object::kRecordSize, recordSize);
  WriteAt<unsigned char*>(table.object, table_object::kRecordBuffer, table.buffer.data());
  // The default handler is installed only on a table's first SetTable, or the first after
  // RemoveTable or Reset, so resizing keeps any handler a test has installed.
  if (!table.present) {
    SetTableActionHandler(table.object, DefaultActionHandler());
    table.present = true;
  }
}

// The buffer changes size while the record size in the object stays unchanged, so the two can
// differ.
void HostModel::SetRecordBufferSize(int number, size_t bytes) {
  detail::TableState& table = state_->tables.Slot(number);
  table.buffer.Resize(bytes);
  WriteAt<unsigned char*>(table.object, table_object::kRecordBuffer, table.buffer.data());
}

// The object and its buffer are kept; the table is only hidden from Table, RecordBuffer and
// HostTableByNumber.
void HostModel::RemoveTable(int number) {
  auto it = state_->tables.tables.find(number);
  if (it != state_->tables.tables.end()) it->second->present = false;
}

HostTable HostModel::Table(int number) {
  detail::TableState* table = state_->tables.Present(number);
  return table != nullptr ? table->object : nullptr;
}

unsigned char* HostModel::RecordBuffer(int number) {
  detail::TableState* table = state_->tables.Present(number);
  return table != nullptr ? table->buffer.data() : nullptr;
}

void HostModel::SetDocumentRecords(std::vector<std::vector<unsigned char>> records) {
  // A later SetDocumentRecordCount can set a count different from the number of records;
  // HostReadRecord then wraps the index.
  state_->tables.documentRecordCount = static_cast<int32_t>(records.size());
  state_->tables.documentRecords = std::move(records);
}
void HostModel::SetDocumentRecordCount(int32_t count) {
  state_->tables.documentRecordCount = count;
}
void HostModel::FailReadAt(int index) { state_->tables.failingReads.insert(index); }

void HostModel::AddWarehouseRecord(int16_t warehouse, uint16_t article,
                                   std::vector<unsigned char> record) {
  // The article is read as signed 16-bit and then widened, so article 40000 is stored under key
  // -25536; HostFindRecord looks it up with contextLong.
  const int32_t key = static_cast<int16_t>(article);
  state_->tables.warehouseRecords[{warehouse, key}] = std::move(record);
}

// These are used only when no warehouse record matches the context.
void HostModel::SetFindResult(int result, std::optional<std::vector<unsigned char>> record) {
  state_->tables.findResult = result;
  state_->tables.findRecord = std::move(record);
}
int16_t HostModel::ContextWord() const { return state_->tables.contextWord; }
int32_t HostModel::ContextLong() const { return state_->tables.contextLong; }
void HostModel::SetContext(int16_t word, int32_t longValue) {
  state_->tables.contextWord = word;
  state_->tables.contextLong = longValue;
}
// Snapshots taken by the last HostFindRecord, so a test sees the context in effect at the search
// even if the plug-in changed it later.
int16_t HostModel::ContextWordAtSearch() const { return state_->tables.contextWordAtSearch; }
int32_t HostModel::ContextLongAtSearch() const { return state_->tables.contextLongAtSearch; }

// ---- the entries -------------------------------------------------------------------------

HostTable HostModel::HostTableByNumber(int table) {
  detail::CallInProgress call(state_->log, kOrdHostTableByNumber);
  call.Int(table);
  return call.AnswerAddress(Table(table));
}

int HostModel::HostTablePrepare(HostTable table, int mode) {
  detail::CallInProgress call(state_->log, kOrdHostTablePrepare);
  call.Address(table).Int(mode);
  return call.Answer(0);
}

int HostModel::HostReadRecord(int32_t source, int32_t index, uintptr_t arg6, int32_t zero,
                              uintptr_t arg8) {
  detail::Tables& t = state_->tables;
  detail::CallInProgress call(state_->log, kOrdHostReadRecord);
  call.Int(source).Int(index).Int(detail::WordValue(arg6)).Int(zero).Int(detail::WordValue(arg8));
  // An index out of range, or an empty record list, answers 1 and leaves the buffer untouched.
  if (index < 0 || index >= t.documentRecordCount || t.documentRecords.empty()) {
    return call.Answer(1);
  }
  // Slot creates the table if needed; without a buffer, nothing is copied.
  detail::TableState& table = t.Slot(kTableDocument);
  // With 3 records and a count of 5, index 4 reads record 1.
  const std::vector<unsigned char>& record =
      t.documentRecords[static_cast<size_t>(index) % t.documentRecords.size()];
  // The record as far as the table's buffer holds it, padded with zeros to its end.
  table.buffer.Clear();
  std::copy_n(record.begin(), std::min(record.size(), table.buffer.size()), table.buffer.begin());
  // A failing read still places the record and only changes the answer.
  return call.Answer(t.failingReads.count(index) != 0 ? 0x10000 : 1);
}

// The plug-in writes the context through these pointers into the model's own fields, which
// HostFindRecord then reads.
int16_t* HostModel::HostCurrentWord() {
  detail::CallInProgress call(state_->log, kOrdHostCurrentWord);
  return call.AnswerAddress(&state_->tables.contextWord);
}

int32_t* HostModel::HostCurrentLong() {
  detail::CallInProgress call(state_->log, kOrdHostCurrentLong);
  return call.AnswerAddress(&state_->tables.contextLong);
}

int HostModel::HostQuietMode(int mode) {
  detail::CallInProgress call(state_->log, kOrdHostQuietMode);
  call.Int(mode);
  return call.Answer(0);
}

int HostModel::HostFindRecord(int a, int b) {
  detail::Tables& t = state_->tables;
  detail::CallInProgress call(state_->log, kOrdHostFindRecord);
  call.Int(a).Int(b);
  t.contextWordAtSearch = t.contextWord;
  t.contextLongAtSearch = t.contextLong;
  // A match copies the record and answers 1 whatever findResult is. Otherwise the scripted record,
  // if any, is placed and findResult is answered.
  auto found = t.warehouseRecords.find({t.contextWord, t.contextLong});
  if (found != t.warehouseRecords.end()) {
    PlaceK9Record(t.Slot(kTableK9), found->second);
    return call.Answer(1);
  }
  if (t.findRecord) PlaceK9Record(t.Slot(kTableK9), *t.findRecord);
  return call.Answer(t.findResult);
}

// ---- the default document-action handler ------------------------------------------------

DocumentActionHandler HostModel::DefaultActionHandler() { return &RecordingActionHandler; }
// Every call to the default handler answers this value until it is set again or Reset runs.
void HostModel::SetHandlerResult(int32_t result) { state_->tables.handlerResult = result; }

int32_t HostModel::RecordHandlerCall(const std::vector<uintptr_t>& arguments) {
  detail::CallInProgress call(state_->log, kHandlerOrdinal);
  // Each argument is logged in order as a word value.
  for (uintptr_t argument : arguments) call.Int(detail::WordValue(argument));
  return call.Answer(state_->tables.handlerResult);
}

}  // namespace sim
