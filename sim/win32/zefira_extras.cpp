// The two ZEFIRA ordinals that are not host entries of the plug-in's entry table (their kinds in
// host/host_entry_list.h): the structured-exception translator (30005) and the delay-load
// notification hook (30007). Each takes the platform's types, reads what the model records from
// them and records its call in the model; sim/native_entries.cpp defines every other export.
#include <windows.h>
// delayimp.h needs the platform's types first.
#include <delayimp.h>

#include "sim/host_model.h"

extern "C" {

void __cdecl HostSeTranslator(unsigned code, EXCEPTION_POINTERS* exceptionPointers) {
  sim::Host().HostSeTranslator(code, exceptionPointers);
}

FARPROC __stdcall HostDelayLoadHook(unsigned notification, PDelayLoadInfo info) {
  const char* library = info != nullptr ? info->szDll : nullptr;
  const char* name = nullptr;
  unsigned ordinal = 0;
  if (info != nullptr) {
    if (info->dlp.fImportByName) {
      name = info->dlp.szProcName;
    } else {
      ordinal = info->dlp.dwOrdinal;
    }
  }
  return reinterpret_cast<FARPROC>(
      sim::Host().HostDelayLoadHook(notification, library, name, ordinal));
}

}  // extern "C"
