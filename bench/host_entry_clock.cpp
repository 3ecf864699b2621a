#include "bench/host_entry_clock.h"

#include "sim/native_entries.h"

namespace bench {

bool g_countingOwnWork = false;

HostEntryTotals& HostEntryTotalsNow() {
  static HostEntryTotals totals;
  return totals;
}

namespace {

// One host entry at a time: no host entry calls another.
bool g_toggledInEntry = false;
uint64_t g_enteredAt = 0;

// The two hooks around every host entry's work. bench/count-instructions takes what callgrind
// still counts of them off the plug-in's figure, as it does for the entries themselves.
void HostEntryClockEntered() {
  g_toggledInEntry = g_countingOwnWork;
  if (g_toggledInEntry) CALLGRIND_TOGGLE_COLLECT;
  g_enteredAt = ClockTicks();
}

void HostEntryClockLeft() {
  const uint64_t stop = ClockTicks();
  HostEntryTotals& totals = HostEntryTotalsNow();
  ++totals.calls;
  totals.ticks += stop - g_enteredAt;
  if (g_toggledInEntry) CALLGRIND_TOGGLE_COLLECT;
}

}  // namespace

void TimeHostEntries() {
  sim::HostEntryHooks hooks;
  hooks.entered = &HostEntryClockEntered;
  hooks.left = &HostEntryClockLeft;
  sim::SetHostEntryHooks(hooks);
}

}  // namespace bench
