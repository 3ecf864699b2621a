// The load-time patches of the plug-in's runtime and the patching itself, through the probe DLL
// (the plug-in's frame and core, with their routines exported by name).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "format/digit_conversion.h"
#include "frame/win32/frame_win32.h"
#include "frame/win32/trampoline.h"
#include "sim/win32/plugin_host.h"
#include "tests/wine/frame_test_support.h"

// An outcome by its name in a failure's message.
static void PrintTo(PatchOutcome outcome, std::ostream* out) {
  // gtest prints a PatchOutcome through this overload in failure messages; each enumerator returns
  // after its name, so only a value outside them reaches the numeric fallback after the switch.
  switch (outcome) {
    case PatchOutcome::kApplied:
      *out << "kApplied";
      return;
    case PatchOutcome::kJumpRetargeted:
      *out << "kJumpRetargeted";
      return;
    case PatchOutcome::kAlreadyRouted:
      *out << "kAlreadyRouted";
      return;
    case PatchOutcome::kNotRecognised:
      *out << "kNotRecognised";
      return;
    case PatchOutcome::kProtectionRefused:
      *out << "kProtectionRefused";
      return;
    case PatchOutcome::kNoFreeSlot:
      *out << "kNoFreeSlot";
      return;
  }
  *out << "no outcome (" << static_cast<int32_t>(outcome) << ")";
}

namespace {

using plugin_host::PluginHost;

// Signatures for calling the probe's exports: the decltype forms take their types from the frame's
// own declarations, and FileInformationRoutine is WINAPI to match the "@16" name, 16 being the
// byte count of its four 32-bit arguments.
typedef int(__cdecl* IntRoutine)(int);
typedef decltype(&PatchRoutineEntry) PatchRoutine;
typedef size_t(__cdecl* FormatRoutine)(char*, size_t, const char*, ...);
typedef BOOL(WINAPI* FileInformationRoutine)(HANDLE, FILE_INFO_BY_HANDLE_CLASS, LPVOID, DWORD);
typedef decltype(&PluginLoadStep) LoadStepRoutine;

// The entry pattern the patcher recognises and copies into a slot, the same bytes the probe's
// hookable routines start with.
constexpr unsigned char kPrologue[] = {0x8B, 0xFF, 0x55, 0x8B, 0xEC};

#pragma pack(push, 1)
// A trampoline slot as the tests read it in the area: the routine's copied first five bytes, then
// a relative jump back into the routine, two bytes left zero and a claim word. Packing keeps it at
// exactly 16 bytes so area_[1] lands where the frame puts the second slot.
struct Slot {
  unsigned char prologue[5];
  unsigned char jump;
  int32_t displacement;
  unsigned char unused[2];
  uint32_t claim;
};
#pragma pack(pop)
static_assert(sizeof(Slot) == 16, "trampoline slot");

// Where an E9 rel32 at `code` lands.
const unsigned char* JumpTarget(const unsigned char* code) {
  // memcpy reads the unaligned rel32 without a misaligned access; the target counts from the end
  // of the 5-byte instruction, so code at 0x1000 with displacement 0x20 lands at 0x1025.
  int32_t displacement;
  std::memcpy(&displacement, code + 1, sizeof displacement);
  return code + 5 + displacement;
}

DWORD Protection(const void* address) {
  // Zeroed first, so a query that fills nothing reports protection 0 and any expected protection
  // fails.
  MEMORY_BASIC_INFORMATION info = {};
  VirtualQuery(address, &info, sizeof info);
  return info.Protect;
}

// Where the external symbol `name` of the DLL file at `path` lies in its loaded `module`, found
// through the COFF symbol table the frame's DLLs are linked with (their post-link step reads
// it): in the file itself, or for the shipped DLL in the debug file its debug link names. Null
// when there is no such symbol in a section.
const void* SymbolInLoadedImage(HMODULE module, const std::string& path, const std::string& name) {
  // An empty name means neither the DLL nor a matching debug file holds symbols; a symbol RVA of 0
  // is likewise read as absent, and otherwise the RVA is added to the module's load address.
  const std::string symbolFile = frame_test::SymbolFileOf(path);
  if (symbolFile.empty()) return nullptr;
  const DWORD rva = frame_test::PeSymbolFile(frame_test::FileBytes(symbolFile)).SymbolRva(name);
  return rva == 0 ? nullptr : reinterpret_cast<const unsigned char*>(module) + rva;
}

// Test replacements: each records its call and goes on through its continuation.
void* g_replacementContinuation = nullptr;
// Shared by both replacements and reset in SetUp; the patcher writes the continuation through
// &g_replacementContinuation, so it holds whatever the patched entry used to reach.
int g_replacementCalls = 0;
int __cdecl CountingDigitReplacement(double value, int32_t ndigits, DigitRecord* record,
                                     char* buffer, int32_t size) {
  ++g_replacementCalls;
  return reinterpret_cast<DigitConversionRoutine>(g_replacementContinuation)(value, ndigits, record,
                                                                             buffer, size);
}
// Forwards to the continuation and adds 100: patched ProbeJump(1) reaches ProbeJumpTarget for 5,
// then 105.
int __cdecl AddingReplacement(int value) {
  ++g_replacementCalls;
  return reinterpret_cast<IntRoutine>(g_replacementContinuation)(value) + 100;
}

class FramePatchTest : public ::testing::Test {
 protected:
  // The globals are reset before loading so a count or continuation left by an earlier test cannot
  // leak in; every pointer is looked up before any is asserted, so a failed lookup is reported by
  // name.
  void SetUp() override {
    g_replacementContinuation = nullptr;
    g_replacementCalls = 0;
    ASSERT_TRUE(host_.Load(frame_test::ProbePath())) << "error " << host_.LoadError();
    area_ = Export<Slot*>("g_trampolineArea");
    patch_ = Export<PatchRoutine>("PatchRoutineEntry");
    convertDigits_ = Export<const unsigned char*>("ConvertDigits");
    outcomes_ = &Export<const FrameState*>("g_frame")->runtimeAdjustments;
    ASSERT_NE(area_, nullptr);
    ASSERT_NE(patch_, nullptr);
    ASSERT_NE(convertDigits_, nullptr);
    ASSERT_NE(outcomes_, nullptr);
  }

