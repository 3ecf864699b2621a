// Load, attach, detach and unload of the real plug-in DLL against an empty DLL with the same
// three entries, alternately, many times in one process under Wine, against the ZEFIRA.dll test
// double with the simulated host's call log off (the host's entries do their work, nothing is
// recorded). Prints the median, mean and minimum of a cycle for each DLL (and the median of each
// phase) and their differences, the plug-in's own share of a load; the first cycle of each (cold
// caches, the delay-loaded NOVRT.dll coming in) is shown apart.
//
//   load_bench [CYCLES [PLUGIN EMPTY]]     (default 200 cycles of the built DLLs)
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "host/host_types.h"
#include "sim/host_model.h"

namespace {

typedef int(__stdcall* AttachEntry)(const void*, char*);

constexpr unsigned kAttachOrdinal = 30001;

double Now() {
  static LARGE_INTEGER frequency = [] {
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    return f;
  }();
  LARGE_INTEGER counter;
  QueryPerformanceCounter(&counter);
  return static_cast<double>(counter.QuadPart) * 1e6 / static_cast<double>(frequency.QuadPart);
}

// One cycle's phases, in microseconds: LoadLibrary, the attach and the detach, FreeLibrary.
struct Cycle {
  double load = 0;
  double calls = 0;
  double unload = 0;
  double Total() const { return load + calls + unload; }
};

// Loads `file`, attaches with a context, detaches and unloads it. False when a step failed (the
// message says which).
bool RunCycle(const char* file, Cycle* cycle) {
  const double start = Now();
  HMODULE module = LoadLibraryA(file);
  const double loaded = Now();
  if (module == nullptr) {
    std::fprintf(stderr, "load_bench: %s did not load (error %lu)\n", file, GetLastError());
    return false;
  }
  const AttachEntry attach = reinterpret_cast<AttachEntry>(reinterpret_cast<void*>(
      GetProcAddress(module, reinterpret_cast<LPCSTR>(static_cast<ULONG_PTR>(kAttachOrdinal)))));
  char name[kPluginNameSize] = {};
  int context = 0;
  const int attached = attach != nullptr ? attach(&context, name) : -1;
  const int detached = attach != nullptr ? attach(nullptr, nullptr) : -1;
  const double called = Now();
  FreeLibrary(module);
  const double freed = Now();
  if (attached != 0 || detached != 0) {
    std::fprintf(stderr, "load_bench: %s: attach answered %d, detach %d\n", file, attached,
                 detached);
    return false;
  }
  *cycle = Cycle{loaded - start, called - loaded, freed - called};
  return true;
}

double Minimum(const std::vector<double>& values) {
  return *std::min_element(values.begin(), values.end());
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

double Mean(const std::vector<double>& values) {
  double sum = 0;
  for (const double v : values) sum += v;
  return sum / static_cast<double>(values.size());
}

// The medians and the mean of the cycles after the first, and the first apart.
void Report(const char* name, const std::vector<Cycle>& cycles) {
  std::vector<double> total, load, calls, unload;
  for (size_t i = 1; i < cycles.size(); ++i) {
    total.push_back(cycles[i].Total());
    load.push_back(cycles[i].load);
    calls.push_back(cycles[i].calls);
    unload.push_back(cycles[i].unload);
  }
  std::printf("%s_first_us %.1f\n", name, cycles.front().Total());
  std::printf("%s_median_us %.1f\n%s_mean_us %.1f\n%s_min_us %.1f\n", name, Median(total), name,
              Mean(total), name, Minimum(total));
  std::printf("%s_load_median_us %.1f\n%s_calls_median_us %.1f\n%s_unload_median_us %.1f\n", name,
              Median(load), name, Median(calls), name, Median(unload));
}

// The totals of the cycles after the first.
std::vector<double> Totals(const std::vector<Cycle>& cycles) {
  std::vector<double> total;
  for (size_t i = 1; i < cycles.size(); ++i) total.push_back(cycles[i].Total());
  return total;
}

void CountCall(const sim::Call&, void* context) { ++*static_cast<int*>(context); }

}  // namespace

int main(int argc, char** argv) {
  const int cycles = argc > 1 ? std::atoi(argv[1]) : 200;
  if (cycles < 2 || argc == 3 || argc > 4) {
    std::fprintf(stderr, "usage: load_bench [CYCLES (at least 2) [PLUGIN EMPTY]]\n");
    return 2;
  }
  const char* const pluginFile = argc == 4 ? argv[2] : QARN_PLUGIN_FILE;
  const char* const emptyFile = argc == 4 ? argv[3] : QARN_EMPTY_FILE;
  // The host library stays loaded, as it does in the host: its load is not the plug-in's.
  if (LoadLibraryA("ZEFIRA.dll") == nullptr) {
    std::fprintf(stderr, "load_bench: ZEFIRA.dll did not load (error %lu)\n", GetLastError());
    return 1;
  }
  sim::Host().Reset();
  sim::Host().RecordCalls(false);

  std::vector<Cycle> plugin, empty;
  for (int i = 0; i < cycles; ++i) {
    Cycle p, e;
    if (!RunCycle(pluginFile, &p) || !RunCycle(emptyFile, &e)) return 1;
    plugin.push_back(p);
    empty.push_back(e);
  }
  // One more cycle of the plug-in, watched, to count the host calls a cycle makes.
  int hostCalls = 0;
  sim::Host().SetCallObserver(CountCall, &hostCalls);
  Cycle watched;
  if (!RunCycle(pluginFile, &watched)) return 1;
  sim::Host().SetCallObserver(nullptr, nullptr);

  std::printf("cycles %d\n", cycles);
  std::printf("host_calls_per_cycle %d\n", hostCalls);
  Report("plugin", plugin);
  Report("empty", empty);
  // The minimum is the least disturbed cycle of each on a busy machine.
  std::printf("own_median_us %.1f\nown_mean_us %.1f\nown_min_us %.1f\n",
              Median(Totals(plugin)) - Median(Totals(empty)),
              Mean(Totals(plugin)) - Mean(Totals(empty)),
              Minimum(Totals(plugin)) - Minimum(Totals(empty)));
  return 0;
}
