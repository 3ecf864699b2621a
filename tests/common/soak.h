// The soak both suites run: the first position of the shipped sample through action 23 ten
// thousand times in one process, as a user who exports all day without leaving the host would.
// Every run must give the same bytes and return every host block, and the process's memory,
// read once the allocators have settled and again at the end, must not grow. The caller gives
// the action (through the handler in table 112's slot) and the platform's memory reading.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>

#include "export/document_hook.h"
#include "export/invoice_writer.h"
#include "host/host_types.h"
#include "sim/host_model.h"

namespace soak {

inline constexpr int kRuns = 10000;
inline constexpr int kSettledAfter = 1000;
// Less than one host block (205,825 bytes) kept per hundred runs would still show above this.
inline constexpr long long kAllowedGrowthBytes = 512 * 1024;

// Action 23 for one position, through whatever table 112's slot holds, as the host calls it.
inline int32_t ExportOnePosition() {
  const DocumentActionHandler handler = TableActionHandler(sim::Host().Table(kTableDocument));
  // One position: every run still takes and returns a host block per line, at a fifth of the
  // whole sample's cost.
  int32_t count = 1;
  int32_t source = 0;
  return handler(kActionCollectiveInvoice, 0, reinterpret_cast<uintptr_t>(&count), 0, 0, 0,
                 reinterpret_cast<uintptr_t>(&source), 0, 0, 0, 0);
}

// The runs and their checks, the host already scripted with the sample and its hook in place.
// `memoryBytes` reads the process's memory as the platform counts it (above 0).
inline void Run(const std::function<long long()>& memoryBytes) {
  // A call log kept for ten thousand runs would be the test's own growth, not the plug-in's.
  sim::Host().RecordCalls(false);
  ASSERT_EQ(ExportOnePosition(), 0);
  const std::string first = sim::Host().FileBytes(kInvoiceFileName);
  ASSERT_NE(first.find("[Poz01]"), std::string::npos) << first;
  ASSERT_EQ(first.find("[Poz02]"), std::string::npos) << first;
  ASSERT_EQ(sim::Host().OutstandingBlocks(), 0);

  long long settled = -1;
  for (int run = 2; run <= kRuns; ++run) {
    ASSERT_EQ(ExportOnePosition(), 0) << "run " << run;
    ASSERT_EQ(sim::Host().OutstandingBlocks(), 0) << "run " << run;
    ASSERT_EQ(sim::Host().FileBytes(kInvoiceFileName), first) << "run " << run;
    if (run == kSettledAfter) settled = memoryBytes();
  }
  const long long end = memoryBytes();
  ASSERT_GT(settled, 0);
  ASSERT_GT(end, 0);
  std::printf("memory after %d runs: %lld bytes; after %d runs: %lld bytes\n", kSettledAfter,
              settled, kRuns, end);
  EXPECT_LE(end - settled, kAllowedGrowthBytes);
}

}  // namespace soak