  template <typename T>
  T Export(const char* name) {
    // GetProcAddress gives a function pointer; passing through a plain function-pointer type lets
    // one template yield either a routine type or a data pointer.
    return reinterpret_cast<T>(
        reinterpret_cast<void (*)()>(plugin_host::RealGetProcAddress(host_.Plugin(), name)));
  }
  void* Data(const char* name) { return Export<void*>(name); }

  // The sign and the digits of `value` with two decimals.
  struct Digits {
    char sign;
    std::string digits;
  };
  // Fixed-point mode with two decimals: -12.5 gives sign '-' and the digits "1250", with
  // record.length bounding the copy since digits need not end in NUL.
  Digits Convert(double value, DigitConversionRoutine routine) {
    DigitRecord record = {};
    record.mode = 'f';
    char buffer[64];
    EXPECT_EQ(routine(value, 2, &record, buffer, sizeof buffer), 0);
    return {record.sign, std::string(record.digits, record.length)};
  }

  PluginHost host_;
  Slot* area_ = nullptr;
  PatchRoutine patch_ = nullptr;
  const unsigned char* convertDigits_ = nullptr;
  const RuntimeAdjustmentOutcomes* outcomes_ = nullptr;  // as the load step recorded them
};

// The load step's first patch takes slot 0: the entry becomes a jump to the filter, and the slot
// replays the five overwritten bytes before jumping to the entry's sixth byte, which is how the
// filter reaches the unpatched routine.
TEST_F(FramePatchTest, LoadRoutesDigitConversionThroughTheFilterWithATrampoline) {
  const auto* filter = Export<const unsigned char*>("NegativeZeroFilter");
  EXPECT_EQ(outcomes_->digitConversion, PatchOutcome::kApplied);
  ASSERT_EQ(convertDigits_[0], 0xE9);
  EXPECT_EQ(JumpTarget(convertDigits_), filter);

  const Slot& slot = area_[0];
  EXPECT_EQ(*static_cast<void**>(Data("g_digitContinuation")), &slot);
  EXPECT_EQ(std::memcmp(slot.prologue, kPrologue, sizeof kPrologue), 0);
  EXPECT_EQ(slot.jump, 0xE9);
  EXPECT_EQ(JumpTarget(slot.prologue + 5), convertDigits_ + 5) << "resumes at the sixth byte";
  EXPECT_EQ(slot.unused[0], 0);
  EXPECT_EQ(slot.unused[1], 0);
  EXPECT_EQ(slot.claim, 0xFFFFFFFFu);

  // Protections are back as they were: the area executable and read-only.
  EXPECT_EQ(Protection(area_), static_cast<DWORD>(PAGE_EXECUTE_READ));
  // Both the slot area and the routine must be back to execute-read; a patch left writable would
  // show here.
  EXPECT_EQ(Protection(convertDigits_), static_cast<DWORD>(PAGE_EXECUTE_READ));
}

// The second patch uses slot 1 and sends the runtime's service to the NOVRT thunk, a jump through
// an import slot.
TEST_F(FramePatchTest, LoadRedirectsTheFileInformationServiceToNovrt) {
  const auto* service = Export<const unsigned char*>("RuntimeFileInformation@16");
  const auto* novrt = Export<const unsigned char*>("NovrtGetFileInformationByHandleEx");
  EXPECT_EQ(outcomes_->fileInformation, PatchOutcome::kApplied);
  ASSERT_EQ(service[0], 0xE9);
  EXPECT_EQ(JumpTarget(service), novrt);
  // The thunk is one jump through NOVRT's import slot: FF 25 slot.
  EXPECT_EQ(novrt[0], 0xFF);
  EXPECT_EQ(novrt[1], 0x25);
  EXPECT_EQ(*static_cast<void**>(Data("g_fileInformationContinuation")), &area_[1]);
  EXPECT_EQ(JumpTarget(area_[1].prologue + 5), service + 5);
  EXPECT_EQ(area_[1].claim, 0xFFFFFFFFu);

  // A call goes to NOVRT.dll's service, resolved at its first call, and answers truly.
  const std::string file = frame_test::TemporaryFile("qarn_frame_patch_test");
  HANDLE handle = CreateFileA(file.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  ASSERT_NE(handle, INVALID_HANDLE_VALUE);
  DWORD written = 0;
  ASSERT_TRUE(WriteFile(handle, "12345", 5, &written, nullptr));
  // Clearing the host's calls first leaves only the delay-load hook calls this one service call
  // causes.
  sim::Host().ClearCalls();
  FILE_STANDARD_INFO info = {};
  EXPECT_TRUE(Export<FileInformationRoutine>("RuntimeFileInformation@16")(handle, FileStandardInfo,
                                                                          &info, sizeof info));
  EXPECT_EQ(info.EndOfFile.QuadPart, 5);
  CloseHandle(handle);
  std::vector<int64_t> notifications;
  for (const sim::Call& call : sim::Host().CallsTo(kOrdHostDelayLoadHook)) {
    EXPECT_EQ(call.texts, (std::vector<std::string>{"NOVRT.dll", "GetFileInformationByHandleEx"}));
    notifications.push_back(call.ints[0]);
  }
  EXPECT_EQ(notifications, (std::vector<int64_t>{0, 2, 5})) << "NOVRT.dll is known already";
}

// Only an exact negative zero loses its sign: -0.001 and -0.0004 still round to zero digits but
// keep '-', and flags, widths, infinities and NaNs keep their usual printf forms.
TEST_F(FramePatchTest, NegativeZeroFormatsAsPositiveZero) {
  const auto format = Export<FormatRoutine>("ProbeFormat");
  ASSERT_NE(format, nullptr);
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* format;
    double value;
    const char* expected;
  } const cases[] = {
      {"%.3f", -0.0, "0.000"},     {"%.2f", -0.0, "0.00"},
      {"%+.2f", -0.0, "+0.00"},    {"% .2f", -0.0, " 0.00"},
      {"%g", -0.0, "0"},           {"%.1e", -0.0, "0.0e+00"},
      {"%8.2f", -0.0, "    0.00"}, {"%-6.1f|", -0.0, "0.0   |"},
      {"%.2f", 0.0, "0.00"},       {"%.2f", -0.001, "-0.00"},
      {"%.3f", -0.0004, "-0.000"}, {"%.1f", -1.25, "-1.3"},  // a tie: away from zero
      {"%f", -inf, "-inf"},        {"%f", inf, "inf"},
      {"%f", nan, "nan"},          {"%f", -nan, "-nan"},
      {"%.2f", 1234.5, "1234.50"},
  };
  for (const Case& c : cases) {
    char buffer[64];
    format(buffer, sizeof buffer, c.format, c.value);
    EXPECT_STREQ(buffer, c.expected) << c.format << " of " << c.value;
  }
}

// The same digit routine reached two ways: through its patched entry the filter turns -0.0 into '
// ', through the saved continuation the sign comes from the sign bit alone.
TEST_F(FramePatchTest, PatchedEntryFiltersAndTheTrampolineKeepsTheFormerBehaviour) {
  // A call of the routine itself goes through the filter...
  EXPECT_EQ(Convert(-0.0, reinterpret_cast<DigitConversionRoutine>(convertDigits_)).sign, ' ');
  EXPECT_EQ(Convert(-1.0, reinterpret_cast<DigitConversionRoutine>(convertDigits_)).sign, '-');
  // ...while the trampoline re-creates the unfiltered entry: the sign bit alone decides.
  const auto former = *static_cast<DigitConversionRoutine*>(Data("g_digitContinuation"));
  EXPECT_EQ(Convert(-0.0, former).sign, '-');
  EXPECT_EQ(Convert(0.0, former).sign, ' ');
  const Digits digits = Convert(-12.5, former);
  EXPECT_EQ(digits.sign, '-');
  EXPECT_EQ(digits.digits, "1250");
}

// An entry that already starts with a jump is not given a slot: the jump's old destination goes to
// the continuation and the jump is rewritten, so the counting replacement runs first and then
// chains into the filter.
TEST_F(FramePatchTest, ARoutineThatAlreadyJumpsIsRetargetedAndChainsWithoutASlot) {
  const Slot before[2] = {area_[0], area_[1]};
  void* const filter = Data("NegativeZeroFilter");

  ASSERT_EQ(patch_(const_cast<unsigned char*>(convertDigits_), &g_replacementContinuation,
                   reinterpret_cast<void*>(&CountingDigitReplacement)),
            PatchOutcome::kJumpRetargeted);
  EXPECT_EQ(g_replacementContinuation, filter) << "the jump's former destination";
  EXPECT_EQ(JumpTarget(convertDigits_),
            reinterpret_cast<const unsigned char*>(&CountingDigitReplacement));
  // Comparing the whole area with its copy shows that no slot, claimed or free, was written.
  EXPECT_EQ(std::memcmp(before, area_, sizeof before), 0) << "no slot used";
  EXPECT_EQ(Protection(convertDigits_), static_cast<DWORD>(PAGE_EXECUTE_READ));
  // The new replacement chains to the earlier one: still no negative zero.
  EXPECT_EQ(Convert(-0.0, reinterpret_cast<DigitConversionRoutine>(convertDigits_)).sign, ' ');
  EXPECT_EQ(g_replacementCalls, 1);

  // The same for a routine built with a relative jump.
  auto* jumping = Export<unsigned char*>("ProbeJump");
  ASSERT_EQ(jumping[0], 0xE9);
  // Reset because the digit conversion above already counted one call.
  g_replacementCalls = 0;
  ASSERT_EQ(
      patch_(jumping, &g_replacementContinuation, reinterpret_cast<void*>(&AddingReplacement)),
      PatchOutcome::kJumpRetargeted);
  EXPECT_EQ(g_replacementContinuation, Data("ProbeJumpTarget"));
  EXPECT_EQ(reinterpret_cast<IntRoutine>(jumping)(1), 105);
  EXPECT_EQ(g_replacementCalls, 1);
}

// Each refusal must leave the entry bytes, the protection, the continuation and the slots
// untouched; the routine still gives its own result, 1+1 for ProbeHookable and 1+3 for ProbePlain.
TEST_F(FramePatchTest, RoutinesThatCannotBePatchedAreLeftAsTheyWere) {
  struct Case {
    const char* behaviour;
    const char* routine;
    PatchOutcome outcome;
    int result;  // of routine(1)
  } const cases[] = {
      {"a third trampoline finds both slots taken", "ProbeHookable", PatchOutcome::kNoFreeSlot, 2},
      {"neither E9 nor the prologue pattern", "ProbePlain", PatchOutcome::kNotRecognised, 4},
  };
  const Slot before[2] = {area_[0], area_[1]};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.behaviour);
    auto* routine = Export<unsigned char*>(c.routine);
    ASSERT_NE(routine, nullptr);
    unsigned char entry[5];
    std::memcpy(entry, routine, sizeof entry);
    // Preset to the routine itself so any write by the patcher would show as a changed value.
    void* continuation = routine;
    EXPECT_EQ(patch_(routine, &continuation, reinterpret_cast<void*>(&AddingReplacement)),
              c.outcome);
    EXPECT_EQ(continuation, routine) << "continuation keeps its starting value";
    EXPECT_EQ(std::memcmp(entry, routine, sizeof entry), 0);
    EXPECT_EQ(Protection(routine), static_cast<DWORD>(PAGE_EXECUTE_READ));
    EXPECT_EQ(reinterpret_cast<IntRoutine>(routine)(1), c.result);
  }
  EXPECT_EQ(std::memcmp(before, area_, sizeof before), 0);
  EXPECT_EQ(Protection(area_), static_cast<DWORD>(PAGE_EXECUTE_READ));
  EXPECT_EQ(g_replacementCalls, 0);
}

