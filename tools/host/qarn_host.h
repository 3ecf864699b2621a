// qarn-host: runs a collective document through the plug-in in the simulated host and shows what
// a person at the host would see: every message and dialog the plug-in raised, drawn as the
// text-mode host draws it, then the invoice file in UTF-8, then a one-line summary.
//
//   qarn-host [OPTIONS] DOCUMENT
//
// One source, two programs. Natively the plug-in's portable core is linked in (engine native);
// on Win32 the program loads the real qarn_zak_fakt_zbiorcza.dll against the ZEFIRA.dll double
// (engine dll). Both take the same options and print the same output. tools/qarn-host picks and
// builds the program.
#pragma once

#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "tools/sample/sample_document.h"

namespace qarn_host {

inline constexpr char kProgramName[] = "qarn-host";

struct Options {
  std::string document;
  std::string engine;        // "native" or "dll" as asked; "" for this program's own
  std::string engineReason;  // why the engine was chosen (tools/qarn-host says)
  // Host settings from the command line; each replaces the document's [Host] setting.
  std::map<int, std::optional<int16_t>> tableSizes;
  std::optional<std::optional<int32_t>> pytaj;  // given: a value or absent
  std::optional<std::vector<unsigned>> missing;
  std::optional<std::vector<sample::DialogAnswer>> answers;
  std::optional<int32_t> failRead;
  std::optional<int32_t> failCalloc;
  std::optional<int32_t> failWrite;
  bool failClose = false;
  std::string plugin;  // engine dll: the DLL to load; "" for qarn_zak_fakt_zbiorcza.dll
  bool report = false;
  std::string outDir;  // "" for the current directory
  bool trace = false;
  std::optional<int32_t> repeat;  // positions to generate by cycling the document's records
  bool showFile = true;
  bool help = false;
};

// The options in `arguments` (without the program's name); later options win. On a malformed
// option returns false with one line in `error`.
bool ParseOptions(const std::vector<std::string>& arguments, Options* options, std::string* error);
// The usage text of --help.
const char* Usage();

// The whole program: options, document, run, output. Writes what a person sees to `out` and a
// one-line error to `err`; `terminal` draws emphasis in bold. Returns the exit status: 0 for a
// run whose attach was accepted and that left no host block out, 1 for a plug-in that did not
// load, refused the attach or left a block out, 2 for a malformed document or option (nothing
// run, no file written).
int RunQarnHost(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err,
                bool terminal);

}  // namespace qarn_host
