// The host entries of the benchmark host: each reaches the simulated host as the ordinary native
// entries do, inside a HostEntryScope, so that the host counts the time it spends. Linked in
// place of sim/native_entries.cpp (whose object the linker then never takes from the library).
#include "bench/host_entry_clock.h"
#include "host/host_entries.h"
#include "sim/host_model.h"

namespace bench {

// Starts false, so host entries called outside a CountedRegion leave callgrind collection alone.
bool g_countingOwnWork = false;

// A function-local static, so the totals exist on first use even when a host entry runs during
// another file's static initialization.
HostEntryTotals& HostEntryTotalsNow() {
  static HostEntryTotals totals;
  return totals;
}

}  // namespace bench

using bench::HostEntryScope;

extern "C" {

// Each entry opens its scope before calling the host, and the scope ends only after the host's
// answer is taken, so the whole host call lies inside the timed interval.
int HOST_STDCALL HostMessage(const char* title, const char* text, int flags) {
  HostEntryScope scope;
  return sim::Host().Message(title, text, flags);
}

// The scope opens before va_start and closes after va_end, so walking the arguments counts as host
// time; variadic entries use HOST_CDECL because a stdcall function cannot take a variable argument
// list.
int HOST_CDECL HostMessageF(const char* title, const char* format, int flags, ...) {
  HostEntryScope scope;
  va_list values;
  va_start(values, flags);
  const int result = sim::Host().MessageF(title, format, flags, values);
  va_end(values);
  return result;
}

int HOST_STDCALL HostConvertText(char* destination, const char* source, int from, int to) {
  HostEntryScope scope;
  return sim::Host().ConvertText(destination, source, from, to);
}

void* HOST_CDECL HostCalloc(uint32_t count, uint32_t size) {
  HostEntryScope scope;
  return sim::Host().Calloc(count, size);
}

void HOST_CDECL HostFree(void* block) {
  HostEntryScope scope;
  sim::Host().Free(block);
}

// Takes an already started va_list from its caller and forwards it without a va_start or va_end of
// its own.
int HOST_CDECL HostProfile(int mode, const char* section, const char* key, const char* format,
                           va_list argument) {
  HostEntryScope scope;
  return sim::Host().Profile(mode, section, key, format, argument);
}

// Rounding is done by the host, so its cost lands on the host's side of the split.
int HOST_STDCALL HostRoundToInt(double value) {
  HostEntryScope scope;
  return sim::Host().RoundToInt(value);
}

HostTable HOST_STDCALL HostTableByNumber(int table) {
  HostEntryScope scope;
  return sim::Host().TableByNumber(table);
}

int HOST_CDECL HostShowDialog(int dialog, void* value, int reserved, const char* text) {
  HostEntryScope scope;
  return sim::Host().ShowDialog(dialog, value, reserved, text);
}

int HOST_STDCALL HostErrorMessage(const char* text) {
  HostEntryScope scope;
  return sim::Host().ErrorMessage(text);
}

// Returns the host's pointer as is; the timed interval covers only fetching it, not any later use
// through it.
int16_t* HOST_STDCALL HostCurrentWord(void) {
  HostEntryScope scope;
  return sim::Host().CurrentWord();
}

int32_t* HOST_STDCALL HostCurrentLong(void) {
  HostEntryScope scope;
  return sim::Host().CurrentLong();
}

int HOST_STDCALL HostTodayText(char* buffer) {
  HostEntryScope scope;
  return sim::Host().TodayText(buffer);
}

int HOST_STDCALL HostQuietMode(int mode) {
  HostEntryScope scope;
  return sim::Host().QuietMode(mode);
}

HostFile HOST_STDCALL HostFileOpen(const char* name, const char* mode, int a, int b, int c) {
  HostEntryScope scope;
  return sim::Host().FileOpen(name, mode, a, b, c);
}

int HOST_STDCALL HostFileClose(HostFile file) {
  HostEntryScope scope;
  return sim::Host().FileClose(file);
}

int HOST_STDCALL HostProgressOpen(int id) {
  HostEntryScope scope;
  return sim::Host().ProgressOpen(id);
}

int HOST_STDCALL HostProgressClose(void) {
  HostEntryScope scope;
  return sim::Host().ProgressClose();
}

int HOST_STDCALL HostProgressStep(int done, int total) {
  HostEntryScope scope;
  return sim::Host().ProgressStep(done, total);
}

int HOST_STDCALL HostProgressPoll(void) {
  HostEntryScope scope;
  return sim::Host().ProgressPoll();
}

int HOST_STDCALL HostTablePrepare(HostTable table, int mode) {
  HostEntryScope scope;
  return sim::Host().TablePrepare(table, mode);
}

double HOST_STDCALL HostGrossPrice(int kind, int vat, double net, int scale) {
  HostEntryScope scope;
  return sim::Host().GrossPrice(kind, vat, net, scale);
}

// The formatted write happens inside the scope, so its cost falls on the host's side of the split
// rather than the plug-in's.
int HOST_CDECL HostFilePrintf(HostFile file, const char* format, ...) {
  HostEntryScope scope;
  va_list values;
  va_start(values, format);
  const int result = sim::Host().FilePrintf(file, format, values);
  va_end(values);
  return result;
}

// All five arguments reach the host unchanged, including the pointer-sized ones.
int HOST_STDCALL HostReadRecord(int32_t source, int32_t index, uintptr_t arg6, int32_t zero,
                                uintptr_t arg8) {
  HostEntryScope scope;
  return sim::Host().ReadRecord(source, index, arg6, zero, arg8);
}

const char* HOST_STDCALL HostVatText(int a, int b, const uint16_t* code, int selector) {
  HostEntryScope scope;
  return sim::Host().VatText(a, b, code, selector);
}

int HOST_STDCALL HostFindRecord(int a, int b) {
  HostEntryScope scope;
  return sim::Host().FindRecord(a, b);
}

}  // extern "C"