// Patching an entry that already jumps to the given replacement is reported and left alone;
// retargeting it would store the filter as its own continuation and loop.
TEST_F(FramePatchTest, PatchingAgainWithTheSameReplacementChangesNothing) {
  // The filter's continuation must never become the filter itself.
  void* const filter = Data("NegativeZeroFilter");
  unsigned char entry[5];
  std::memcpy(entry, convertDigits_, sizeof entry);
  // Null stays null only if the patcher writes nothing on this path.
  void* continuation = nullptr;
  EXPECT_EQ(patch_(const_cast<unsigned char*>(convertDigits_), &continuation, filter),
            PatchOutcome::kAlreadyRouted);
  EXPECT_EQ(continuation, nullptr);
  EXPECT_EQ(std::memcmp(entry, convertDigits_, sizeof entry), 0);
  EXPECT_EQ(*static_cast<void**>(Data("g_digitContinuation")), &area_[0]);
  EXPECT_EQ(Convert(-0.0, reinterpret_cast<DigitConversionRoutine>(convertDigits_)).sign, ' ');
}

// A repeated attach must be idempotent: both outcomes become kAlreadyRouted while entries,
// continuations and slots keep the first load's values.
TEST_F(FramePatchTest, LoadStepRunAgainFindsBothRoutinesRoutedAndStillLoadsSilently) {
  // A second process-attach notification: both entries jump to their replacements already. The
  // load step records that, changes nothing and succeeds without a word.
  const auto loadStep = Export<LoadStepRoutine>("PluginLoadStep@12");
  const auto* service = Export<const unsigned char*>("RuntimeFileInformation@16");
  ASSERT_NE(loadStep, nullptr);
  ASSERT_NE(service, nullptr);
  const Slot before[2] = {area_[0], area_[1]};
  unsigned char digitEntry[5];
  unsigned char serviceEntry[5];
  std::memcpy(digitEntry, convertDigits_, sizeof digitEntry);
  std::memcpy(serviceEntry, service, sizeof serviceEntry);
  void* const digitContinuation = *static_cast<void**>(Data("g_digitContinuation"));
  void* const serviceContinuation = *static_cast<void**>(Data("g_fileInformationContinuation"));
  // Cleared so any box raised by the second run can be told from those of the real load.
  host_.ClearRecordings();

  EXPECT_EQ(loadStep(host_.Plugin(), DLL_PROCESS_ATTACH, nullptr), TRUE);
  EXPECT_EQ(outcomes_->digitConversion, PatchOutcome::kAlreadyRouted);
  EXPECT_EQ(outcomes_->fileInformation, PatchOutcome::kAlreadyRouted);
  EXPECT_TRUE(host_.MessageBoxes().empty());
  EXPECT_EQ(std::memcmp(digitEntry, convertDigits_, sizeof digitEntry), 0);
  EXPECT_EQ(std::memcmp(serviceEntry, service, sizeof serviceEntry), 0);
  EXPECT_EQ(*static_cast<void**>(Data("g_digitContinuation")), digitContinuation);
  EXPECT_EQ(*static_cast<void**>(Data("g_fileInformationContinuation")), serviceContinuation);
  EXPECT_EQ(std::memcmp(before, area_, sizeof before), 0);
}

