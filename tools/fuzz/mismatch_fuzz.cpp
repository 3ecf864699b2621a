// Fuzzes the mismatch list and the report. The input is a sequence of operations on six nodes,
// the handshake's three and the hook's among them: attaches with any record sizes for the three
// host tables (or none), refills of a node with any sizes, appends (some with a stale link in the
// node), and reports with any module path (up to the record's 299 characters, with or without
// backslashes) and, for the two nodes of the fuzzer's own, names of any length.
//
// A model of the list, kept here as a plain sequence, follows each operation by the rules the
// list must keep: a node joins as the tail unless it is in the list already, a refill cuts the
// nodes behind it. After every operation the real list is walked with a bound and must equal the
// model: no cycle, no node twice. Every report is compared with the text built here from the
// model, which must stay inside the report's buffer (cut at its last byte when the fuzzer's long
// names would outgrow it); AddressSanitizer stops any write past it.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "export/document_hook.h"
#include "frame/plugin_entries.h"
#include "handshake/record_size_handshake.h"
#include "host/host_entries.h"
#include "host/host_types.h"
#include "host/module_record.h"
#include "mismatch/mismatch_list.h"
#include "sim/host_model.h"
#include "tools/fuzz/fuzz_input.h"

namespace {

using fuzz::Input;

// Two nodes of the fuzzer's own, with names it chooses.
TableSizeNode g_extraNodes[2] = {};
std::string g_extraNames[2];

TableSizeNode* const kNodes[] = {&g_handshake.dDek,        &g_handshake.document, &g_handshake.k9,
                                 &g_documentHook.hookNode, &g_extraNodes[0],      &g_extraNodes[1]};
constexpr size_t kNodeCount = sizeof kNodes / sizeof kNodes[0];

[[noreturn]] void Fail(const char* what, const std::string& detail = "") {
  std::fprintf(stderr, "mismatch_fuzz: %s\n%s\n", what, detail.c_str());
  std::abort();
}

// ---- the model -------------------------------------------------------------------------------

std::vector<TableSizeNode*> g_model;

void ModelAppend(TableSizeNode* node) {
  if (std::find(g_model.begin(), g_model.end(), node) == g_model.end()) g_model.push_back(node);
}
// A refill sets the node's link to null: whatever followed it leaves the list.
void ModelCut(TableSizeNode* node) {
  auto at = std::find(g_model.begin(), g_model.end(), node);
  if (at != g_model.end()) g_model.erase(at + 1, g_model.end());
}

void CheckListEqualsModel(const char* after) {
  std::vector<TableSizeNode*> walked;
  for (TableSizeNode* node = g_mismatchList; node != nullptr; node = node->next) {
    if (walked.size() > kNodeCount) Fail("the list has a cycle", after);
    walked.push_back(node);
  }
  if (walked != g_model) {
    std::string detail = after;
    detail += "\n list: ";
    for (TableSizeNode* node : walked) {
      detail += std::to_string(std::find(kNodes, kNodes + kNodeCount, node) - kNodes) + " ";
    }
    Fail("the list differs from the model", detail);
  }
}

// ---- the report as it must read ---------------------------------------------------------------

std::string ExpectedReport() {
  std::string text = sim::Utf8ToMazovia(
      "Rozmiary rekordów niektórych tabel nie zgadzają się\nmiędzy programem a wtyczką \"");
  text += kPluginName;
  text += "\":\n\n\x01tl18l33\x01TABELA\tWE WTYCZCE\tW PROGRAMIE\n";
  for (const TableSizeNode* node : g_model) {
    text += "\x01tp25p40\x01";
    text += node->name;
    text += "\t" + std::to_string(node->expectedSize) + "\t";
    text += node->hostSize == 0 ? std::string("brak") : std::to_string(node->hostSize);
    text += "\n";
  }
  const std::string path(g_moduleRecord.path, strnlen(g_moduleRecord.path, kModulePathSize - 1));
  const size_t slash = path.rfind('\\');
  text += sim::Utf8ToMazovia("\nModuł wtyczki \x02");
  text += slash == std::string::npos ? path : path.substr(slash + 1);
  text += sim::Utf8ToMazovia("\x01\nNIE zostanie załadowany!");
  return text.substr(0, kReportBufferSize - 1);
}

void CheckReport() {
  // Only the report's calls are recorded: the rest would cost a record each and say nothing.
  sim::Host().ClearCalls();
  sim::Host().RecordCalls(true);
  ShowMismatchReport();
  sim::Host().RecordCalls(false);
  const std::vector<sim::Call> calls = sim::Host().Calls();
  if (g_model.empty()) {
    if (calls.size() != 1 || calls[0].ordinal != kOrdHostMessageF) {
      Fail("an empty list did not give the version message");
    }
    return;
  }
  if (calls.size() != 1 || calls[0].ordinal != kOrdHostMessage || calls[0].texts.size() != 2) {
    Fail("the report is not one HostMessage");
  }
  if (calls[0].texts[0] != "STOP!!!" || calls[0].ints.at(2) != 0xC001) {
    Fail("the report's title or flags differ");
  }
  const std::string expected = ExpectedReport();
  if (calls[0].texts[1] != expected) {
    Fail("the report differs", "got\n" + calls[0].texts[1] + "\nexpected\n" + expected);
  }
}

// ---- the operations ----------------------------------------------------------------------------

// What HostTableByNumber answers for a table: an object of any record size, or none.
void ScriptTable(Input& in, int number) {
  const uint8_t shape = in.Byte();
  if (shape % 4 == 0) {
    sim::Host().RemoveTable(number);
    return;
  }
  int16_t size;
  if (shape % 4 == 1) {
    size = static_cast<int16_t>(in.Word16());
  } else {
    size = number == kTableDDek ? kSizeDDek : number == kTableDocument ? kSizeDocument : kSizeK9;
  }
  sim::Host().SetTable(number, size);
}

int16_t HostSizeOf(int number) {
  HostTable table = sim::Host().Table(number);
  return table != nullptr ? TableRecordSize(table) : 0;
}

void Attach(Input& in) {
  ScriptTable(in, kTableDDek);
  ScriptTable(in, kTableDocument);
  ScriptTable(in, kTableK9);
  // The handshake's three nodes, in order; then the hook, which a second attach finds in place.
  const struct {
    TableSizeNode* node;
    int number;
    int32_t expected;
  } compared[] = {{&g_handshake.dDek, kTableDDek, kSizeDDek},
                  {&g_handshake.document, kTableDocument, kSizeDocument},
                  {&g_handshake.k9, kTableK9, kSizeK9}};
  for (const auto& c : compared) {
    ModelCut(c.node);
    if (c.expected != HostSizeOf(c.number)) ModelAppend(c.node);
  }
  // Without an object for table 112 the install fails as for a wrong size.
  const bool installs =
      g_documentHook.hookedTable != nullptr || HostSizeOf(kTableDocument) == kSizeDocument;
  if (!installs) {
    ModelCut(&g_documentHook.hookNode);
    ModelAppend(&g_documentHook.hookNode);
  }
  const int32_t result = RecordSizeHandshake();
  if (result != (installs ? 0 : -1)) Fail("the attach answered otherwise");
}

void Refill(Input& in, TableSizeNode* node) {
  const int32_t expected = static_cast<int32_t>(in.Word32()) % 70000;
  const bool withTable = (in.Byte() & 1) != 0;
  const int number = kTableK9;
  sim::Host().SetTable(number, static_cast<int16_t>(in.Word16()));
  const char* name = node->name != nullptr ? node->name : "x";
  FillTableSizeNode(node, name, expected, withTable ? sim::Host().Table(number) : nullptr);
  ModelCut(node);
  if ((in.Byte() & 1) != 0) {
    if (node->expectedSize != node->hostSize) ModelAppend(node);
    const int32_t result = NoteTableSize(node);
    if (result != (node->expectedSize != node->hostSize ? -1 : 0)) Fail("NoteTableSize answered");
  } else {
    ModelAppend(node);
    if (AppendMismatch(node) != -1) Fail("AppendMismatch answered other than -1");
  }
}

// An append of a node whose link still points somewhere: the node keeps its place if listed,
// and joins as the tail otherwise, never splicing in what its link pointed at.
void StaleAppend(Input& in, TableSizeNode* node) {
  const bool listed = std::find(g_model.begin(), g_model.end(), node) != g_model.end();
  if (listed) return;  // a listed node's link is the list's own
  node->next = kNodes[in.Byte() % kNodeCount];
  if (node->name == nullptr) node->name = "x";
  ModelAppend(node);
  if (AppendMismatch(node) != -1) Fail("AppendMismatch answered other than -1");
}

void SetModulePath(Input& in) {
  const std::string bytes = in.Bytes(in.Word16() % kModulePathSize);
  char path[kModulePathSize] = {};
  for (size_t i = 0; i < bytes.size(); ++i) {
    // Backslashes now and then, so that the file name is cut at different places.
    const unsigned char b = static_cast<unsigned char>(bytes[i]);
    path[i] = b % 7 == 0 ? '\\' : static_cast<char>(b == 0 ? 'p' : b);
  }
  // A path of all 299 characters and a filled last byte: the record without a terminator.
  if (bytes.size() == kModulePathSize - 1 && (bytes[0] & 1) != 0) path[kModulePathSize - 1] = 'q';
  RecordModulePath(path, sizeof path);
}

void NameExtras(Input& in) {
  for (int i = 0; i < 2; ++i) {
    const uint8_t shape = in.Byte();
    std::string name = shape % 2 == 0 ? in.Bytes(shape % 16) : std::string(shape * 8u, 'n');
    std::replace(name.begin(), name.end(), '\0', 'z');
    g_extraNames[i] = name;
    g_extraNodes[i].name = g_extraNames[i].c_str();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Input in{data, size};
  // Every input from the state of a freshly loaded library: an empty list, no hook.
  RestoreDocumentHandler();
  sim::Host().Reset();
  sim::Host().RecordCalls(false);
  ResetPluginState();
  for (TableSizeNode& node : g_extraNodes) node = TableSizeNode{};
  g_model.clear();
  NameExtras(in);
  ResetModuleRecord();

  for (int step = 0; step < 64 && !in.Empty(); ++step) {
    const uint8_t op = in.Byte();
    TableSizeNode* node = kNodes[(op >> 3) % kNodeCount];
    const char* what = "";
    switch (op % 6) {
      case 0:
        Attach(in);
        what = "attach";
        break;
      case 1:
        RestoreDocumentHandler();
        what = "detach";
        break;
      case 2:
        Refill(in, node);
        what = "refill";
        break;
      case 3:
        StaleAppend(in, node);
        what = "stale append";
        break;
      case 4:
        SetModulePath(in);
        what = "module path";
        break;
      default:
        CheckReport();
        what = "report";
        break;
    }
    CheckListEqualsModel(what);
  }
  CheckReport();
  RestoreDocumentHandler();
  return 0;
}
