// A long document through the real DLL, as qarn-host runs it: the simulated host keeps no call
// log, and the process's peak working set after three thousand positions more is the one it had
// after the first five hundred, with every host call traced into a line as --trace does, or
// not.
// psapi.h needs windows.h before it.
// clang-format off
#include <windows.h>
#include <psapi.h>
// clang-format on

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "export/document_hook.h"
#include "export/invoice_writer.h"
#include "host/host_types.h"
#include "sim/host_model.h"
#include "sim/win32/plugin_host.h"
#include "tools/host/call_trace.h"
#include "tools/sample/sample_document.h"

namespace {

namespace fs = std::filesystem;

// Kept short enough for the emulated machine, where Wine runs many times slower: a call log
// entry or a trace line kept per host call (hundreds of bytes) still grows the peak by several
// megabytes over the long run's 33,000 lines.
constexpr int kWarmUpCycles = 50;  // of the sample's records: 500 positions
constexpr int kLongCycles = 300;   // 3,000 positions
constexpr SIZE_T kFlat = 1 << 20;  // bytes the peak may still move by

SIZE_T PeakWorkingSet() {
  PROCESS_MEMORY_COUNTERS counters = {};
  counters.cb = sizeof counters;
  EXPECT_TRUE(GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters));
  return counters.PeakWorkingSetSize;
}

// --trace's observer, with the lines going nowhere: only their number and length are kept.
struct TraceSink {
  int64_t lines = 0;
  int64_t bytes = 0;
};

void TraceCall(const sim::Call& call, void* context) {
  TraceSink& sink = *static_cast<TraceSink*>(context);
  ++sink.lines;
  sink.bytes += static_cast<int64_t>(qarn_host::TraceLine(call).size());
}

int CountPositions(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::string line;
  int positions = 0;
  while (std::getline(in, line)) positions += line.rfind("[Poz", 0) == 0 ? 1 : 0;
  return positions;
}

class LongDocumentThroughTheDll : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(sample::LoadDocument(QARN_SAMPLES_DIR "/dokument_zbiorczy.txt", &document_, &error))
        << error;
    for (const auto& record : document_.records) positionsPerCycle_ += sample::IsPosition(record);
    char temp[MAX_PATH];
    ASSERT_NE(GetTempPathA(sizeof temp, temp), 0u);
    directory_ = fs::path(temp) / ("qarn_host_memory_" + std::to_string(GetCurrentProcessId()));
    fs::create_directories(directory_);
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(directory_, ignored);
  }

  // Document action 23 on `cycles` times the sample's records; the positions the file holds.
  int RunAction23(int cycles) {
    sim::Host().SetDocumentRecordCount(cycles * static_cast<int32_t>(document_.records.size()));
    DocumentActionHandler handler = TableActionHandler(sim::Host().Table(kTableDocument));
    int32_t count = cycles * static_cast<int32_t>(document_.records.size());
    int32_t source = 0;
    EXPECT_EQ(handler(kActionCollectiveInvoice, 0, reinterpret_cast<uintptr_t>(&count), 0, 0, 0,
                      reinterpret_cast<uintptr_t>(&source), 0, 0, 0, 0),
              0);
    return CountPositions(directory_ / kInvoiceFileName);
  }

  sample::Document document_;
  int positionsPerCycle_ = 0;
  fs::path directory_;
};

TEST_P(LongDocumentThroughTheDll, PeakWorkingSetStaysFlat) {
  const bool traced = GetParam();
  plugin_host::PluginHost host;
  ASSERT_TRUE(host.Load("qarn_zak_fakt_zbiorcza.dll")) << host.LoadError();
  sample::ScriptHost(document_);
  sim::HostModel& model = sim::Host();
  model.SetFileDirectory(directory_.string());
  model.SetTextModeCrLf(true);
  model.RecordCalls(false);
  model.ClearCalls();  // what the load recorded
  TraceSink sink;
  if (traced) model.SetCallObserver(&TraceCall, &sink);
  char name[kPluginNameSize] = {};
  ASSERT_EQ(host.Attach(&host, name), 0);

  ASSERT_EQ(RunAction23(kWarmUpCycles), kWarmUpCycles * positionsPerCycle_);
  const SIZE_T warm = PeakWorkingSet();
  const int64_t warmLines = sink.lines;
  const int positions = RunAction23(kLongCycles);
  const SIZE_T after = PeakWorkingSet();

  EXPECT_EQ(positions, kLongCycles * positionsPerCycle_);
  EXPECT_LT(after - warm, kFlat) << "peak working set " << warm / 1024 << " KB after "
                                 << kWarmUpCycles * positionsPerCycle_ << " positions, "
                                 << after / 1024 << " KB after " << positions << " more";
  EXPECT_EQ(model.OutstandingBlocks(), 0);
  EXPECT_TRUE(model.Calls().empty()) << "a call log was kept";
  if (traced) {
    // At least a read and the eleven lines of every position were traced.
    EXPECT_GT(sink.lines - warmLines, int64_t{12} * positions);
    EXPECT_GT(sink.bytes, sink.lines * 10);
  }
  model.SetCallObserver(nullptr, nullptr);
  EXPECT_EQ(host.Detach(), 0);
}

INSTANTIATE_TEST_SUITE_P(TracedOrNot, LongDocumentThroughTheDll, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return info.param ? "Traced" : "Untraced";
                         });

}  // namespace
