// The host entries as plain functions that reach the simulated host (sim/native_entries.cpp,
// generated from the list of host entries), and the hooks every one of them calls around the
// simulated host's work.
#pragma once

namespace sim {

// Called by every native host entry: `entered` right before the simulated host's work, `left`
// right after it. For a host that times its own entries (the benchmarks); both null (nothing is
// called) unless set. Process-wide; no entry calls another, so the two calls always pair up.
struct HostEntryHooks {
  void (*entered)() = nullptr;
  void (*left)() = nullptr;
};
void SetHostEntryHooks(const HostEntryHooks& hooks);

extern HostEntryHooks g_hostEntryHooks;

// Open around one host entry's work: what every native entry does with the hooks.
class InsideHostEntry {
 public:
  InsideHostEntry() {
    if (g_hostEntryHooks.entered != nullptr) g_hostEntryHooks.entered();
  }
  ~InsideHostEntry() {
    if (g_hostEntryHooks.left != nullptr) g_hostEntryHooks.left();
  }
  InsideHostEntry(const InsideHostEntry&) = delete;
  InsideHostEntry& operator=(const InsideHostEntry&) = delete;
};

}  // namespace sim
