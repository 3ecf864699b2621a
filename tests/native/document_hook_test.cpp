// The document-action hook against the simulated host: install, removal and refusal, forwarded
// actions that reach the host's handler bit for bit, and action 23 running the writer.
#include "export/document_hook.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "export/invoice_writer.h"
#include "frame/plugin_entries.h"
#include "mismatch/mismatch_list.h"
#include "sim/host_model.h"
#include "tests/common/document_fixture.h"

namespace {

// A handler of the host's other than the model's default, to see exactly which value a removal
// puts back.
int32_t HOST_CDECL OtherHostHandler(uintptr_t, uintptr_t, uintptr_t, uintptr_t, uintptr_t,
                                    uintptr_t, uintptr_t, uintptr_t, uintptr_t, uintptr_t,
                                    uintptr_t) {
  // Returns 4242, a value the model's default handler is not given here, but these tests tell it
  // apart by its address in the slot rather than by its result.
  return 4242;
}

class DocumentHookTest : public ::testing::Test {
 protected:
  // Both resets come first because the hook keeps its saved handler, its hooked table and its
  // mismatch node in the globals g_documentHook and g_mismatchList, so an install left over from
  // an earlier test would change what this one sees. A fresh scratch directory per test is where
  // the action-23 tests look for the invoice file.
  void SetUp() override {
    ResetPluginState();
    sim::Host().Reset();
    scratch_ = std::make_unique<fixture::ScratchDirectory>("hook");
  }
  // Resetting again keeps an installed hook, or a mismatch list that points into g_documentHook,
  // from outliving the test.
  void TearDown() override {
    ResetPluginState();
    sim::Host().Reset();
  }

  // Looked up on every use, since tests remove the document table from the model and the old
  // pointer must not be reused.
  static HostTable DocumentTable() { return sim::Host().Table(kTableDocument); }
  // What the host would call for the document table: the hook after an install, the host's handler
  // otherwise.
  static DocumentActionHandler Slot() { return TableActionHandler(DocumentTable()); }

