// The driver of bench/count-instructions: runs one writer over a fixed number of positions with
// callgrind's collection on only for that writer's own work (the plug-in's export with every
// host entry switched off, or a reference writer), after one small unmeasured run that takes the
// first-call costs (symbol binding, first file open). Outside valgrind it just runs.
//
//   count_instructions plugin|to_chars|snprintf POSITIONS
//
// Prints the positions written, the bytes, the host calls made, the host blocks still out and
// the process's peak resident memory, one "key value" a line. The file is never read back, so
// the peak is the export's.
#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/bench_document.h"
#include "bench/host_entry_clock.h"
#include "bench/reference_writers.h"
#include "sim/host_model.h"

namespace {

constexpr int64_t kWarmUpPositions = 10;

int Usage() {
  std::fprintf(stderr, "usage: count_instructions plugin|to_chars|snprintf POSITIONS\n");
  return 2;
}

__attribute__((noinline)) size_t CountedPluginExport(const bench::BenchDocument& document,
                                                     int64_t positions) {
  bench::ResetHostEntryTotals();
  {
    bench::CountedRegion counted;
    if (bench::RunExport(document, positions) != 0) return 0;
  }
  return bench::WrittenInvoiceSize();
}

template <size_t (*Writer)(const bench::BenchDocument&, int64_t, char*, size_t)>
__attribute__((noinline)) size_t CountedWriter(const bench::BenchDocument& document,
                                               int64_t positions) {
  std::vector<char> buffer(bench::ReferenceBufferSize(document, positions));
  Writer(document, kWarmUpPositions, buffer.data(), buffer.size());
  bench::CountedRegion counted;
  return Writer(document, positions, buffer.data(), buffer.size());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) return Usage();
  const std::string writer = argv[1];
  const int64_t positions = std::strtoll(argv[2], nullptr, 10);
  if (positions <= 0) return Usage();

  const bench::BenchDocument document = bench::PrepareSampleHost(bench::ScratchDirectory());
  size_t bytes = 0;
  if (writer == "plugin") {
    bench::RunExport(document, kWarmUpPositions);
    bytes = CountedPluginExport(document, positions);
  } else if (writer == "to_chars") {
    bytes = CountedWriter<bench::WriteWithToChars>(document, positions);
  } else if (writer == "snprintf") {
    bytes = CountedWriter<bench::WriteWithSnprintf>(document, positions);
  } else {
    return Usage();
  }
  if (bytes == 0) {
    std::fprintf(stderr, "count_instructions: the %s run wrote nothing\n", writer.c_str());
    return 1;
  }
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  std::printf("positions %lld\nbytes %zu\nhost_calls %llu\nhost_blocks_out %d\nmax_rss_kb %ld\n",
              static_cast<long long>(positions), bytes,
              static_cast<unsigned long long>(bench::HostEntryTotalsNow().calls),
              sim::Host().OutstandingBlocks(), usage.ru_maxrss);
  return 0;
}
