// The plug-in's three entry points, exported by ordinal only (qarn_zak_fakt_zbiorcza.def): the
// platform-free bodies (frame/plugin_entries.h) with what only the platform adds.
#include "frame/plugin_entries.h"
#include "frame/win32/frame_win32.h"

// 30001: attach with a context, detach with none. The context is only tested against null.
extern "C" int WINAPI PluginAttach(const void* context, char* nameBuffer) {
  if (context == nullptr) return DetachPlugin();
  // The host's translator is the calling thread's from the attach on; it changes nothing the
  // host sees of the attach.
  InstallHostSeTranslator();
  return AttachPlugin(nameBuffer);
}

// 30008: the report of a refused attach (or of a version mismatch).
extern "C" int WINAPI PluginReport(int reportFlag) { return ReportPlugin(reportFlag); }

// 30009
extern "C" int PluginAnswerZero() { return 0; }
