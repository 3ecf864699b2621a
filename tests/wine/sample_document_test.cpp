// The shipped sample document through the real DLL: loaded as the host loads it, attached, action
// 23 through the handler in table 112's slot, detached. The file must be the same bytes as the
// native run's expected file, with every line feed stored as CRLF, and the invoice checker, which
// knows nothing of the writer, must read those bytes back.
#include "tools/sample/sample_document.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "export/document_hook.h"
#include "export/invoice_writer.h"
#include "host/host_types.h"
#include "sim/host_model.h"
#include "tests/common/sample_invoice.h"
#include "sim/win32/plugin_host.h"

namespace {

TEST(SampleDocumentUnderWine, InvoiceFileIsTheExpectedBytesWithCrLf) {
  sample::Document document;
  std::string error;
  ASSERT_TRUE(sample::LoadDocument(QARN_SAMPLES_DIR "/dokument_zbiorczy.txt", &document, &error))
      << error;
  std::ifstream in(QARN_SAMPLES_DIR "/dokument_zbiorczy.expected.txt", std::ios::binary);
  std::ostringstream expected;
  expected << in.rdbuf();
  ASSERT_FALSE(expected.str().empty());

  plugin_host::PluginHost host;
  ASSERT_TRUE(host.Load("qarn_zak_fakt_zbiorcza.dll")) << host.LoadError();
  sample::ScriptHost(document);
  // A directory of its own: other Wine tests may run beside this one and write the same file.
  CreateDirectoryA("sample_document_files", nullptr);
  sim::Host().SetFileDirectory("sample_document_files");
  char name[kPluginNameSize] = {};
  ASSERT_EQ(host.Attach(&host, name), 0);

  HostTable table = sim::Host().Table(kTableDocument);
  DocumentActionHandler installed = TableActionHandler(table);
  int32_t count = static_cast<int32_t>(document.records.size());
  int32_t source = 0;
  EXPECT_EQ(installed(kActionCollectiveInvoice, 0, reinterpret_cast<uintptr_t>(&count), 0, 0, 0,
                      reinterpret_cast<uintptr_t>(&source), 0, 0, 0, 0),
            0);
  EXPECT_EQ(host.Detach(), 0);
  EXPECT_EQ(TableActionHandler(table), sim::HostModel::DefaultActionHandler());

  const std::string written = sim::Host().FileBytes(kInvoiceFileName);
  EXPECT_EQ(written, sample_invoice::WithCrLf(expected.str()));
  EXPECT_TRUE(host.MessageBoxes().empty());

  sample_invoice::ExpectSampleReading(written, document);
}

}  // namespace
