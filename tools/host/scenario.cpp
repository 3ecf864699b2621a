// One qarn-host run: the document and the options make a scenario, the engine runs the plug-in
// in it (load, attach, report, document action 23, detach), and what a person would see is drawn
// as it happens. Nothing grows with the document's length: the simulated host keeps no call
// log, every call is shown (or traced) as it happens, and the invoice file is read back line by
// line.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>
#include <system_error>

#include "export/document_hook.h"
#include "export/invoice_writer.h"
#include "host/host_types.h"
#include "sim/host_model.h"
#include "tools/host/call_trace.h"
#include "tools/host/engine.h"
#include "tools/host/host_screen.h"
#include "tools/host/invoice_file_view.h"
#include "tools/host/qarn_host.h"

namespace qarn_host {

const char* g_runStep = "the run";

namespace {

constexpr char kSeparator[] = " \u00B7 ";
constexpr unsigned kMessageBoxButtons = 0xF;  // the style's button group

// What the run shows while the plug-in works; the context of the host's call observer.
struct Screen {
  std::ostream* out = nullptr;
  bool trace = false;
  bool bold = false;
  int shown = 0;  // messages, dialogs and platform boxes drawn
};

// "1 position", "2 positions".
std::string Counted(int count, const std::string& one, const std::string& many) {
  return std::to_string(count) + " " + (count == 1 ? one : many);
}

std::string MazoviaTitle(const std::string& mazovia) {
  return Render(MazoviaCells(mazovia), false);
}

const char* ButtonName(int answer) {
  switch (answer) {
    case 1:
      return "OK";
    case 2:
      return "Cancel";
    case 3:
      return "Abort";
    case 4:
      return "Retry";
    case 5:
      return "Ignore";
    case 6:
      return "Yes";
    case 7:
      return "No";
    default:
      return "no answer";
  }
}

std::vector<int> ButtonsOf(unsigned style) {
  switch (style & kMessageBoxButtons) {
    case 1:
      return {1, 2};
    case 2:
      return {3, 4, 5};
    case 3:
      return {6, 7, 2};
    case 4:
      return {6, 7};
    case 5:
      return {4, 2};
    default:
      return {1};
  }
}

// The host's messages and dialog 1194, drawn as the host would draw them.
void DrawHostCall(Screen& screen, const sim::Call& call) {
  const std::vector<std::string>& t = call.texts;
  const std::vector<int64_t>& n = call.ints;
  std::ostream& out = *screen.out;
  switch (call.ordinal) {
    case kOrdHostMessage:
      if (t.size() < 2 || n.size() < 3) return;
      DrawBox(out, MazoviaTitle(t[0]), LayOutHostText(t[1]), "HostMessage " + HexNumber(n[2]),
              screen.bold);
      break;
    case kOrdHostMessageF:
      if (t.size() < 3 || n.size() < 3) return;
      DrawBox(out, MazoviaTitle(t[0]), LayOutHostText(t[2]), "HostMessageF " + HexNumber(n[2]),
              screen.bold);
      break;
    case kOrdHostErrorMessage:
      if (t.empty()) return;
      DrawBox(out, "", LayOutHostText(t[0]), "HostErrorMessage", screen.bold);
      break;
    case kOrdHostShowDialog: {
      if (t.empty() || n.size() < 5) return;
      // The observer runs before the entry returns, so the value the dialog left is still at
      // the address the plug-in gave: the notice setting, before and after.
      std::string label = "HostShowDialog, setting " + std::to_string(n[4]);
      if (n[1] != 0) {
        int16_t left = 0;
        std::memcpy(&left, reinterpret_cast<const void*>(static_cast<intptr_t>(n[1])), sizeof left);
        label += " \u2192 " + std::to_string(left);
      }
      DrawBox(out, "dialog " + std::to_string(n[0]), LayOutHostText(t[0]), label, screen.bold);
      break;
    }
    default:
      return;
  }
  ++screen.shown;
}

void Observe(const sim::Call& call, void* context) {
  Screen& screen = *static_cast<Screen*>(context);
  if (screen.trace) *screen.out << TraceLine(call) << '\n';
  DrawHostCall(screen, call);
}

void DrawPlatformBox(Screen& screen, const PlatformBox& box) {
  std::vector<ScreenLine> lines = LayOutPlainText(box.text);
  lines.push_back({});
  std::string buttons;
  for (int button : ButtonsOf(box.style)) {
    buttons += std::string(buttons.empty() ? "" : "   ") + "[ " + ButtonName(button) + " ]";
  }
  lines.push_back(CentredLine(buttons));
  DrawBox(*screen.out, Render(Windows1250Cells(box.caption), false), lines,
          "MessageBoxA " + HexNumber(box.style) + " \u2192 " + ButtonName(box.answer), screen.bold);
  ++screen.shown;
}

// The document's records the host hands over for `positions` positions: the records repeat
// until that many of them are positions.
bool RecordCountFor(const sample::Document& document, const std::string& path, int32_t positions,
                    int32_t* count, std::string* error) {
  std::vector<size_t> positionIndexes;
  for (size_t i = 0; i < document.records.size(); ++i) {
    if (sample::IsPosition(document.records[i])) positionIndexes.push_back(i);
  }
  if (positions == 0) {
    *count = 0;
    return true;
  }
  if (positionIndexes.empty()) {
    *error = path +
             ": --repeat needs a document with a position (a record with a name and a "
             "quantity)";
    return false;
  }
  const int64_t perCycle = static_cast<int64_t>(positionIndexes.size());
  const int64_t cycles = (positions - 1) / perCycle;
  const int64_t rest = positions - cycles * perCycle;  // 1 to perCycle
  const int64_t total = cycles * static_cast<int64_t>(document.records.size()) +
                        static_cast<int64_t>(positionIndexes[static_cast<size_t>(rest - 1)]) + 1;
  if (total > std::numeric_limits<int32_t>::max()) {
    *error =
        path + ": --repeat " + std::to_string(positions) + " needs more than 2147483647 records";
    return false;
  }
  *count = static_cast<int32_t>(total);
  return true;
}

// The command line's host settings replace the document's.
void ApplyOptions(const Options& options, sample::HostSettings* host) {
  for (const auto& size : options.tableSizes) host->tableSizes[size.first] = size.second;
  if (options.pytaj) host->pytaj = *options.pytaj;
  if (options.missing) {
    host->missingOrdinals = *options.missing;
    host->missingOrdinalsAt.clear();
  }
  if (options.answers) {
    host->answers = *options.answers;
    host->answersAt.clear();
  }
  if (options.failRead) host->failingRead = options.failRead;
  if (options.failCalloc) host->failingCalloc = options.failCalloc;
  if (options.failWrite) host->failingWrite = options.failWrite;
  if (options.failClose) host->failingClose = true;
}

// Settings that only the DLL's own loading can honour: the native engine says so and stops.
bool CheckEngine(const Options& options, const sample::HostSettings& host, std::string* error) {
  const std::string program = std::string(kProgramName) + ": ";
  if (!options.engine.empty() && options.engine != kEngineName) {
    *error = program + "this program is engine " + kEngineName + "; tools/qarn-host --engine " +
             options.engine + " runs engine " + options.engine;
    return false;
  }
  if (kEngineLoadsDll) return true;
  const char* why =
      " needs engine dll: the native engine loads no DLL, so no host entry can be missing and "
      "no missing-entry dialog is shown (tools/qarn-host --engine dll)";
  if (!host.missingOrdinals.empty()) {
    *error = host.missingOrdinalsAt.empty() ? program + "--missing" + why
                                            : host.missingOrdinalsAt + ": Brak=" + why;
    return false;
  }
  if (!host.answers.empty()) {
    *error = host.answersAt.empty() ? program + "--answer" + why
                                    : host.answersAt + ": Odpowiedzi=" + why;
    return false;
  }
  if (!options.plugin.empty()) {
    *error = program +
             "--plugin needs engine dll: the native engine loads no DLL (tools/qarn-host "
             "--engine dll)";
    return false;
  }
  return true;
}

std::string FirstLine(const Options& options) {
  std::string line = std::string("engine ") + kEngineName + ": " + kEngineDescription;
  if (!options.plugin.empty()) line += " (here " + options.plugin + " in its place)";
  if (!options.engineReason.empty()) line += ", because " + options.engineReason;
  line += ".";
  if (!kEngineLoadsDll) {
    line +=
        " The DLL itself was not run; tools/qarn-host --engine dll runs it (needs 32-bit x86 "
        "execution or the emulated machine).";
  }
  return line;
}

int32_t RunAction23(int32_t recordCount) {
  // The host runs action 23: the handler in table 112's slot, eleven words, C convention.
  DocumentActionHandler handler = TableActionHandler(sim::Host().Table(kTableDocument));
  int32_t count = recordCount;
  int32_t source = 0;
  return handler(kActionCollectiveInvoice, 0, reinterpret_cast<uintptr_t>(&count), 0, 0, 0,
                 reinterpret_cast<uintptr_t>(&source), 0, 0, 0, 0);
}

}  // namespace

int RunQarnHost(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err,
                bool terminal) {
  Options options;
  std::string error;
  if (!ParseOptions(arguments, &options, &error)) {
    err << error << '\n';
    return 2;
  }
  if (options.help) {
    out << Usage();
    return 0;
  }
  sample::Document document;
  if (!sample::LoadDocument(options.document, &document, &error)) {
    err << error << '\n';
    return 2;
  }
  ApplyOptions(options, &document.host);
  int32_t recordCount = static_cast<int32_t>(document.records.size());
  if (!CheckEngine(options, document.host, &error) ||
      (options.repeat &&
       !RecordCountFor(document, options.document, *options.repeat, &recordCount, &error))) {
    err << error << '\n';
    return 2;
  }
  const std::string outDir = options.outDir.empty() ? "." : options.outDir;
  std::error_code failure;
  std::filesystem::create_directories(outDir, failure);
  if (failure) {
    err << kProgramName << ": cannot create the --out directory " << outDir << " ("
        << failure.message() << ")\n";
    return 2;
  }

  // The run. The engine comes first: it resets the simulated host, which is then scripted.
  std::unique_ptr<Engine> engine = MakeEngine(document.host, options.plugin);
  sim::HostModel& host = sim::Host();
  sample::ScriptHost(document);
  host.SetDocumentRecordCount(recordCount);
  host.SetFileDirectory(outDir);
  host.SetTextModeCrLf(true);
  std::filesystem::remove(host.FilePath(kInvoiceFileName), failure);  // no stale file shown
  Screen screen;
  screen.out = &out;
  screen.trace = options.trace;
  screen.bold = terminal;
  host.RecordCalls(false);
  host.SetCallObserver(&Observe, &screen);

  out << FirstLine(options) << '\n';
  std::string loadFailure;
  g_runStep = "the load";
  const bool loaded = engine->Load(&loadFailure);
  for (const PlatformBox& box : engine->PlatformBoxes()) DrawPlatformBox(screen, box);
  std::string summary = std::string("engine ") + kEngineName;
  int attached = -1;
  if (!loaded) {
    summary += kSeparator + std::string("not loaded: ") + loadFailure;
  } else {
    char name[kPluginNameSize] = {};
    g_runStep = "the attach (30001)";
    attached = engine->Attach(name);
    g_runStep = "the report (30008)";
    if (options.report) engine->Report(1);
    summary += kSeparator + std::string("attach ") + std::to_string(attached) +
               (attached == 0 ? "" : " (refused)");
    if (attached == 0) {
      g_runStep = "document action 23";
      summary +=
          kSeparator + std::string("action 23 \u2192 ") + std::to_string(RunAction23(recordCount));
    } else {
      summary += kSeparator + std::string("action 23 not run");
    }
    g_runStep = "the detach (30001)";
    engine->Detach();
  }
  host.SetCallObserver(nullptr, nullptr);

  const int positions = ShowInvoiceFile(out, host.FilePath(kInvoiceFileName), options.showFile);
  const int outstanding = host.OutstandingBlocks();
  summary += kSeparator + Counted(positions, "position", "positions") + " written" + kSeparator +
             Counted(screen.shown, "message", "messages") + " shown" + kSeparator +
             Counted(outstanding, "host block", "host blocks") + " outstanding";
  out << summary << '\n';
  return loaded && attached == 0 && outstanding == 0 ? 0 : 1;
}

}  // namespace qarn_host