TEST_F(FramePatchTest, RefusedProtectionChangeLeavesTheRoutineAlone) {
  // Code in a read-only view of a file: it can never be made writable.
  const std::string path = frame_test::TemporaryFile("qarn_frame_patch_readonly");
  // Both shapes the patcher accepts, the jump and the prologue, are tried against memory whose
  // protection cannot change.
  for (const unsigned char first : {static_cast<unsigned char>(0xE9), kPrologue[0]}) {
    SCOPED_TRACE(first == 0xE9 ? "relative jump" : "prologue pattern");
    unsigned char code[16] = {0x8B, 0xFF, 0x55, 0x8B, 0xEC, 0xC3};
    // A zero displacement jumps to the next instruction; only the first byte matters for
    // recognising the shape.
    if (first == 0xE9) code[0] = 0xE9, code[1] = code[2] = code[3] = code[4] = 0;
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    ASSERT_TRUE(WriteFile(file, code, sizeof code, &written, nullptr));
    HANDLE mapping = CreateFileMappingA(file, nullptr, PAGE_READONLY, 0, 0, nullptr);
    ASSERT_NE(mapping, nullptr);
    auto* view = static_cast<unsigned char*>(MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0));
    ASSERT_NE(view, nullptr);
    DWORD old;
    // The test's premise: if the view could be made writable the refusal path would not be
    // reached.
    ASSERT_FALSE(VirtualProtect(view, 5, PAGE_EXECUTE_READWRITE, &old)) << "view is writable";

    // Preset to the view so a write to the continuation on refusal would be caught.
    void* continuation = view;
    const Slot before[2] = {area_[0], area_[1]};
    EXPECT_EQ(patch_(view, &continuation, reinterpret_cast<void*>(&AddingReplacement)),
              PatchOutcome::kProtectionRefused);
    EXPECT_EQ(continuation, view);
    EXPECT_EQ(std::memcmp(view, code, sizeof code), 0);
    EXPECT_EQ(std::memcmp(before, area_, sizeof before), 0);
    EXPECT_EQ(Protection(area_), static_cast<DWORD>(PAGE_EXECUTE_READ));
    // The view and mapping are released before the file handle; the file itself is removed once
    // after the loop, both cases having reused its name.
    UnmapViewOfFile(view);
    CloseHandle(mapping);
    CloseHandle(file);
  }
  DeleteFileA(path.c_str());
}

