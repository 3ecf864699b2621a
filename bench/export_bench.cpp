// Benchmarks of the collective invoice export through the benchmark host (every host entry does
// its real work, nothing is recorded, the host times its own entries): the whole export at 10,
// 1,000 and 100,000 positions with the plug-in's own share apart from the host's; the two
// reference writers of the same bytes; fprintfWin and the formatter per call. Before any
// benchmark runs, both reference writers' bytes are checked equal to the plug-in's file at every
// size; a difference stops the program with exit status 1.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bench/bench_document.h"
#include "bench/host_entry_clock.h"
#include "bench/reference_writers.h"
#include "export/fprintf_win.h"
#include "format/format.h"
#include "host/host_entries.h"
#include "sim/host_model.h"
#include "sim/native_entries.h"

namespace {

constexpr int64_t kSizes[] = {10, 1000, 100000};

bench::BenchDocument& Document() {
  static bench::BenchDocument document = bench::PrepareSampleHost(bench::ScratchDirectory());
  return document;
}

// The clock's ticks per nanosecond, measured against the system clock over a short busy wait.
double TicksPerNanosecond() {
  static const double rate = [] {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point start = Clock::now();
    const uint64_t first = bench::ClockTicks();
    while (Clock::now() - start < std::chrono::milliseconds(50)) {
    }
    const uint64_t last = bench::ClockTicks();
    return static_cast<double>(last - first) /
           std::chrono::duration<double, std::nano>(Clock::now() - start).count();
  }();
  return rate;
}

// A host entry that does nothing, around the same hooks as every native entry.
__attribute__((noinline)) void EmptyHostEntry() {
  const sim::InsideHostEntry inside;
  benchmark::ClobberMemory();
}

// The ticks each host call adds outside its own measured interval (the clock reads and the
// bookkeeping around them), which land on the plug-in's side of the split: what a run of empty
// host entries takes in all, less what they measure inside.
double ScopeTicksOutside() {
  static const double ticks = [] {
    Document();  // the benchmark host, its entries timed
    constexpr int kCalls = 200000;
    bench::ResetHostEntryTotals();
    const uint64_t start = bench::ClockTicks();
    for (int i = 0; i < kCalls; ++i) EmptyHostEntry();
    const uint64_t all = bench::ClockTicks() - start;
    const uint64_t inside = bench::HostEntryTotalsNow().ticks;
    bench::ResetHostEntryTotals();
    return static_cast<double>(all - inside) / kCalls;
  }();
  return ticks;
}

void PluginExport(benchmark::State& state) {
  const int64_t positions = state.range(0);
  bench::BenchDocument& document = Document();
  uint64_t total = 0;
  uint64_t hostTicks = 0;
  uint64_t hostCalls = 0;
  for (auto _ : state) {
    bench::ResetHostEntryTotals();
    const uint64_t start = bench::ClockTicks();
    benchmark::DoNotOptimize(bench::RunExport(document, positions));
    total += bench::ClockTicks() - start;
    hostTicks += bench::HostEntryTotalsNow().ticks;
    hostCalls += bench::HostEntryTotalsNow().calls;
  }
  const double exported = static_cast<double>(positions) * static_cast<double>(state.iterations());
  const double host = static_cast<double>(hostTicks);
  const double own =
      static_cast<double>(total) - host - static_cast<double>(hostCalls) * ScopeTicksOutside();
  const double perPosition = TicksPerNanosecond() * exported;
  state.counters["ns_per_pos"] = static_cast<double>(total) / perPosition;
  state.counters["own_ns_per_pos"] = own / perPosition;
  state.counters["host_ns_per_pos"] = host / perPosition;
  state.counters["own_share_pct"] = 100.0 * own / static_cast<double>(total);
  state.counters["host_calls_per_pos"] = static_cast<double>(hostCalls) / exported;
  state.counters["host_blocks_out"] = sim::Host().OutstandingBlocks();
}

template <size_t (*Writer)(const bench::BenchDocument&, int64_t, char*, size_t)>
void ReferenceWriter(benchmark::State& state) {
  const int64_t positions = state.range(0);
  const bench::BenchDocument& document = Document();
  std::vector<char> buffer(bench::ReferenceBufferSize(document, positions));
  uint64_t total = 0;
  for (auto _ : state) {
    const uint64_t start = bench::ClockTicks();
    benchmark::DoNotOptimize(Writer(document, positions, buffer.data(), buffer.size()));
    benchmark::ClobberMemory();
    total += bench::ClockTicks() - start;
  }
  const double exported = static_cast<double>(positions) * static_cast<double>(state.iterations());
  state.counters["ns_per_pos"] = static_cast<double>(total) / (TicksPerNanosecond() * exported);
  state.counters["own_ns_per_pos"] = state.counters["ns_per_pos"];
}

// The ten field lines of a position, as the writer formats them.
struct Line {
  const char* name;
  const char* format;
  enum { kText, kDouble, kInt } kind;
  const char* text;
  double number;
};
const Line kLines[] = {
    {"Nazwa", "Nazwa=%s\n", Line::kText, "\x98ruba M8x40 ocynkowana", 0},
    {"Ilosc", "Ilosc=%.3f\n", Line::kDouble, nullptr, 250.0},
    {"CenaBrutto", "CenaBrutto=%.2f\n", Line::kDouble, nullptr, 36.29},
    {"Mag", "Mag=%d\n", Line::kInt, nullptr, 1},
};

void FprintfWinCall(benchmark::State& state) {
  const Line& line = kLines[state.range(0)];
  state.SetLabel(line.name);
  Document();
  HostFile file = HostFileOpen("fprintf_win.txt", "wt", 64, 0, -1);
  for (auto _ : state) {
    switch (line.kind) {
      case Line::kText:
        fprintfWin(file, line.format, line.text);
        break;
      case Line::kDouble:
        fprintfWin(file, line.format, line.number);
        break;
      case Line::kInt:
        fprintfWin(file, line.format, static_cast<int>(line.number));
        break;
    }
  }
  HostFileClose(file);
}

void FormatTextCall(benchmark::State& state) {
  const Line& line = kLines[state.range(0)];
  state.SetLabel(line.name);
  char buffer[256];
  for (auto _ : state) {
    size_t length = 0;
    switch (line.kind) {
      case Line::kText:
        length = FormatTextF(buffer, sizeof buffer, line.format, line.text);
        break;
      case Line::kDouble:
        length = FormatTextF(buffer, sizeof buffer, line.format, line.number);
        break;
      case Line::kInt:
        length = FormatTextF(buffer, sizeof buffer, line.format, static_cast<int>(line.number));
        break;
    }
    benchmark::DoNotOptimize(length);
    benchmark::ClobberMemory();
  }
}

// Both reference writers must write the plug-in's bytes at every size.
bool ReferenceBytesMatch() {
  bench::BenchDocument& document = Document();
  bool equal = true;
  for (const int64_t positions : kSizes) {
    if (bench::RunExport(document, positions) != 0) {
      std::fprintf(stderr, "bench: the export of %lld positions answered non-zero\n",
                   static_cast<long long>(positions));
      return false;
    }
    const std::string plugin = bench::WrittenInvoice();
    std::vector<char> buffer(bench::ReferenceBufferSize(document, positions));
    const struct {
      const char* name;
      size_t (*write)(const bench::BenchDocument&, int64_t, char*, size_t);
    } writers[] = {{"to_chars", bench::WriteWithToChars}, {"snprintf", bench::WriteWithSnprintf}};
    for (const auto& writer : writers) {
      const size_t length = writer.write(document, positions, buffer.data(), buffer.size());
      const std::string reference(buffer.data(), length);
      if (reference != plugin) {
        size_t at = 0;
        while (at < reference.size() && at < plugin.size() && reference[at] == plugin[at]) ++at;
        const size_t from = at > 40 ? at - 40 : 0;
        std::fprintf(stderr,
                     "bench: the %s writer differs from the plug-in at %lld positions, byte %zu "
                     "(%zu bytes against %zu):\n  writer: ...%s\n  plug-in: ...%s\n",
                     writer.name, static_cast<long long>(positions), at, reference.size(),
                     plugin.size(), reference.substr(from, 80).c_str(),
                     plugin.substr(from, 80).c_str());
        equal = false;
      }
    }
    std::fprintf(stderr, "bench: %lld positions: %zu bytes, reference writers %s\n",
                 static_cast<long long>(positions), plugin.size(), equal ? "equal" : "DIFFER");
  }
  return equal;
}

void Sizes(benchmark::internal::Benchmark* b) {
  for (const int64_t positions : kSizes) b->Arg(positions);
}

BENCHMARK(PluginExport)->Arg(10)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(PluginExport)->Arg(100000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(ReferenceWriter, bench::WriteWithToChars)
    ->Apply(Sizes)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(ReferenceWriter, bench::WriteWithSnprintf)
    ->Apply(Sizes)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(FprintfWinCall)->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);
BENCHMARK(FormatTextCall)->DenseRange(0, 3);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 2;
  if (!ReferenceBytesMatch()) return 1;
  std::fprintf(stderr,
               "bench: %.3f clock ticks a nanosecond; %.1f ticks of each host call land "
               "outside its measured interval\n",
               TicksPerNanosecond(), ScopeTicksOutside());
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
