/*
 * Forwards attach, detach and report to the handshake, document hook and mismatch list, and resets
 * all three to their fresh-load state.
 */
#include "frame/plugin_entries.h"

#include "export/document_hook.h"
#include "handshake/record_size_handshake.h"
#include "host/host_types.h"
#include "mismatch/mismatch_list.h"

int32_t AttachPlugin(char* nameBuffer) {
  if (nameBuffer != nullptr) CopyPluginName(nameBuffer);
  return RecordSizeHandshake();
}

int32_t DetachPlugin() { return RestoreDocumentHandler(); }

int32_t ReportPlugin(int32_t flag) {
  if (flag != 0) ShowMismatchReport();
  // The answer is 0 whether or not the report was shown.
  return 0;
}

void ResetPluginState() {
  ResetHandshake();
  ResetMismatchList();
  ResetDocumentHook();
}
