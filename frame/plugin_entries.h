// The platform-free bodies of the plug-in's entry points: what attach, report and detach do
// with the host, whatever loads the plug-in. The Win32 frame wraps them in its exported entries
// (and registers the host's exception translator first); qarn-host's native engine calls them
// directly.
#pragma once

#include <cstdint>

// Attach: copies the identity string into `nameBuffer` (when given), so that the host has the
// name even when it refuses the plug-in, then runs the record-size handshake. 0 when the attach
// is accepted, -1 when refused.
int32_t AttachPlugin(char* nameBuffer);
// Detach: the document table's handler goes back; 0.
int32_t DetachPlugin();
// Report: with a non-zero flag, the differing tables (or the version message); 0.
int32_t ReportPlugin(int32_t flag);

// The process-wide state of the handshake, the mismatch list and the hook, as a fresh load of
// the plug-in finds it (the module record is the load step's, and stays).
void ResetPluginState();
