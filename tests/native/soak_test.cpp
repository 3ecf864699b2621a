// The soak of the portable core (tests/common/soak.h; the real DLL's under Wine is
// tests/wine/soak_test.cpp). A run that leaks a host block, grows the process or writes a
// different file on its thousandth repetition fails here long before a user would notice.
#include "tests/common/soak.h"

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

// The process's resident memory in bytes: the second field of statm, in pages. It is read
// with the sanitizer's quarantine off (see CMakeLists.txt), which otherwise holds freed blocks
// on purpose and grows by design.
long long ProcessMemoryBytes() {
  std::FILE* statm = std::fopen("/proc/self/statm", "r");
  if (statm == nullptr) return -1;
  long long size = 0;
  long long resident = -1;
  if (std::fscanf(statm, "%lld %lld", &size, &resident) != 2) resident = -1;
  std::fclose(statm);
  return resident < 0 ? -1 : resident * 4096;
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
  ASSERT_EQ(SetDocumentHook(1), 0);

  soak::Run(&ProcessMemoryBytes);

  RestoreDocumentHandler();
}

}  // namespace
