// The soak of the real DLL (tests/common/soak.h): loaded and attached once, as the host does,
// then the same ten thousand runs in the same process, its committed private memory read as
// the platform counts it.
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
#include "tests/common/soak.h"
#include "tools/sample/sample_document.h"

namespace {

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
  char name[kPluginNameSize] = {};
  ASSERT_EQ(host.Attach(&host, name), 0);

  soak::Run([] { return static_cast<long long>(PrivateBytes()); });

  EXPECT_TRUE(host.MessageBoxes().empty());
  EXPECT_EQ(host.Detach(), 0);
  DeleteFileA((directory + "\\" + kInvoiceFileName).c_str());
  RemoveDirectoryA(directory.c_str());
}

}  // namespace