// The real plug-in DLL exports nothing but the host's entries: its record is found through its
// symbol table (for the shipped DLL, the debug file's), the probe's as well, where the export
// checks the lookup.
TEST(FrameLoadRecordTest, EveryFrameDllRecordsBothPatchesAppliedUnderWine) {
  // Both DLLs must have applied both patches at load, read from the record found through the
  // symbol table rather than the export, since the plug-in exports no such record.
  struct Case {
    const char* dll;
    std::string path;
    bool exportsTheRecord;
  } const cases[] = {
      {"the plug-in", frame_test::PluginPath(), false},
      {"the probe", frame_test::ProbePath(), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dll);
    PluginHost host;
    ASSERT_TRUE(host.Load(c.path)) << "error " << host.LoadError();
    EXPECT_TRUE(host.MessageBoxes().empty());
    const auto* frame =
        static_cast<const FrameState*>(SymbolInLoadedImage(host.Plugin(), c.path, "_g_frame"));
    ASSERT_NE(frame, nullptr);
    // Only the probe exports the record, so only there can the symbol lookup be checked against
    // GetProcAddress.
    if (c.exportsTheRecord) {
      EXPECT_EQ(frame, reinterpret_cast<const void*>(
                           plugin_host::RealGetProcAddress(host.Plugin(), "g_frame")));
    }
    const RuntimeAdjustmentOutcomes* outcomes = &frame->runtimeAdjustments;
    EXPECT_EQ(outcomes->digitConversion, PatchOutcome::kApplied);
    EXPECT_EQ(outcomes->fileInformation, PatchOutcome::kApplied);
  }
}

}  // namespace
