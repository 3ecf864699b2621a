// The benchmarks' document: the shipped sample's records cycled until they make the wanted
// number of positions, scripted into the simulated host with the call log off (every host entry
// does its real work, and nothing of the host grows with the document), and the same positions'
// values resolved once for the reference writers.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace bench {

// One position's values as the invoice file shows them before formatting: texts already in
// Windows-1250, numbers in the host's scales (quantity and discount in thousandths, prices in
// ten-thousandths).
struct PositionValues {
  std::string name;
  std::string symbol;
  std::string unit;
  std::string classification;
  std::string vat;
  int32_t quantity = 0;
  double discount = 0;
  double net = 0;
  double gross = 0;
  int16_t warehouse = 0;
};

struct BenchDocument {
  std::string today;
  std::vector<PositionValues> cycle;  // the positions of one pass over the sample's records
  size_t recordsPerCycle = 0;
  std::vector<size_t> positionRecords;  // the record index of each position of a pass
};

// Loads the sample, scripts sim::Host() with it (call log off, files into `directory`, every
// host entry timed: bench/host_entry_clock.h) and resolves its positions. Aborts with a message
// when the sample cannot be read.
BenchDocument PrepareSampleHost(const std::string& directory);

// The number of records the host hands over so that they make `positions` positions.
int32_t RecordCountFor(const BenchDocument& document, int64_t positions);

// A scratch directory for the invoice file, made once per process and removed at exit.
const std::string& ScratchDirectory();

// Runs document action 23 over `positions` positions through the handler the plug-in put in
// table 112's slot (the hook is installed on the first call). Returns the action's answer.
int32_t RunExport(const BenchDocument& document, int64_t positions);

// The invoice file the last export wrote, as the host stored it, and its size (read from the
// disk without reading the file in).
std::string WrittenInvoice();
size_t WrittenInvoiceSize();

}  // namespace bench
