// The benchmark host's clock: every host entry the plug-in calls is timed by the host itself
// (through the hooks of the native entries, sim/native_entries.h), so that an export's wall time
// splits into the host's share and the plug-in's own. Under callgrind the same hooks switch
// instruction collection off while the host works, so that what callgrind counts is the
// plug-in's own code only.
#pragma once

#include <valgrind/callgrind.h>
#include <x86intrin.h>

#include <cstdint>

namespace bench {

// The clock is the processor's time-stamp counter: a read costs less than half of the
// system clock's here, and every read shifts the split a little.
inline uint64_t ClockTicks() { return __rdtsc(); }

struct HostEntryTotals {
  uint64_t calls = 0;
  uint64_t ticks = 0;  // inside host entries, between the two clock reads of each call
};

// Totals since the last ResetHostEntryTotals().
HostEntryTotals& HostEntryTotalsNow();
inline void ResetHostEntryTotals() { HostEntryTotalsNow() = HostEntryTotals{}; }

// From here on every native host entry counts into the totals (and switches collection off
// inside a CountedRegion). Set once by the benchmark host (PrepareSampleHost).
void TimeHostEntries();

// Whether a CountedRegion is open: only there do host entries switch collection off (and on).
extern bool g_countingOwnWork;

// Collection on for the plug-in's (or a reference writer's) own work: switched on by the
// caller, off inside every host entry. A no-op outside valgrind.
class CountedRegion {
 public:
  CountedRegion() {
    g_countingOwnWork = true;
    CALLGRIND_TOGGLE_COLLECT;
  }
  ~CountedRegion() {
    CALLGRIND_TOGGLE_COLLECT;
    g_countingOwnWork = false;
  }
  CountedRegion(const CountedRegion&) = delete;
  CountedRegion& operator=(const CountedRegion&) = delete;
};

}  // namespace bench
