// A collective-invoice run that stops at a line: one the host's memory could not carry, or one
// the host's file function could not write (a full disk). Where it stops, the host calls such a
// run makes, what the user is told and what the file holds. Shared by the core's tests and the
// real DLL's.
#pragma once

#include <string>
#include <vector>

#include "host/host_entries.h"
#include "tests/common/document_fixture.h"

namespace stopped_run {

inline constexpr int kRecords = 3;

// Record n (from 1) of such a run: one unit of "Towar n", symbol "Sn", its own prices.
inline fixture::DocumentFields Record(int n) {
  return fixture::PlainFields("Towar " + std::to_string(n), "S" + std::to_string(n));
}

// Its block as the file holds it, line by line, line ends left out.
inline std::vector<std::string> BlockLines(int n) {
  const std::string number = (n < 10 ? "0" : "") + std::to_string(n);
  return {"[Poz" + number + "]",
          "Nazwa=Towar " + std::to_string(n),
          "Symbol=S" + std::to_string(n),
          "Jm=szt",
          "Ilosc=1.000",
          "PKWIU=10.71",
          "Rabat=0.00",
          "Vat=23",
          "CenaNetto=1.23",
          "CenaBrutto=1.51",
          "Mag=2"};
}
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

// ---- the stops: a line without host memory, a line the host could not write -------------------

enum class Fault {
  kNoMemory,     // HostCalloc's nth call answers null (either block of fprintfWin's line)
  kWriteFailed,  // HostFilePrintf's nth call answers -1 and writes nothing (a full disk)
};

struct Stop {
  const char* behaviour;
  Fault fault;
  int failingCall;  // the call's number among HostCalloc's or HostFilePrintf's, 1 for the first
  // Where the run stops: position 0 for a fixed block ([Info] then [Dokument]), otherwise the
  // position (1-based) and its line (-1 for [PozNN], 0 for Nazwa= ... 9 for Mag=).
  int position;
  int line;
  int block;  // without memory: fprintfWin's block that was missing (1 formatting, 2 conversion)
};

// Ten lines of two blocks each per position, so HostCalloc n is line (n-1)/2 of all, block 2 when
// n is even. HostFilePrintf 1 writes [Info], 2 [Dokument], then eleven per position: [PozNN] and
// the ten field lines.
inline const std::vector<Stop>& Stops() {
  static const std::vector<Stop> stops = {
      {"no formatting block for the first line", Fault::kNoMemory, 1, 1, 0, 1},
      {"no conversion block for the first line", Fault::kNoMemory, 2, 1, 0, 2},
      {"no formatting block for the VAT line", Fault::kNoMemory, 13, 1, kVatLine, 1},
      {"no conversion block for the second position's unit", Fault::kNoMemory, 26, 2, 2, 2},
      {"no memory for the very last line of the document", Fault::kNoMemory, 60, 3, 9, 2},
      {"the [Info] block not written", Fault::kWriteFailed, 1, 0, 0, 0},
      {"the [Dokument] block not written", Fault::kWriteFailed, 2, 0, 0, 0},
      {"the first [PozNN] line not written", Fault::kWriteFailed, 3, 1, -1, 0},
      {"the first name line not written", Fault::kWriteFailed, 4, 1, 0, 0},
      {"the first VAT line not written", Fault::kWriteFailed, 10, 1, kVatLine, 0},
      {"the second position's header not written", Fault::kWriteFailed, 14, 2, -1, 0},
      {"the very last line of the document not written", Fault::kWriteFailed, 35, 3, 9, 0},
  };
  return stops;
}

// What the user is told, in UTF-8: the memory message of fprintfWin, or that the invoice was not
// saved. Nothing else is shown: no message of success or of a read.
inline std::string ErrorText(const Stop& stop) {
  return stop.fault == Fault::kNoMemory
             ? "Nie udało się zająć pamięci dla zmiennej w funkcji fprintfWin"
             : "Nie udało się zapisać faktury do pliku";
}

// The host calls of such a run: every line before the failing one written; the failing line's
// memory message, or its write handed to the host; then the progress indicator (when open) and
// the file closed, and the message that the invoice was not saved after a refused write. No
// further read.
inline std::vector<unsigned> Calls(const Stop& stop) {
  const std::vector<unsigned> line = {kOrdHostCalloc,     kOrdHostCalloc, kOrdHostConvertText,
                                      kOrdHostFilePrintf, kOrdHostFree,   kOrdHostFree};
  if (stop.position == 0) {
    std::vector<unsigned> calls = {kOrdHostFileOpen, kOrdHostFilePrintf};
    if (stop.failingCall == 2) calls.insert(calls.end(), {kOrdHostTodayText, kOrdHostFilePrintf});
    calls.insert(calls.end(), {kOrdHostFileClose, kOrdHostErrorMessage});
    return calls;
  }
  std::vector<unsigned> calls = CallsUpTo(stop.position, stop.line < 0 ? 0 : stop.line);
  if (stop.line == kVatLine) calls.push_back(kOrdHostVatText);
  if (stop.fault == Fault::kNoMemory) {
    if (stop.block == 1) {
      calls.insert(calls.end(), {kOrdHostCalloc, kOrdHostErrorMessage});
    } else {
      calls.insert(calls.end(),
                   {kOrdHostCalloc, kOrdHostCalloc, kOrdHostErrorMessage, kOrdHostFree});
    }
    calls.insert(calls.end(), {kOrdHostProgressClose, kOrdHostFileClose});
    return calls;
  }
  if (stop.line >= 0) calls.insert(calls.end(), line.begin(), line.end());
  calls.insert(calls.end(), {kOrdHostProgressClose, kOrdHostFileClose, kOrdHostErrorMessage});
  return calls;
}

// The records read: every one up to the stopped position's.
inline size_t RecordsRead(const Stop& stop) { return static_cast<size_t>(stop.position); }

// The file such a run leaves, with line feeds (the Win32 tests store each as CRLF): the lines of
// the fixed blocks and the positions before the failing line, and nothing of that line.
inline std::string File(const Stop& stop) {
  const std::vector<std::string> header = fixture::InvoiceHeaderLines();
  const size_t headerLines = stop.position != 0 ? header.size() : stop.failingCall == 2 ? 3 : 0;
  std::string file;
  for (size_t l = 0; l < headerLines; ++l) file += header[l] + "\n";
  for (int position = 1; position <= stop.position; ++position) {
    const std::vector<std::string> block = BlockLines(position);
    const size_t kept =
        position < stop.position ? block.size() : static_cast<size_t>(1 + stop.line);
    for (size_t l = 0; l < kept; ++l) file += block[l] + "\n";
  }
  return file;
}

}  // namespace stopped_run
