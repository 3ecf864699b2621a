// A collective-invoice run that stops at a line: one the host's memory could not carry, or one
// the host's file function could not write (a full disk). Where it stops, and the host calls
// such a run makes. Shared by the core's tests and the real DLL's.
#pragma once

#include <string>
#include <vector>

#include "host/host_entries.h"

namespace stopped_run {

inline constexpr int kRecords = 3;
inline constexpr int kLinesPerPosition = 10;  // the field lines after [PozNN]
inline constexpr int kVatLine = 6;            // Vat=, the line that asks the host for its text

// The host calls of a run of plain exportable records (unit value below 100, no article key) up
// to position `position`, whose first `lines` field lines are written in full: [PozNN] through
// HostFilePrintf, every field line through fprintfWin's two blocks.
inline std::vector<unsigned> CallsUpTo(int position, int lines) {
  const std::vector<unsigned> line = {kOrdHostCalloc,     kOrdHostCalloc, kOrdHostConvertText,
                                      kOrdHostFilePrintf, kOrdHostFree,   kOrdHostFree};
  std::vector<unsigned> calls = {kOrdHostFileOpen, kOrdHostFilePrintf, kOrdHostTodayText,
                                 kOrdHostFilePrintf, kOrdHostProgressOpen};
  for (int p = 1; p <= position; ++p) {
    if (p == 1) calls.insert(calls.end(), {kOrdHostProgressStep, kOrdHostProgressPoll});
    calls.insert(calls.end(), {kOrdHostReadRecord, kOrdHostFilePrintf});
    const int written = p < position ? kLinesPerPosition : lines;
    for (int l = 0; l < written; ++l) {
      if (l == kVatLine) calls.push_back(kOrdHostVatText);
      calls.insert(calls.end(), line.begin(), line.end());
    }
  }
  return calls;
}

// ---- a line without host memory ------------------------------------------------------------

struct Case {
  const char* behaviour;
  int failingCalloc;  // HostCalloc's call number, 1 for the first of the run
  int position;       // where the run stops: the position (1-based),
  int line;           // the field line of its block (0 for Nazwa= ... 9 for Mag=),
  int block;          // and fprintfWin's block (1 formatting, 2 conversion)
};

// Ten lines of two blocks each per position, so HostCalloc n is line (n-1)/2 of all, block 2
// when n is even.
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

// Every line before the failing one written with both blocks, the failing line's memory
// message, then the progress indicator and the file closed, and nothing more (no further read,
// no message of success).
inline std::vector<unsigned> Calls(const Case& c) {
  std::vector<unsigned> calls = CallsUpTo(c.position, c.line);
  if (c.line == kVatLine) calls.push_back(kOrdHostVatText);
  if (c.block == 1) {
    calls.insert(calls.end(), {kOrdHostCalloc, kOrdHostErrorMessage});
  } else {
    calls.insert(calls.end(), {kOrdHostCalloc, kOrdHostCalloc, kOrdHostErrorMessage, kOrdHostFree});
  }
  calls.insert(calls.end(), {kOrdHostProgressClose, kOrdHostFileClose});
  return calls;
}

// ---- a line the host could not write -------------------------------------------------------

struct WriteCase {
  const char* behaviour;
  int failingPrintf;  // HostFilePrintf's call number, 1 for the [Info] block
  // Where it stops: position 0 for a fixed block; otherwise the position (1-based) and its line
  // (-1 for [PozNN], 0 for Nazwa= ... 9 for Mag=).
  int position;
  int line;
};

// HostFilePrintf 1 writes [Info], 2 [Dokument], then eleven per position: [PozNN] and the ten
// field lines.
inline const std::vector<WriteCase>& WriteCases() {
  static const std::vector<WriteCase> cases = {
      {"the [Info] block", 1, 0, 0},
      {"the [Dokument] block", 2, 0, 0},
      {"the first [PozNN] line", 3, 1, -1},
      {"the first name line", 4, 1, 0},
      {"the first VAT line", 10, 1, kVatLine},
      {"the second position's header", 14, 2, -1},
      {"the very last line of the document", 35, 3, 9},
  };
  return cases;
}

// The lines before the failing one written, the failing one handed to the host (which answers
// -1 and writes nothing), then the progress indicator (when open) and the file closed and the
// message that the invoice was not saved; no further read, no message of success.
inline std::vector<unsigned> WriteCalls(const WriteCase& c) {
  std::vector<unsigned> calls;
  if (c.position == 0) {
    calls = {kOrdHostFileOpen, kOrdHostFilePrintf};
    if (c.failingPrintf == 2) calls.insert(calls.end(), {kOrdHostTodayText, kOrdHostFilePrintf});
    calls.insert(calls.end(), {kOrdHostFileClose, kOrdHostErrorMessage});
    return calls;
  }
  calls = CallsUpTo(c.position, c.line < 0 ? 0 : c.line);
  if (c.line >= 0) {
    if (c.line == kVatLine) calls.push_back(kOrdHostVatText);
    calls.insert(calls.end(), {kOrdHostCalloc, kOrdHostCalloc, kOrdHostConvertText,
                               kOrdHostFilePrintf, kOrdHostFree, kOrdHostFree});
  }
  calls.insert(calls.end(), {kOrdHostProgressClose, kOrdHostFileClose, kOrdHostErrorMessage});
  return calls;
}

// How many lines of the position blocks reach the file: whole blocks before the stop, and of
// the stopped position the lines before the failing one ([PozNN] counted).
inline int WrittenBlockLines(int position, int line) {
  if (position == 0) return 0;
  return (position - 1) * (kLinesPerPosition + 1) + (line < 0 ? 0 : 1 + line);
}

}  // namespace stopped_run
