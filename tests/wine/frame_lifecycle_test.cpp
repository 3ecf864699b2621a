// The plug-in's entry points through the real DLL: attach, refused attach, report, 30009,
// detach, and the host's structured-exception translator registered at attach.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "host/host_types.h"
#include "tests/wine/frame_test_support.h"
#include "sim/win32/plugin_host.h"

namespace {

using plugin_host::PluginHost;

// These are the function-pointer types of msvcrt's structured-exception translator and of the
// routine that sets it, both __cdecl.
typedef void(__cdecl* SeTranslator)(unsigned, EXCEPTION_POINTERS*);
typedef SeTranslator(__cdecl* SetSeTranslator)(SeTranslator);

// msvcrt's per-thread translator setting, exported under its C++ name.
SetSeTranslator TranslatorSetting() {
  // Returns null when msvcrt does not export the setting. The cast through a plain function
  // pointer turns the lookup's result into the setter's type.
  return reinterpret_cast<SetSeTranslator>(
      reinterpret_cast<void (*)()>(plugin_host::RealGetProcAddress(
          GetModuleHandleA("msvcrt.dll"),
          "?_set_se_translator@@YAP6AXIPAU_EXCEPTION_POINTERS@@@ZP6AXI0@Z@Z")));
}

// The calling thread's translator as msvcrt keeps it, read without changing it.
SeTranslator CurrentTranslator() {
  // The setter returns the previous translator, so setting null and then restoring what came back
  // reads it. For that moment the thread has no translator. A missing setter is reported as a
  // failure and gives nullptr.
  const SetSeTranslator set = TranslatorSetting();
  if (set == nullptr) {
    ADD_FAILURE() << "msvcrt has no translator setting";
    return nullptr;
  }
  const SeTranslator current = set(nullptr);
  set(current);
  return current;
}

// Writes into the caller's variable. The caller waits for the thread to end before reading it.
DWORD WINAPI ReadTranslatorOnNewThread(LPVOID out) {
  *static_cast<SeTranslator*>(out) = CurrentTranslator();
  return 0;
}

// FROM_ADDRESS looks up the module that contains the address. UNCHANGED_REFCOUNT means no
// FreeLibrary is needed afterwards. An address outside every module gives false.
bool InModule(const void* address, HMODULE module) {
  HMODULE owner = nullptr;
  return GetModuleHandleExA(
             GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
             static_cast<LPCSTR>(address), &owner) &&
         owner == module;
}

// Each test loads the DLL afresh. The call log is cleared afterwards, so calls made while loading
// are not counted.
class FrameLifecycleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(host_.Load(frame_test::PluginPath())) << "error " << host_.LoadError();
    sim::Host().ClearCalls();
  }

  DocumentActionHandler DocumentSlot() {
    return TableActionHandler(sim::Host().Table(kTableDocument));
  }

  PluginHost host_;
  int context_ = 1;  // any non-null context
};

// 30009 answers 0 when the plug-in is only loaded, when it is attached and when it is detached.
TEST_F(FrameLifecycleTest, Entry30009AnswersZeroInEveryState) {
  EXPECT_EQ(host_.Entry30009(), 0) << "loaded";
  ASSERT_EQ(host_.Attach(&context_, nullptr), 0);
  EXPECT_EQ(host_.Entry30009(), 0) << "attached";
  EXPECT_EQ(host_.Detach(), 0);
  EXPECT_EQ(host_.Entry30009(), 0) << "detached";
}

// Flag 0 makes no host call at all. Flag 1 before any attach produces exactly one formatted
// message.
TEST_F(FrameLifecycleTest, ReportShowsNothingForFlagZeroAndTheVersionMessageBeforeAttach) {
  EXPECT_EQ(host_.Report(0), 0);
  EXPECT_TRUE(sim::Host().Calls().empty());
  EXPECT_EQ(host_.Report(1), 0);
  // Nothing differs yet: the version message.
  EXPECT_EQ(sim::Host().Ordinals(), std::vector<unsigned>{kOrdHostMessageF});
}

// Detaching before any attach returns 0, leaves the slot as it was, and registers no translator.
TEST_F(FrameLifecycleTest, DetachBeforeAttachChangesNothing) {
  const DocumentActionHandler before = DocumentSlot();
  EXPECT_EQ(host_.Detach(), 0);
  EXPECT_EQ(DocumentSlot(), before);
  EXPECT_EQ(CurrentTranslator(), nullptr);
}

TEST_F(FrameLifecycleTest, AttachWithoutNameBufferRunsTheFullAttach) {
  ASSERT_EQ(host_.Attach(&context_, nullptr), 0);
  EXPECT_NE(DocumentSlot(), sim::HostModel::DefaultActionHandler());
  EXPECT_TRUE(InModule(reinterpret_cast<const void*>(DocumentSlot()), host_.Plugin()));
  EXPECT_FALSE(sim::Host().CallsTo(kOrdHostTableByNumber).empty());
}

