// qarn-host's command line. Every host setting of the document's [Host] block has an option of
// its own, which replaces the document's value; the values are read by the same parsers.
#include <limits>

#include "host/host_types.h"
#include "tools/host/qarn_host.h"

namespace qarn_host {
namespace {

// Printed verbatim by --help. --engine-reason is accepted by ParseOptions but is not listed here.
constexpr char kUsage[] =
    "usage: tools/qarn-host [OPTIONS] DOCUMENT\n"
    "\n"
    "Runs DOCUMENT (samples/dokument_zbiorczy.txt shows the format) through the plug-in in the\n"
    "simulated host: attach, document action 23, detach. Shows every message and dialog the\n"
    "plug-in raised as the host draws it, the invoice file in UTF-8 and a one-line summary.\n"
    "\n"
    "Host settings (each replaces the document's [Host] setting):\n"
    "  --sizes d_dek=N,Qarn_wyc=N|brak,k9=N   record sizes of the host's tables (brak: missing)\n"
    "  --pytaj N|brak                         the \"Pytaj\" setting (brak: absent)\n"
    "  --missing ORD[,ORD...]                 host entries ZEFIRA lacks (engine dll)\n"
    "  --answer Abort|Retry|Ignore[,...]      answers of the missing-entry dialog, in order;\n"
    "                                         Abort when they run out (engine dll)\n"
    "  --fail-read INDEX                      HostReadRecord of record INDEX fails\n"
    "  --fail-calloc N                        the Nth HostCalloc call answers null\n"
    "  --fail-write N                         the Nth HostFilePrintf call writes nothing and\n"
    "                                         answers -1, as on a full disk\n"
    "  --fail-close                           HostFileClose answers -1: the file's last\n"
    "                                         write did not reach the disk\n"
    "  --plugin FILE                          the DLL to load instead of the plug-in's own\n"
    "                                         build (engine dll)\n"
    "Run:\n"
    "  --report                               call entry 30008 with 1 after the attach\n"
    "  --repeat N                             cycle the document's records until N positions\n"
    "  --out DIR                              where the invoice file is written\n"
    "  --no-file                              do not show the invoice file\n"
    "  --trace                                every host call as it happens, one line each\n"
    "  --engine native|dll                    native: the plug-in's core built for this\n"
    "                                         machine; dll: the real DLL under Wine\n";

// The bounds of int32_t, so the static_casts after ParseWholeNumber cannot overflow.
constexpr int64_t kMaxIndex = std::numeric_limits<int32_t>::max();
constexpr int64_t kMinSetting = std::numeric_limits<int32_t>::min();

// Fail writes one line prefixed "qarn-host: " and returns false, so a caller can return its result
// directly.
struct OptionError {
  std::string* error;
  bool Fail(const std::string& what) {
    *error = std::string(kProgramName) + ": " + what;
    return false;
  }
};

// Parses into a local map and merges only after every item has parsed, so a bad item leaves *sizes
// unchanged. For example, "d_dek=12,k9=brak" sets two tables. A repeated table name keeps its last
// value.
bool ParseSizes(const std::string& text, std::map<int, std::optional<int16_t>>* sizes,
                std::string* expected) {
  *expected = "d_dek=N, Qarn_wyc=N or k9=N separated by commas (N a record size or brak)";
  std::map<int, std::optional<int16_t>> parsed;
  size_t start = 0;
  // The <= comparison turns a trailing comma or an empty text into an empty item. That item has no
  // '=' and fails.
  while (start <= text.size()) {
    const size_t comma = text.find(',', start);
    const std::string item = text.substr(start, comma == std::string::npos ? comma : comma - start);
    const size_t eq = item.find('=');
    // An item without '=' gives table 0. The || then short-circuits, so substr(eq + 1) never runs
    // with npos.
    const int table = eq == std::string::npos ? 0 : sample::TableNumberOfName(item.substr(0, eq));
    std::string ignored;
    if (table == 0 || !sample::ParseTableSize(item.substr(eq + 1), &parsed[table], &ignored)) {
      return false;
    }
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  // Entries for tables not named here keep their earlier values, so several --sizes options add
  // up.
  for (const auto& size : parsed) (*sizes)[size.first] = size.second;
  return true;
}

}  // namespace

const char* Usage() { return kUsage; }

// Later options overwrite earlier ones, except that table sizes merge by table.
bool ParseOptions(const std::vector<std::string>& arguments, Options* options, std::string* error) {
  OptionError fail{error};
  for (size_t i = 0; i < arguments.size(); ++i) {
    std::string option = arguments[i];
    // An argument not starting with "--" is the document, and only one is allowed. A lone "--" is
    // treated as an option and is reported as unknown.
    if (option.size() < 2 || option.compare(0, 2, "--") != 0) {
      if (!options->document.empty()) {
        return fail.Fail("expected one DOCUMENT, found a second: \"" + option + "\"");
      }
      options->document = option;
      continue;
    }
    // --option=value or --option value, for the options that take one.
    std::optional<std::string> inlineValue;
    // The split is at the first '=', so "--sizes=d_dek=12" gives option "--sizes" and value
    // "d_dek=12".
    const size_t eq = option.find('=');
    if (eq != std::string::npos) {
      inlineValue = option.substr(eq + 1);
      option = option.substr(0, eq);
    }
    // A flag given with "=" fails, even with an empty value: "--trace=" is rejected.
    auto flag = [&](bool* field) {
      if (inlineValue) return fail.Fail(option + " takes no value, found \"" + *inlineValue + "\"");
      *field = true;
      return true;
    };
    if (option == "--help") {
      if (!flag(&options->help)) return false;
      continue;
    }
    if (option == "--report") {
      if (!flag(&options->report)) return false;
      continue;
    }
    if (option == "--trace") {
      if (!flag(&options->trace)) return false;
      continue;
    }
    if (option == "--fail-close") {
      if (!flag(&options->failClose)) return false;
      continue;
    }
    if (option == "--no-file") {
      // The flag is stored in a throwaway local only to reject an inline value; the real effect is
      // clearing showFile.
      bool noFile = false;
      if (!flag(&noFile)) return false;
      options->showFile = false;
      continue;
    }

    std::string value;
    if (inlineValue) {
      value = *inlineValue;
    } else if (i + 1 < arguments.size()) {
      // The next argument is taken as the value even when it starts with "--". For example, "--out
      // --trace" makes "--trace" the directory.
      value = arguments[++i];
    } else {
      return fail.Fail("expected a value after " + option);
    }
    std::string expected;
    int64_t number = 0;
    // Every branch sets expected, either directly or through the parser, before it calls bad.
    auto bad = [&] { return fail.Fail(sample::ExpectedAfter(expected, option, value)); };
    if (option == "--engine") {
      if (value != "native" && value != "dll") {
        expected = "native or dll";
        return bad();
      }
      options->engine = value;
    } else if (option == "--engine-reason") {  // from tools/qarn-host
      // Stored as given, with no check, including an empty value.
      options->engineReason = value;
    } else if (option == "--sizes") {
      if (!ParseSizes(value, &options->tableSizes, &expected)) return bad();
    } else if (option == "--pytaj") {
      if (value == "brak") {
        // Sets the outer optional around an empty inner one, meaning "given as absent". That
        // differs from not given at all, which keeps the document's value.
        options->pytaj = std::optional<int32_t>();
      } else {
        if (!sample::ParseWholeNumber(value, kMinSetting, kMaxIndex, &number, &expected)) {
          expected += " or brak";
          return bad();
        }
        options->pytaj = std::optional<int32_t>(static_cast<int32_t>(number));
      }
    } else if (option == "--missing") {
      std::vector<unsigned> ordinals;
      if (!sample::ParseOrdinalList(value, &ordinals, &expected)) return bad();
      options->missing = ordinals;
    } else if (option == "--answer") {
      std::vector<sample::DialogAnswer> answers;
      if (!sample::ParseAnswerList(value, &answers, &expected)) return bad();
      options->answers = answers;
    } else if (option == "--fail-read") {
      // --fail-read is a record index and may be 0. The call counts of --fail-calloc and
      // --fail-write start at 1.
      if (!sample::ParseWholeNumber(value, 0, kMaxIndex, &number, &expected)) return bad();
      options->failRead = static_cast<int32_t>(number);
    } else if (option == "--fail-calloc") {
      if (!sample::ParseWholeNumber(value, 1, kMaxIndex, &number, &expected)) return bad();
      options->failCalloc = static_cast<int32_t>(number);
    } else if (option == "--fail-write") {
      if (!sample::ParseWholeNumber(value, 1, kMaxIndex, &number, &expected)) return bad();
      options->failWrite = static_cast<int32_t>(number);
    } else if (option == "--plugin") {
      if (value.empty()) {
        expected = "a DLL file";
        return bad();
      }
      options->plugin = value;
    } else if (option == "--repeat") {
      // 0 is accepted and asks for no positions.
      if (!sample::ParseWholeNumber(value, 0, kMaxIndex, &number, &expected)) return bad();
      options->repeat = static_cast<int32_t>(number);
    } else if (option == "--out") {
      if (value.empty()) {
        expected = "a directory";
        return bad();
      }
      options->outDir = value;
    } else {
      return fail.Fail("unknown option " + option + " (see --help)");
    }
  }
  // --help alone needs no document. Parsing still checks every argument, so a bad option after
  // --help still fails.
  if (options->document.empty() && !options->help) {
    return fail.Fail("expected a DOCUMENT (see --help)");
  }
  return true;
}

}  // namespace qarn_host
