// A collective-invoice run that stops at a line the host's memory could not carry: where it
// stops, and the host calls such a run makes. Shared by the core's tests and the real DLL's.
#pragma once

#include <vector>

#include "host/host_entries.h"

namespace stopped_run {

struct Case {
  const char* behaviour;
  int failingCalloc;  // HostCalloc's call number, 1 for the first of the run
  int position;       // where the run stops: the position (1-based),
  int line;           // the field line of its block (0 for Nazwa= ... 9 for Mag=),
  int block;          // and fprintfWin's block (1 formatting, 2 conversion)
};

// Runs of three plain exportable records (unit value below 100, no article key): ten lines of
// two blocks each per position, so HostCalloc n is line (n-1)/2 of all, block 2 when n is even.
inline const std::vector<Case>& Cases() {
  static const std::vector<Case> cases = {
      {"formatting block of the first line", 1, 1, 0, 1},
      {"conversion block of the first line", 2, 1, 0, 2},
      {"formatting block of the VAT line", 13, 1, 6, 1},
      {"conversion block of the second position's unit", 26, 2, 2, 2},
      {"the very last line of the document", 60, 3, 9, 2},
  };
  return cases;
}
inline constexpr int kRecords = 3;

// The host calls of such a run: every line before the failing one written with both blocks,
// the failing line's memory message, then the progress indicator and the file closed, and
// nothing more (no further read, no message of success).
inline std::vector<unsigned> Calls(const Case& c) {
  const std::vector<unsigned> line = {kOrdHostCalloc,     kOrdHostCalloc, kOrdHostConvertText,
                                      kOrdHostFilePrintf, kOrdHostFree,   kOrdHostFree};
  constexpr int kVatLine = 6;
  std::vector<unsigned> calls = {kOrdHostFileOpen, kOrdHostFilePrintf, kOrdHostTodayText,
                                 kOrdHostFilePrintf, kOrdHostProgressOpen};
  for (int position = 1; position <= c.position; ++position) {
    if (position == 1) calls.insert(calls.end(), {kOrdHostProgressStep, kOrdHostProgressPoll});
    calls.insert(calls.end(), {kOrdHostReadRecord, kOrdHostFilePrintf});
    const int lines = position < c.position ? 10 : c.line;
    for (int l = 0; l < lines; ++l) {
      if (l == kVatLine) calls.push_back(kOrdHostVatText);
      calls.insert(calls.end(), line.begin(), line.end());
    }
  }
  if (c.line == kVatLine) calls.push_back(kOrdHostVatText);
  if (c.block == 1) {
    calls.insert(calls.end(), {kOrdHostCalloc, kOrdHostErrorMessage});
  } else {
    calls.insert(calls.end(), {kOrdHostCalloc, kOrdHostCalloc, kOrdHostErrorMessage, kOrdHostFree});
  }
  calls.insert(calls.end(), {kOrdHostProgressClose, kOrdHostFileClose});
  return calls;
}

}  // namespace stopped_run
