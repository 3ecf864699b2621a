// Binding the host entries by ordinal in the host library while the library loads, with the
// missing-entry box and the fallback stubs for an entry the host lacks.
#include "frame/fallback_rule.h"
#include "frame/missing_entry_text.h"
#include "frame/win32/frame_win32.h"
#include "host/host_entries.h"
#include "host/host_types.h"
#include "host/module_record.h"

namespace {

// MessageBoxA: task-modal, error icon, Abort / Retry / Ignore.
constexpr UINT kMissingEntryBoxStyle = MB_TASKMODAL | MB_ICONERROR | MB_ABORTRETRYIGNORE;
static_assert(kMissingEntryBoxStyle == 0x2012, "the box the host's users know");

// The plug-in's own file, as the platform names it.
size_t PluginFileName(char* buffer, size_t size) {
  return GetModuleFileNameA(static_cast<HMODULE>(g_moduleRecord.module), buffer,
                            static_cast<DWORD>(size));
}

HMODULE HostLibrary() { return static_cast<HMODULE>(g_moduleRecord.hostLibrary); }

FARPROC LookUp(uintptr_t entry) {
  const HMODULE host = HostLibrary();
  if (host == nullptr) return nullptr;
  return GetProcAddress(host, reinterpret_cast<LPCSTR>(entry));
}

// Whether the box may convert its texts through HostConvertText. A slot still lazy is bound here
// with the one lookup its lazy entry would make, and no box when the host lacks the entry: a
// call through the lazy entry would raise a box for 52158 inside this one, which would then call
// through an empty slot. Only a bound slot converts; without it the texts stay as composed
// (Mazovia).
bool BindConversionForTheBox() {
  const HostEntryRow* row = FindHostEntryRow(kOrdHostConvertText);
  if (row == nullptr) return false;
  if (*row->slot == row->lazyEntry) {
    *row->slot = reinterpret_cast<HostEntryTarget>(LookUp(kOrdHostConvertText));
  }
  return *row->slot != nullptr;
}

}  // namespace

const HostEntryRow* FindHostEntryRow(uint32_t ordinal) {
  for (const HostEntryRow* row = g_hostEntryRows; row != g_hostEntryRowsEnd; ++row) {
    if (row->ordinal == ordinal) return row;
  }
  return nullptr;
}

const HostEntryRow* FindHostEntryRowBySlot(const HostEntryTarget* slot) {
  for (const HostEntryRow* row = g_hostEntryRows; row != g_hostEntryRowsEnd; ++row) {
    if (row->slot == slot) return row;
  }
  return nullptr;
}

int RunHostEntryInitializers() {
  for (const HostEntryRow* row = g_hostEntryRows; row != g_hostEntryRowsEnd; ++row) {
    if (row->initializer() != 0) return -1;
  }
  return 0;
}

extern "C" void ResolveHostEntry(uintptr_t entry, HostEntryTarget* slot) {
  *slot = reinterpret_cast<HostEntryTarget>(LookUp(entry));
  if (*slot != nullptr) return;
  // The slot stays empty while the box is shown.
  if (ShowMissingEntryDialog(entry, nullptr) == 0) {
    *slot = nullptr;
    return;
  }
  PickFallbackStub(entry, slot);
}

extern "C" void PickFallbackStub(uintptr_t entry, HostEntryTarget* slot) {
  // A slot of the table: the stub removes what that entry removes. A slot of no table entry
  // has only the entry to go by: the rule's own stub, which for a decorated name ("Name@12") is
  // the bytes it removes.
  const HostEntryRow* row = FindHostEntryRowBySlot(slot);
  const int stub =
      row != nullptr ? PlacedFallbackStub(entry, row->argumentBytes) : FallbackStubNumber(entry);
  *slot = stub == kNoFallback ? nullptr : g_fallbackStubs[stub];
}

extern "C" int ShowMissingEntryDialog(uintptr_t entry, const char* moduleName) {
  if (g_frame.ignoreAllMissingEntries) return 1;

  char modulePath[kModulePathSize];
  moduleName = MissingEntryModuleName(moduleName, &PluginFileName, modulePath, sizeof modulePath);
  char entryText[kMissingEntryTextSize];
  FormatEntryText(entryText, sizeof entryText, entry);
  char pluginName[kPluginNameSize];
  CopyPluginName(pluginName);

  char text[kMissingEntryTextSize];
  ComposeMissingEntryText(text, sizeof text, moduleName, entryText, pluginName);
  ReplaceMarkupBytes(text);
  char title[kMissingEntryTitleSize];
  size_t length = 0;
  for (; length + 1 < sizeof title && kMissingEntryTitle[length] != '\0'; ++length) {
    title[length] = kMissingEntryTitle[length];
  }
  title[length] = '\0';

  if (BindConversionForTheBox()) {
    HostConvertText(text, text, kCodeMazovia, kCodeWindows1250);
    HostConvertText(title, title, kCodeMazovia, kCodeWindows1250);
  }

  int answer;
  do {
    answer = MessageBoxA(nullptr, text, title, kMissingEntryBoxStyle);
  } while (answer == IDRETRY);
  if (answer != IDIGNORE) return 0;
  g_frame.ignoreAllMissingEntries = true;
  return 1;
}
