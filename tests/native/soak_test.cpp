// A soak of the export: the first position of the shipped sample through action 23 ten thousand
// times in one process, as a user who exports all day without leaving the host would (the real
// DLL's soak under Wine is tests/wine/soak_test.cpp). A run that leaks a host block, grows the
// process or writes a different file on its thousandth repetition fails here long before a user
// would notice.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "export/document_hook.h"
#include "export/invoice_writer.h"
#include "frame/plugin_entries.h"
#include "mismatch/mismatch_list.h"
#include "sim/host_model.h"
#include "tests/common/document_fixture.h"
#include "tools/sample/sample_document.h"

namespace {

constexpr int kRuns = 10000;
// Memory is read once the allocators have settled and again at the end.
constexpr int kSettledAfter = 1000;
// Less than one host block (205,825 bytes) kept per hundred runs would still show above this.
constexpr long kAllowedGrowthBytes = 512 * 1024;

// The process's resident memory in bytes: the second field of statm, in pages. It is read
// with the sanitizer's quarantine off (see CMakeLists.txt), which otherwise holds freed blocks
// on purpose and grows by design.
long ProcessMemoryBytes() {
  std::FILE* statm = std::fopen("/proc/self/statm", "r");
  if (statm == nullptr) return -1;
  long size = 0;
  long resident = -1;
  if (std::fscanf(statm, "%ld %ld", &size, &resident) != 2) resident = -1;
  std::fclose(statm);
  return resident < 0 ? -1 : resident * 4096;
}

int32_t RunAction23(int32_t count) {
  DocumentActionHandler handler = TableActionHandler(sim::Host().Table(kTableDocument));
  int32_t source = 0;
  return handler(kActionCollectiveInvoice, 0, reinterpret_cast<uintptr_t>(&count), 0, 0, 0,
                 reinterpret_cast<uintptr_t>(&source), 0, 0, 0, 0);
}

TEST(Soak, TenThousandExportsLeaveNoBlockTheSameFileAndFlatMemory) {
  sim::Host().Reset();
  ResetPluginState();
  fixture::ScratchDirectory directory("soak");
  sample::Document document;
  std::string error;
  ASSERT_TRUE(sample::LoadDocument(QARN_SAMPLES_DIR "/dokument_zbiorczy.txt", &document, &error))
      << error;
  sample::ScriptHost(document);
  // A call log kept for ten thousand runs would be the test's own growth, not the plug-in's.
  sim::Host().RecordCalls(false);
  ASSERT_EQ(SetDocumentHook(1), 0);
  // One position: every run still takes and returns a host block per line, at a fifth of the
  // whole sample's cost.
  const int32_t count = 1;

  ASSERT_EQ(RunAction23(count), 0);
  const std::string first = sim::Host().FileBytes(kInvoiceFileName);
  ASSERT_NE(first.find("[Poz01]"), std::string::npos) << first;
  ASSERT_EQ(first.find("[Poz02]"), std::string::npos) << first;
  ASSERT_EQ(sim::Host().OutstandingBlocks(), 0);

  long settled = -1;
  for (int run = 2; run <= kRuns; ++run) {
    ASSERT_EQ(RunAction23(count), 0) << "run " << run;
    ASSERT_EQ(sim::Host().OutstandingBlocks(), 0) << "run " << run;
    ASSERT_EQ(sim::Host().FileBytes(kInvoiceFileName), first) << "run " << run;
    if (run == kSettledAfter) settled = ProcessMemoryBytes();
  }
  const long end = ProcessMemoryBytes();
  ASSERT_GT(settled, 0);
  ASSERT_GT(end, 0);
  std::printf("memory after %d runs: %ld bytes; after %d runs: %ld bytes\n", kSettledAfter, settled,
              kRuns, end);
  EXPECT_LE(end - settled, kAllowedGrowthBytes);
  RestoreDocumentHandler();
}

}  // namespace