TEST_F(FrameLifecycleTest, RefusedAttachStillNamesThePluginAndLeavesTheSlotAlone) {
  // A document table one byte smaller than kSizeDocument makes the attach refuse.
  sim::Host().SetTable(kTableDocument, kSizeDocument - 1);
  const DocumentActionHandler before = DocumentSlot();
  char name[40];
  // The 0x55 filler shows that exactly kPluginNameSize bytes are written: the name and its
  // terminating zero, 24 bytes. The rest of the buffer must still hold 0x55.
  std::memset(name, 0x55, sizeof name);
  EXPECT_EQ(host_.Attach(&context_, name), -1);
  EXPECT_EQ(std::string(name, kPluginNameSize), std::string("Qarn_tzak_fakt_zbiorcza", 24));
  for (size_t i = kPluginNameSize; i < sizeof name; ++i) EXPECT_EQ(name[i], 0x55) << i;
  EXPECT_EQ(DocumentSlot(), before);
  const std::vector<sim::Call> errors = sim::Host().CallsTo(kOrdHostErrorMessage);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].texts, std::vector<std::string>{"Program wymaga nowszej wtyczki!"});

  // The host asks why: the report names the document table.
  sim::Host().ClearCalls();
  // The report after a refused attach names the document table in its second text.
  EXPECT_EQ(host_.Report(1), 0);
  const std::vector<sim::Call> reports = sim::Host().CallsTo(kOrdHostMessage);
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_NE(reports[0].texts[1].find("Qarn_wyc"), std::string::npos);
}

TEST_F(FrameLifecycleTest, SecondAttachKeepsOneHookAndDetachPutsTheHandlerBack) {
  const DocumentActionHandler original = DocumentSlot();
  char name[kPluginNameSize];
  ASSERT_EQ(host_.Attach(&context_, name), 0);
  EXPECT_STREQ(name, kPluginName);
  const DocumentActionHandler hook = DocumentSlot();
  ASSERT_NE(hook, original);
  // A second attach leaves the same hook in place and does not wrap it again. That is why one
  // detach is enough to restore the host's handler, and a further detach changes nothing.
  ASSERT_EQ(host_.Attach(&context_, name), 0);
  EXPECT_EQ(DocumentSlot(), hook);
  // One hook: a single detach restores the host's own handler, not the plug-in's.
  EXPECT_EQ(host_.Detach(), 0);
  EXPECT_EQ(DocumentSlot(), original);
  EXPECT_EQ(host_.Detach(), 0);
  EXPECT_EQ(DocumentSlot(), original);
}

// A null context detaches; the name buffer the host passes along is not written, before an
// attach and after one.
TEST_F(FrameLifecycleTest, DetachLeavesTheNameBufferUntouched) {
  const DocumentActionHandler original = DocumentSlot();
  // The same check runs both before any attach and after one. In each pass Attach with a null
  // context is the detach.
  for (bool attachedBefore : {false, true}) {
    SCOPED_TRACE(attachedBefore ? "after an attach" : "before any attach");
    if (attachedBefore) {
      ASSERT_EQ(host_.Attach(&context_, nullptr), 0);
    }
    char name[64];
    std::memset(name, 0xA7, sizeof name);
    EXPECT_EQ(host_.Attach(nullptr, name), 0);
    for (size_t i = 0; i < sizeof name; ++i) {
      EXPECT_EQ(static_cast<unsigned char>(name[i]), 0xA7u) << "byte " << i;
    }
    EXPECT_EQ(DocumentSlot(), original) << "it was a detach";
  }
}

TEST_F(FrameLifecycleTest, AttachRegistersTheHostTranslatorForTheAttachingThreadOnly) {
  ASSERT_EQ(CurrentTranslator(), nullptr);
  ASSERT_EQ(host_.Attach(&context_, nullptr), 0);
  const SeTranslator translator = CurrentTranslator();
  ASSERT_NE(translator, nullptr);
  EXPECT_TRUE(InModule(reinterpret_cast<const void*>(translator), host_.Plugin()))
      << "the plug-in's forwarding routine";

  // Another thread has none.
  SeTranslator other = reinterpret_cast<SeTranslator>(1);
  HANDLE thread = CreateThread(nullptr, 0, ReadTranslatorOnNewThread, &other, 0, nullptr);
  ASSERT_NE(thread, nullptr);
  WaitForSingleObject(thread, INFINITE);
  CloseHandle(thread);
  EXPECT_EQ(other, nullptr);

  // Called as the runtime would call it, it reaches the host's 30005 with its arguments.
  EXCEPTION_RECORD record = {};
  record.ExceptionCode = EXCEPTION_INT_DIVIDE_BY_ZERO;
  CONTEXT context = {};
  EXCEPTION_POINTERS pointers = {&record, &context};
  sim::Host().ClearCalls();
  // Calls the translator directly with the code and pointers, as the runtime would. The host's
  // 30005 must receive both unchanged.
  translator(EXCEPTION_INT_DIVIDE_BY_ZERO, &pointers);
  const std::vector<sim::Call> calls = sim::Host().CallsTo(kOrdHostSeTranslator);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].ints, (std::vector<int64_t>{static_cast<int64_t>(EXCEPTION_INT_DIVIDE_BY_ZERO),
                                                 sim::AddressValue(&pointers)}));

  // Attach again: registered again, the same routine; detach leaves it registered.
  ASSERT_EQ(host_.Attach(&context_, nullptr), 0);
  EXPECT_EQ(CurrentTranslator(), translator);
  ASSERT_EQ(host_.Detach(), 0);
  EXPECT_EQ(CurrentTranslator(), translator);
}

TEST_F(FrameLifecycleTest, AttachDropsTheTranslatorTheThreadHadBefore) {
  const SetSeTranslator set = TranslatorSetting();
  ASSERT_NE(set, nullptr);
  // This is a captureless lambda, so it converts to a plain function pointer that the setter can
  // take.
  const SeTranslator mine = [](unsigned, EXCEPTION_POINTERS*) {};
  set(mine);
  ASSERT_EQ(host_.Attach(&context_, nullptr), 0);
  // Attach replaces the thread's earlier translator with the plug-in's own routine.
  EXPECT_NE(CurrentTranslator(), mine);
  EXPECT_TRUE(InModule(reinterpret_cast<const void*>(CurrentTranslator()), host_.Plugin()));
}

}  // namespace