  std::unique_ptr<fixture::ScratchDirectory> scratch_;
};

// A successful install makes exactly one host call, the table lookup by kTableDocument, and
// records no mismatch.
TEST_F(DocumentHookTest, InstallTakesOverTheSlotAndKeepsTheHostsHandler) {
  const DocumentActionHandler hostHandler = Slot();

  EXPECT_EQ(SetDocumentHook(1), 0);

  EXPECT_EQ(Slot(), &DocumentActionHook);
  EXPECT_EQ(g_documentHook.savedHandler, hostHandler);
  EXPECT_EQ(g_documentHook.hookedTable, DocumentTable());
  EXPECT_EQ(g_mismatchList, nullptr);
  EXPECT_EQ(sim::Host().Ordinals(), (std::vector<unsigned>{kOrdHostTableByNumber}));
  EXPECT_EQ(sim::Host().CallsTo(kOrdHostTableByNumber).at(0).ints,
            (std::vector<int64_t>{kTableDocument}));
}

// A repeated install must not save the hook as the host's handler, or forwarding would call the
// hook from itself.
TEST_F(DocumentHookTest, SecondInstallChangesNothingAndForwardingStillReachesTheHost) {
  const DocumentActionHandler hostHandler = Slot();
  ASSERT_EQ(SetDocumentHook(1), 0);

  EXPECT_EQ(SetDocumentHook(1), 0);
  EXPECT_EQ(Slot(), &DocumentActionHook);
  EXPECT_EQ(g_documentHook.savedHandler, hostHandler);

  // Through the slot, as the host calls it: one call of the host's handler, never the hook
  // again.
  sim::Host().ClearCalls();
  Slot()(22, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
  EXPECT_EQ(sim::Host().CallsTo(sim::HostModel::kHandlerOrdinal).size(), 1u);
  // The two lookups are the document table and the k9 table, which the hook asks for on every
  // forwarded action.
  EXPECT_EQ(sim::Host().CallsTo(kOrdHostTableByNumber).size(), 2u);
}

// The former slot value is set to OtherHostHandler first, so a removal writing back the model's
// default would be caught.
TEST_F(DocumentHookTest, RemovalPutsBackExactlyTheFormerSlotValue) {
  SetTableActionHandler(DocumentTable(), &OtherHostHandler);
  ASSERT_EQ(SetDocumentHook(1), 0);

  EXPECT_EQ(SetDocumentHook(0), 0);

  EXPECT_EQ(Slot(), &OtherHostHandler);
  EXPECT_EQ(g_documentHook.hookedTable, nullptr);
  // A removal after the removal writes nothing.
  SetTableActionHandler(DocumentTable(), nullptr);
  EXPECT_EQ(RestoreDocumentHandler(), 0);
  EXPECT_EQ(Slot(), nullptr);
}

// RestoreDocumentHandler acts as SetDocumentHook(0), and a later install again saves whatever the
// slot then holds.
TEST_F(DocumentHookTest, RestoreDocumentHandlerRemovesLikeAZeroFlag) {
  SetTableActionHandler(DocumentTable(), &OtherHostHandler);
  ASSERT_EQ(SetDocumentHook(1), 0);

  EXPECT_EQ(RestoreDocumentHandler(), 0);

  EXPECT_EQ(Slot(), &OtherHostHandler);
  EXPECT_EQ(g_documentHook.hookedTable, nullptr);
  // And it can be installed again afterwards.
  EXPECT_EQ(SetDocumentHook(1), 0);
  EXPECT_EQ(Slot(), &DocumentActionHook);
  EXPECT_EQ(g_documentHook.savedHandler, &OtherHostHandler);
}

// Without an install there is no hooked table, so neither removal form makes any host call, not
// even a table lookup.
TEST_F(DocumentHookTest, RemovalWithoutInstallTouchesNothing) {
  SetTableActionHandler(DocumentTable(), &OtherHostHandler);

  EXPECT_EQ(SetDocumentHook(0), 0);
  EXPECT_EQ(RestoreDocumentHandler(), 0);

  EXPECT_EQ(Slot(), &OtherHostHandler);
  EXPECT_TRUE(sim::Host().Calls().empty());
}

// One way an install is refused: the document table's record size in the model, or no table at
// all.
struct RefusalCase {
  const char* behaviour;
  bool tablePresent;
  // Kept as int16_t so a negative size can show how it is widened into the node's 32-bit hostSize.
  int16_t recordSize;
  int32_t hostSize;  // in the install's node
};

class DocumentHookRefusalTest : public DocumentHookTest,
                                public ::testing::WithParamInterface<RefusalCase> {};

// Any record size other than 1890, or a missing table, makes SetDocumentHook return -1 and puts
// the hook's own node at the head of the mismatch list, with 1890 expected, the host's size and
// the table's name.
TEST_P(DocumentHookRefusalTest, RefusesAndRecordsTheTableInTheMismatchList) {
  const RefusalCase& c = GetParam();
  sim::HostModel& host = sim::Host();
  host.SetTable(kTableDocument, c.recordSize);
  SetTableActionHandler(DocumentTable(), &OtherHostHandler);
  // The handler is set before the table is removed, because the slot belongs to the table object.
  if (!c.tablePresent) host.RemoveTable(kTableDocument);

  EXPECT_EQ(SetDocumentHook(1), -1);

  EXPECT_EQ(g_documentHook.hookedTable, nullptr);
  ASSERT_EQ(g_mismatchList, &g_documentHook.hookNode);
  EXPECT_EQ(g_documentHook.hookNode.expectedSize, 1890);
  EXPECT_EQ(g_documentHook.hookNode.hostSize, c.hostSize);
  EXPECT_STREQ(g_documentHook.hookNode.name, "Qarn_wyc");
  EXPECT_EQ(g_documentHook.hookNode.next, nullptr);

  // The slot keeps the host's handler, and a later removal writes nothing.
  host.ClearCalls();
  // A refused install leaves hookedTable null, so the removal afterwards reaches the host not at
  // all.
  EXPECT_EQ(RestoreDocumentHandler(), 0);
  EXPECT_TRUE(host.Calls().empty());
  if (c.tablePresent) {
    EXPECT_EQ(Slot(), &OtherHostHandler);
  }
}

// 1889 and 1891 lie on either side of the expected 1890; -1 must arrive as -1 rather than 65535; a
// missing table records a host size of 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, DocumentHookRefusalTest,
    ::testing::Values(RefusalCase{"record_size_1889", true, 1889, 1889},
                      RefusalCase{"record_size_1891", true, 1891, 1891},
                      RefusalCase{"negative_record_size_is_sign_widened", true, -1, -1},
                      RefusalCase{"no_table_object", false, 1890, 0}),
    [](const ::testing::TestParamInfo<RefusalCase>& info) { return info.param.behaviour; });

// A node already in the list, as the handshake would leave it, stays first, and the hook's node is
// linked after it, so the same table is listed twice.
TEST_F(DocumentHookTest, RefusalAfterTheHandshakesNodeListsTheTableTwice) {
  sim::Host().SetTable(kTableDocument, 1889);
  TableSizeNode handshakeNode = {1890, 1889, "Qarn_wyc", nullptr};
  AppendMismatch(&handshakeNode);

  EXPECT_EQ(SetDocumentHook(1), -1);

  ASSERT_EQ(g_mismatchList, &handshakeNode);
  EXPECT_EQ(handshakeNode.next, &g_documentHook.hookNode);
  EXPECT_EQ(g_documentHook.hookNode.next, nullptr);
  ResetMismatchList();  // the local node goes out of scope
}

struct ForwardCase {
  const char* behaviour;
  uintptr_t action;
  int32_t hostResult;
};

class DocumentHookForwardTest : public DocumentHookTest,
                                public ::testing::WithParamInterface<ForwardCase> {};

// For an action other than 23, the hook looks up and prepares the document table and then the k9
// table, each prepared with 255, before calling the saved handler with all eleven arguments and
// returning its result unchanged.
TEST_P(DocumentHookForwardTest, PassesAllElevenArgumentsAndTheResultUnchanged) {
  const ForwardCase& c = GetParam();
  sim::HostModel& host = sim::Host();
  ASSERT_EQ(SetDocumentHook(1), 0);
  host.SetHandlerResult(c.hostResult);
  host.ClearCalls();
  // High-bit, all-ones and odd patterns, so any truncation, sign change or reordering of an
  // argument shows.
  const std::vector<uintptr_t> args = {c.action,   0x80000001, 0xFFFFFFFF, 0,
                                       0x7FFFFFFF, 0x12345678, 0xDEADBEEF, 1,
                                       0xCAFEBABE, 0x0BADF00D, 0xFEDCBA98};

  const int32_t result = Slot()(args[0], args[1], args[2], args[3], args[4], args[5], args[6],
                                args[7], args[8], args[9], args[10]);

  EXPECT_EQ(result, c.hostResult);
  // Both tables prepared once, in order, before the host's handler runs.
  const std::vector<unsigned> expected = {kOrdHostTableByNumber, kOrdHostTablePrepare,
                                          kOrdHostTableByNumber, kOrdHostTablePrepare,
                                          sim::HostModel::kHandlerOrdinal};
  ASSERT_EQ(host.Ordinals(), expected);
  const std::vector<sim::Call>& calls = host.Calls();
  EXPECT_EQ(calls[0].ints, (std::vector<int64_t>{kTableDocument}));
  EXPECT_EQ(calls[1].ints,
            (std::vector<int64_t>{sim::AddressValue(host.Table(kTableDocument)), 255}));
  EXPECT_EQ(calls[2].ints, (std::vector<int64_t>{kTableK9}));
  EXPECT_EQ(calls[3].ints, (std::vector<int64_t>{sim::AddressValue(host.Table(kTableK9)), 255}));
  std::vector<int64_t> passed;
  // Each argument is widened through intptr_t, so on a 32-bit build 0xFFFFFFFF is expected as -1
  // and on a 64-bit build as 4294967295.
  for (uintptr_t a : args) passed.push_back(static_cast<int64_t>(static_cast<intptr_t>(a)));
  EXPECT_EQ(calls[4].ints, passed);
}

// 0x10017 carries 23 in its low 16 bits and must still be forwarded, so the action is compared
// whole; -1 and INT32_MIN check that signs pass through both ways.
INSTANTIATE_TEST_SUITE_P(
    Cases, DocumentHookForwardTest,
    ::testing::Values(ForwardCase{"action_22", 22, 17}, ForwardCase{"action_24", 24, -5},
                      ForwardCase{"action_0", 0, 0},
                      ForwardCase{"action_with_23_in_its_low_16_bits", 0x10017, 0x7FFFFFFF},
                      ForwardCase{"action_minus_one", static_cast<uintptr_t>(-1), INT32_MIN}),
    [](const ::testing::TestParamInfo<ForwardCase>& info) { return info.param.behaviour; });

// The k9 table is still looked up, but with none found its preparation is skipped and the action
// is forwarded as before.
TEST_F(DocumentHookTest, ForwardedActionWithoutK9TableSkipsItsPreparation) {
  sim::HostModel& host = sim::Host();
  ASSERT_EQ(SetDocumentHook(1), 0);
  host.RemoveTable(kTableK9);
  host.SetHandlerResult(3);
  host.ClearCalls();

  EXPECT_EQ(Slot()(22, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0), 3);

  EXPECT_EQ(host.Ordinals(),
            (std::vector<unsigned>{kOrdHostTableByNumber, kOrdHostTablePrepare,
                                   kOrdHostTableByNumber, sim::HostModel::kHandlerOrdinal}));
}

// With a null saved handler, the hook answers 0 itself and calls no handler.
TEST_F(DocumentHookTest, ForwardingToAnEmptyFormerSlotAnswersZero) {
  SetTableActionHandler(DocumentTable(), nullptr);
  ASSERT_EQ(SetDocumentHook(1), 0);
  ASSERT_EQ(g_documentHook.savedHandler, nullptr);

  EXPECT_EQ(Slot()(22, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0), 0);

  EXPECT_TRUE(sim::Host().CallsTo(sim::HostModel::kHandlerOrdinal).empty());
}

// A slot that already holds the hook (an earlier load of the plug-in, at the same address, that
// was never detached) or nothing: no handler of the host's is known. Forwarded actions answer 0
// and never reach the hook again, action 23 still writes, and a removal leaves the slot as it is
// rather than writing the hook or a null into it.
TEST_F(DocumentHookTest, UnknownHostHandlerIsNeverCalledNorPutBack) {
  struct Case {
    const char* behaviour;
    DocumentActionHandler slotBefore;
  };
  for (const Case& c :
       {Case{"slot holding the hook", &DocumentActionHook}, Case{"empty slot", nullptr}}) {
    SCOPED_TRACE(c.behaviour);
    // Only the host is reset here, not plugin state, so the saved handler left by the earlier
    // install and removal is really still in g_documentHook.
    sim::Host().Reset();
    fixture::ScratchDirectory directory("hook_unknown");
    // An earlier install and removal leave the host's handler behind as the saved one; it must
    // never be taken for this install's.
    SetTableActionHandler(DocumentTable(), &OtherHostHandler);
    ASSERT_EQ(SetDocumentHook(1), 0);
    ASSERT_EQ(SetDocumentHook(0), 0);
    ASSERT_EQ(g_documentHook.savedHandler, &OtherHostHandler);
    SetTableActionHandler(DocumentTable(), c.slotBefore);

    // The install must save null, neither the stale OtherHostHandler nor the hook found in the
    // slot.
    ASSERT_EQ(SetDocumentHook(1), 0);
    EXPECT_EQ(g_documentHook.savedHandler, nullptr);
    EXPECT_EQ(Slot(), &DocumentActionHook);

    sim::Host().ClearCalls();
    EXPECT_EQ(Slot()(22, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10), 0);
    // The hook ran once: its two preparations, no handler of the host's, no second hook call.
    EXPECT_EQ(sim::Host().Ordinals(),
              (std::vector<unsigned>{kOrdHostTableByNumber, kOrdHostTablePrepare,
                                     kOrdHostTableByNumber, kOrdHostTablePrepare}));

    // A count of 0 still opens the invoice file once, so action 23 runs the writer even with no
    // handler of the host's known.
    int32_t count = 0;
    int32_t source = 0;
    EXPECT_EQ(Slot()(kActionCollectiveInvoice, 0, reinterpret_cast<uintptr_t>(&count), 0, 0, 0,
                     reinterpret_cast<uintptr_t>(&source), 0, 0, 0, 0),
              0);
    EXPECT_EQ(sim::Host().CallsTo(kOrdHostFileOpen).size(), 1u);

    EXPECT_EQ(SetDocumentHook(0), 0);
    // In both cases the hook's address stays in the slot, while hookedTable is cleared so the hook
    // counts as removed.
    EXPECT_EQ(Slot(), &DocumentActionHook);
    EXPECT_EQ(g_documentHook.hookedTable, nullptr);
  }
}

// ---- action 23 -----------------------------------------------------------------------------

fixture::DocumentFields ExportedRecord() {
  // A record with an article key, so the writer asks for k9 prices; without a k9 table its own
  // prices appear in the file, 12300.0 as CenaNetto=1.23 and 15129.0 as CenaBrutto=1.51.
  fixture::DocumentFields f;
  f.name = "Towar";
  f.symbol = "SYM";
  f.unit = "szt";
  f.quantity = 1000;
  f.netPrice = 12300.0;
  f.grossPrice = 15129.0;
  f.articleKey = 7;
  f.value = 50.0;
  return f;
}

// Action 23 is not forwarded: the result is 0 though the host's handler would answer 99, and that
// handler is never called.
TEST_F(DocumentHookTest, Action23RunsTheWriterWithTheHandlersArguments) {
  sim::HostModel& host = sim::Host();
  ASSERT_EQ(SetDocumentHook(1), 0);
  host.SetDocumentRecords({fixture::BuildDocumentRecord(ExportedRecord()),
                           fixture::BuildDocumentRecord(ExportedRecord())});
  host.SetFindResult(1, fixture::BuildK9Record(250000.0, 300000.0));
  host.SetHandlerResult(99);
  host.ClearCalls();
  int32_t count = 2;
  int32_t source = 321;

  const int32_t result =
      Slot()(kActionCollectiveInvoice, 0xAAAA, reinterpret_cast<uintptr_t>(&count), 0xBBBB, 0xCCCC,
             0x600, reinterpret_cast<uintptr_t>(&source), 0x800, 0x9999, 0xAAAA, 0xBBBB);

  EXPECT_EQ(result, 0);
  EXPECT_TRUE(host.CallsTo(sim::HostModel::kHandlerOrdinal).empty());
  const std::vector<unsigned> ordinals = host.Ordinals();
  ASSERT_GE(ordinals.size(), 5u);
  EXPECT_EQ(std::vector<unsigned>(ordinals.begin(), ordinals.begin() + 5),
            (std::vector<unsigned>{kOrdHostTableByNumber, kOrdHostTablePrepare,
                                   kOrdHostTableByNumber, kOrdHostTablePrepare, kOrdHostFileOpen}));
  const std::vector<sim::Call> reads = host.CallsTo(kOrdHostReadRecord);
  ASSERT_EQ(reads.size(), 2u);
  // Each read gets the value behind the seventh argument (321), the record index counting up to
  // the value behind the third (2), the sixth argument, 0 and the eighth; the second, fourth,
  // fifth and last three arguments reach no read.
  EXPECT_EQ(reads[0].ints, (std::vector<int64_t>{321, 0, 0x600, 0, 0x800}));
  EXPECT_EQ(reads[1].ints, (std::vector<int64_t>{321, 1, 0x600, 0, 0x800}));
  // The k9 prices reached the file, so the lookup wrote into the k9 table's buffer.
  const std::string file = host.FileText(kInvoiceFileName);
  EXPECT_NE(file.find("[Poz02]\n"), std::string::npos);
  // The k9 prices 250000.0 and 300000.0 show up as 25.00 and 30.00, in place of the record's own
  // prices.
  EXPECT_NE(file.find("CenaNetto=25.00\nCenaBrutto=30.00\n"), std::string::npos);
  EXPECT_EQ(host.CallsTo(kOrdHostMessage).back().ints.at(2), 0x5001);
}

// Only the document table is prepared; the failed k9 lookup makes the host show its disk-error
// text, sent in the Mazovia code page between two 0x01 bytes, before the same closing message as
// with the table.
TEST_F(DocumentHookTest, Action23WithoutK9TableUsesTheRecordPrices) {
  sim::HostModel& host = sim::Host();
  ASSERT_EQ(SetDocumentHook(1), 0);
  host.SetDocumentRecords({fixture::BuildDocumentRecord(ExportedRecord())});
  host.RemoveTable(kTableK9);
  host.ClearCalls();
  int32_t count = 1;
  int32_t source = 0;

  EXPECT_EQ(Slot()(kActionCollectiveInvoice, 0, reinterpret_cast<uintptr_t>(&count), 0, 0, 0,
                   reinterpret_cast<uintptr_t>(&source), 0, 0, 0, 0),
            0);

  // No preparation of a table the host does not have.
  EXPECT_EQ(host.CallsTo(kOrdHostTablePrepare).size(), 1u);
  const std::string file = host.FileText(kInvoiceFileName);
  EXPECT_NE(file.find("CenaNetto=1.23\nCenaBrutto=1.51\n"), std::string::npos);
  const std::vector<sim::Call> messages = host.CallsTo(kOrdHostMessage);
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_EQ(messages[0].texts.at(1),
            "\x01" +
                sim::Utf8ToMazovia("cBłąd nr 2 operacji dyskowej w _ZewMagazynWprowadz!\n"
                                   "Operacja niekompletna!") +
                "\x01");
  EXPECT_EQ(messages[1].ints.at(2), 0x5001);
}

// A file that cannot be opened gives one error message, yet the action still answers 0 and the
// host's handler is not called.
TEST_F(DocumentHookTest, Action23ReturnsZeroWhenTheFileCannotBeOpened) {
  sim::HostModel& host = sim::Host();
  ASSERT_EQ(SetDocumentHook(1), 0);
  host.FailFileOpen(true);
  host.SetHandlerResult(99);
  int32_t count = 1;
  int32_t source = 0;

  EXPECT_EQ(Slot()(kActionCollectiveInvoice, 0, reinterpret_cast<uintptr_t>(&count), 0, 0, 0,
                   reinterpret_cast<uintptr_t>(&source), 0, 0, 0, 0),
            0);
  EXPECT_EQ(host.CallsTo(kOrdHostErrorMessage).size(), 1u);
  EXPECT_TRUE(host.CallsTo(sim::HostModel::kHandlerOrdinal).empty());
}

// The hook is called through the pointer taken before the removal, since the table that held the
// slot is gone. The first lookup finds no document table and is not prepared, the k9 table is
// looked up and prepared, and then nothing is written, so no invoice file exists.
TEST_F(DocumentHookTest, Action23WithoutDocumentTableWritesNothing) {
  sim::HostModel& host = sim::Host();
  ASSERT_EQ(SetDocumentHook(1), 0);
  const DocumentActionHandler hook = Slot();
  host.RemoveTable(kTableDocument);
  host.ClearCalls();
  int32_t count = 1;
  int32_t source = 0;

  EXPECT_EQ(hook(kActionCollectiveInvoice, 0, reinterpret_cast<uintptr_t>(&count), 0, 0, 0,
                 reinterpret_cast<uintptr_t>(&source), 0, 0, 0, 0),
            0);

  EXPECT_EQ(host.Ordinals(), (std::vector<unsigned>{kOrdHostTableByNumber, kOrdHostTableByNumber,
                                                    kOrdHostTablePrepare}));
  EXPECT_FALSE(std::filesystem::exists(scratch_->File(kInvoiceFileName)));
}

}  // namespace
