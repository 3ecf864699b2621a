// A soak of the real DLL: loaded and attached once, as the host does, then the first position
// of the shipped sample through action 23 ten thousand times in the same process. Every run must
// give the same bytes, return every host block, and leave the process no larger than the
// thousandth run left it.
#include <gtest/gtest.h>
#include <windows.h>
// psapi.h builds on windows.h.
#include <psapi.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "export/document_hook.h"
#include "export/invoice_writer.h"
#include "host/host_types.h"
#include "sim/host_model.h"
#include "sim/win32/plugin_host.h"
#include "tools/sample/sample_document.h"

namespace {

constexpr int kRuns = 10000;
// Memory is read once the heaps have settled and again at the end.
constexpr int kSettledAfter = 1000;
// Less than one host block (205,825 bytes) kept per hundred runs would still show above this.
constexpr SIZE_T kAllowedGrowthBytes = 512 * 1024;

// The process's committed private memory, as the platform counts it.
SIZE_T PrivateBytes() {
  PROCESS_MEMORY_COUNTERS counters = {};
  counters.cb = sizeof counters;
  if (!K32GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters)) return 0;
  return counters.PagefileUsage;
}

// A directory of the soak's own, so that tests run beside it never write the same invoice file:
// below QARN_SOAK_DIR when it is set (a memory file system keeps ten thousand file writes cheap
// in the emulated machine), else below the working directory.
std::string SoakDirectory() {
  char base[MAX_PATH] = ".";
  const DWORD length = GetEnvironmentVariableA("QARN_SOAK_DIR", base, sizeof base);
  if (length == 0 || length >= sizeof base) lstrcpyA(base, ".");
  std::string directory =
      std::string(base) + "\\qarn_soak_" + std::to_string(GetCurrentProcessId());
  CreateDirectoryA(directory.c_str(), nullptr);
  return directory;
}

TEST(SoakUnderWine, TenThousandExportsLeaveNoBlockTheSameFileAndFlatMemory) {
  const std::string directory = SoakDirectory();
  sample::Document document;
  std::string error;
  ASSERT_TRUE(sample::LoadDocument(QARN_SAMPLES_DIR "/dokument_zbiorczy.txt", &document, &error))
      << error;

  plugin_host::PluginHost host;
  ASSERT_TRUE(host.Load("qarn_zak_fakt_zbiorcza.dll")) << host.LoadError();
  sample::ScriptHost(document);
  sim::Host().SetFileDirectory(directory);
  // A call log kept for ten thousand runs would be the test's own growth, not the plug-in's.
  sim::Host().RecordCalls(false);
  char name[kPluginNameSize] = {};
  ASSERT_EQ(host.Attach(&host, name), 0);

  DocumentActionHandler installed = TableActionHandler(sim::Host().Table(kTableDocument));
  const auto run = [&] {
    // One position: every run still takes and returns a host block per line, at a fifth of
    // the whole sample's cost.
    int32_t count = 1;
    int32_t source = 0;
    return installed(kActionCollectiveInvoice, 0, reinterpret_cast<uintptr_t>(&count), 0, 0, 0,
                     reinterpret_cast<uintptr_t>(&source), 0, 0, 0, 0);
  };

  ASSERT_EQ(run(), 0);
  const std::string first = sim::Host().FileBytes(kInvoiceFileName);
  ASSERT_NE(first.find("[Poz01]"), std::string::npos) << first;
  ASSERT_EQ(first.find("[Poz02]"), std::string::npos) << first;
  ASSERT_EQ(sim::Host().OutstandingBlocks(), 0);

  SIZE_T settled = 0;
  for (int i = 2; i <= kRuns; ++i) {
    ASSERT_EQ(run(), 0) << "run " << i;
    ASSERT_EQ(sim::Host().OutstandingBlocks(), 0) << "run " << i;
    ASSERT_EQ(sim::Host().FileBytes(kInvoiceFileName), first) << "run " << i;
    if (i == kSettledAfter) settled = PrivateBytes();
  }
  const SIZE_T end = PrivateBytes();
  ASSERT_GT(settled, 0u);
  ASSERT_GT(end, 0u);
  std::printf("private memory after %d runs: %lu bytes; after %d runs: %lu bytes\n", kSettledAfter,
              static_cast<unsigned long>(settled), kRuns, static_cast<unsigned long>(end));
  EXPECT_LE(end, settled + kAllowedGrowthBytes);
  EXPECT_TRUE(host.MessageBoxes().empty());
  EXPECT_EQ(host.Detach(), 0);
  DeleteFileA((directory + "\\" + kInvoiceFileName).c_str());
  RemoveDirectoryA(directory.c_str());
}

}  // namespace
