// The simulated host itself: the other tests trust its conversions, its bookkeeping of blocks,
// settings and files, and its scripted answers, so those are checked here through the same
// entry functions the plug-in calls.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "host/host_entries.h"
#include "host/host_types.h"
#include "sim/host_model.h"

namespace {

// Fixture for every test here: the model behind sim::Host() is one shared object, so it is reset
// both before and after each test. Scripted failures, stored settings, observers, tables and
// logged calls left by one test never reach the next.
class SimHostTest : public ::testing::Test {
 protected:
  void SetUp() override { sim::Host().Reset(); }
  void TearDown() override { sim::Host().Reset(); }
};

// Reaches HostProfile the way the plug-in's front end does: its one further argument travels
// in a va_list.
int Profile(int mode, const char* section, const char* key, const char* format, ...) {
  // va_start needs format as the last named parameter. The whole va_list is handed to HostProfile,
  // which pulls the single extra argument itself (an address for a read, an int for a write), so
  // va_end may run only after that call returns.
  va_list argument;
  va_start(argument, format);
  const int result = HostProfile(mode, section, key, format, argument);
  va_end(argument);
  return result;
}

// One letter's UTF-8 spelling beside the one Mazovia byte and the one Windows-1250 byte it must
// become.
struct LetterCase {
  const char* utf8;
  unsigned char mazovia;
  unsigned char windows1250;
};
// Eighteen letters, nine lower-case then nine upper-case. Each one is checked in all four
// directions and once more through the host's own conversion entry.
const LetterCase kLetters[] = {
    {"ą", 0x86, 0xB9}, {"ć", 0x8D, 0xE6}, {"ę", 0x91, 0xEA}, {"ł", 0x92, 0xB3}, {"ń", 0xA4, 0xF1},
    {"ó", 0xA2, 0xF3}, {"ś", 0x9E, 0x9C}, {"ź", 0xA6, 0x9F}, {"ż", 0xA7, 0xBF}, {"Ą", 0x8F, 0xA5},
    {"Ć", 0x95, 0xC6}, {"Ę", 0x90, 0xCA}, {"Ł", 0x9C, 0xA3}, {"Ń", 0xA5, 0xD1}, {"Ó", 0xA3, 0xD3},
    {"Ś", 0x98, 0x8C}, {"Ź", 0xA0, 0x8F}, {"Ż", 0xA1, 0xAF},
};

TEST_F(SimHostTest, EveryPolishLetterMapsBothWaysAndThroughTheHost) {
  for (const LetterCase& letter : kLetters) {
    SCOPED_TRACE(letter.utf8);
    const std::string mazovia(1, static_cast<char>(letter.mazovia));
    const std::string windows(1, static_cast<char>(letter.windows1250));
    EXPECT_EQ(sim::Utf8ToMazovia(letter.utf8), mazovia);
    EXPECT_EQ(sim::Utf8ToWindows1250(letter.utf8), windows);
    EXPECT_EQ(sim::MazoviaToWindows1250(mazovia), windows);
    EXPECT_EQ(sim::Windows1250ToMazovia(windows), mazovia);

    // The letter sits between ASCII bytes, so the test also sees that its neighbours are kept and
    // that the text keeps one byte per letter. The same pointer is passed as source and
    // destination, as the plug-in converts in place.
    char buffer[4] = {'x', static_cast<char>(letter.mazovia), 'y', '\0'};
    HostConvertText(buffer, buffer, kCodeMazovia, kCodeWindows1250);
    EXPECT_EQ(std::string(buffer), "x" + windows + "y");
  }
}

// Every ASCII byte from 1 to 0x7F. Zero is left out because it would end the C string given to
// HostConvertText.
TEST_F(SimHostTest, AsciiPassesEveryConversionUnchanged) {
  std::string ascii;
  for (int c = 1; c < 0x80; ++c) ascii.push_back(static_cast<char>(c));
  EXPECT_EQ(sim::Utf8ToMazovia(ascii), ascii);
  EXPECT_EQ(sim::Utf8ToWindows1250(ascii), ascii);
  EXPECT_EQ(sim::MazoviaToWindows1250(ascii), ascii);

  // The '#' fill and spare bytes mean the comparison only matches if the conversion wrote its
  // terminator right after the last character.
  std::vector<char> destination(ascii.size() + 8, '#');
  HostConvertText(destination.data(), ascii.c_str(), kCodeMazovia, kCodeWindows1250);
  EXPECT_EQ(std::string(destination.data()), ascii);
}

TEST_F(SimHostTest, Utf8HelpersKeepSingleByteTextAndRefuseOtherCharacters) {
  // A Mazovia path spliced into a UTF-8 template keeps its bytes.
  const std::string mazoviaPath = sim::Utf8ToMazovia("C:\\Księgowość");
  // mazoviaPath already holds Mazovia bytes (ę 0x91, ś 0x9E, ć 0x8D, as in kLetters), and these do
  // not form UTF-8 sequences, so they pass through unchanged. Only the real UTF-8 "ż" in the
  // template becomes 0xA7.
  EXPECT_EQ(sim::Utf8ToMazovia("W module " + mazoviaPath + " ż"),
            "W module C:\\Ksi\x91gowo\x9E\x8D \xA7");
  // 0xC4 opens a two-byte UTF-8 sequence but nothing follows it, so the helper keeps it as the
  // single byte 0xC4.
  EXPECT_EQ(sim::Utf8ToMazovia("\xC4"), "\xC4") << "a lead byte cut short";
  // é and € are whole UTF-8 characters missing from both tables, so the helpers abort with this
  // message rather than drop or replace them. EXPECT_DEATH runs each call in a child process.
  EXPECT_DEATH(sim::Utf8ToMazovia("café"), "no single-byte form");
  EXPECT_DEATH(sim::Utf8ToWindows1250("€"), "no single-byte form");
}

TEST_F(SimHostTest, ConvertTextInPlaceKeepsLengthTerminatesAndRecordsTheSource) {
  const std::string mazovia = sim::Utf8ToMazovia("Zażółć gęślą jaźń, ŻÓŁW!");
  std::vector<char> text(mazovia.begin(), mazovia.end());
  text.push_back('\0');
  text.push_back('@');  // a byte past the terminator must stay untouched

  // In place again, over a whole sentence that holds every kind of Polish letter plus ASCII
  // punctuation.
  HostConvertText(text.data(), text.data(), kCodeMazovia, kCodeWindows1250);

  EXPECT_EQ(std::string(text.data()), sim::Utf8ToWindows1250("Zażółć gęślą jaźń, ŻÓŁW!"));
  EXPECT_EQ(text[mazovia.size()], '\0');
  EXPECT_EQ(text[mazovia.size() + 1], '@');
  // CallsTo filters the call log by ordinal. The logged text is the source as it stood before the
  // in-place overwrite, so the model records it before converting.
  const std::vector<sim::Call> calls = sim::Host().CallsTo(kOrdHostConvertText);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].texts, std::vector<std::string>{mazovia});
  // The log's ints are indexed by parameter position, as the other tests show, so the two code
  // arguments sit at 2 and 3, after the two buffers.
  EXPECT_EQ(calls[0].ints[2], kCodeMazovia);
  EXPECT_EQ(calls[0].ints[3], kCodeWindows1250);
}

// For each nth from 1 to 4, FailCallocAt(nth) makes only the nth of four requests answer null.
// With nth = 2, calls 1, 3 and 4 succeed, which leaves three blocks out.
TEST_F(SimHostTest, CallocFailsOnlyOnTheScriptedCallAndTracksBlocks) {
  for (int nth = 1; nth <= 4; ++nth) {
    SCOPED_TRACE(nth);
    // Reset inside the loop clears the previous round's blocks and restarts the call count that
    // FailCallocAt counts against.
    sim::Host().Reset();
    sim::Host().FailCallocAt(nth);
    std::vector<void*> blocks;
    for (int call = 1; call <= 4; ++call) {
      void* block = HostCalloc(1, 64);
      EXPECT_EQ(block == nullptr, call == nth) << "call " << call;
      if (block != nullptr) {
        const auto* bytes = static_cast<const unsigned char*>(block);
        // ASSERT stops the round at the first non-zero byte, so a bad block gives one failure
        // instead of 64.
        for (int i = 0; i < 64; ++i) ASSERT_EQ(bytes[i], 0) << "byte " << i << " not zeroed";
        blocks.push_back(block);
      }
    }
    // Exactly one of the four requests failed, so three blocks are counted as out until they are
    // freed.
    EXPECT_EQ(sim::Host().OutstandingBlocks(), 3);
    for (void* block : blocks) HostFree(block);
    EXPECT_EQ(sim::Host().OutstandingBlocks(), 0);
  }
}

// Without a script, even a large request succeeds and is logged with both of its arguments.
TEST_F(SimHostTest, CallocNeverFailsUnscripted) {
  void* big = HostCalloc(1, 205825);
  ASSERT_NE(big, nullptr);
  // Index 205824 is the last byte of a 205825-byte block, so the zero fill is checked at its far
  // end.
  EXPECT_EQ(static_cast<unsigned char*>(big)[205824], 0);
  HostFree(big);
  const std::vector<sim::Call> callocs = sim::Host().CallsTo(kOrdHostCalloc);
  ASSERT_EQ(callocs.size(), 1u);
  EXPECT_EQ(callocs[0].ints, (std::vector<int64_t>{1, 205825}));
  // AddressValue turns a pointer into the integer the log stores, so the address given to HostFree
  // can be matched to the block that was handed out.
  EXPECT_EQ(sim::Host().CallsTo(kOrdHostFree)[0].ints[0], sim::AddressValue(big));
}

// A block given back may be handed out again (on Win32 the model keeps the last one): it must
// come back zero-filled whatever was written into it, and never to two holders at once.
TEST_F(SimHostTest, BlockGivenBackComesBackZeroFilledAndToOneHolder) {
  // Each case fills a block with 0xA5, gives it back, then makes two equal requests. One of them
  // may receive the old memory, which must be zeroed, and the two must differ.
  struct Case {
    const char* name;
    uint32_t count, size;          // the block written into and given back
    uint32_t nextCount, nextSize;  // the next two requests
  } cases[] = {
      {"the plug-in's formatting block again", 1, 205825, 1, 205825},
      {"a small block again", 1, 64, 1, 64},
      {"the same bytes as count times size", 205825, 1, 1, 205825},
      {"a larger block", 1, 64, 1, 4096},
      {"a smaller block", 1, 4096, 1, 64},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sim::Host().Reset();
    // The product is widened to size_t before multiplying, so count times size cannot overflow 32
    // bits.
    const size_t bytes = size_t{c.count} * c.size;
    const size_t nextBytes = size_t{c.nextCount} * c.nextSize;
    void* used = HostCalloc(c.count, c.size);
    ASSERT_NE(used, nullptr);
    std::memset(used, 0xA5, bytes);
    HostFree(used);
    auto* first = static_cast<unsigned char*>(HostCalloc(c.nextCount, c.nextSize));
    auto* second = static_cast<unsigned char*>(HostCalloc(c.nextCount, c.nextSize));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    // Two distinct addresses show the returned block went to at most one holder.
    EXPECT_NE(first, second);
    for (size_t i = 0; i < nextBytes; ++i) {
      ASSERT_EQ(first[i], 0) << "byte " << i << " of the first block";
      ASSERT_EQ(second[i], 0) << "byte " << i << " of the second block";
    }
    EXPECT_EQ(sim::Host().OutstandingBlocks(), 2);
    HostFree(first);
    HostFree(second);
    EXPECT_EQ(sim::Host().OutstandingBlocks(), 0);
  }
}

// Pointers the host never handed out abort with a fixed message: a stack variable, null, and a
// block that was already freed.
TEST_F(SimHostTest, FreeingABlockTheHostNeverGaveAbortsLoudly) {
  int notFromTheHost = 0;
  EXPECT_DEATH(HostFree(&notFromTheHost), "HostFree of a block the host never handed out");
  EXPECT_DEATH(HostFree(nullptr), "HostFree of a block the host never handed out");
  void* block = HostCalloc(1, 8);
  HostFree(block);
  EXPECT_DEATH(HostFree(block), "never handed out");  // twice is once too many
}

TEST_F(SimHostTest, RecycledBlocksComeBackForTheSameSizeAndStayGuardedWhileKept) {
  // Recycling keeps freed blocks by size and hands one back without clearing it. The 'x' written
  // before the free is the marker that shows this.
  sim::Host().RecycleBlocks(true);
  void* big = HostCalloc(1, 205825);
  static_cast<char*>(big)[0] = 'x';
  HostFree(big);
  // A kept block does not count as outstanding.
  EXPECT_EQ(sim::Host().OutstandingBlocks(), 0);

  void* small = HostCalloc(1, 12);  // another size: a block of its own
  EXPECT_NE(small, big);
  void* again = HostCalloc(1, 205825);
  EXPECT_EQ(again, big) << "the kept block of that size comes back";
  EXPECT_EQ(static_cast<char*>(again)[0], 'x') << "without its zero fill";
  EXPECT_EQ(sim::Host().OutstandingBlocks(), 2);
  HostFree(small);
  HostFree(again);
  EXPECT_EQ(sim::Host().OutstandingBlocks(), 0);
  EXPECT_DEATH(HostFree(again), "never handed out");  // a kept block is not out
#if defined(__SANITIZE_ADDRESS__)
  // Under AddressSanitizer a kept block is poisoned, so writing into it dies. The volatile cast
  // keeps the compiler from dropping the write.
  EXPECT_DEATH(static_cast<volatile char*>(again)[5] = 'y', "use-after-poison");
#endif

  // Off again after a reset: every block fresh and zero-filled.
  sim::Host().Reset();
  // Reset turned recycling off, so this block of the recycled size comes back zeroed.
  void* fresh = HostCalloc(1, 205825);
  EXPECT_EQ(static_cast<unsigned char*>(fresh)[0], 0);
  HostFree(fresh);
}

// The read cases start the destination at 12345, so an unchanged value shows the host wrote
// nothing. The answer is 0 when a number was stored and 1 otherwise.
TEST_F(SimHostTest, ProfileReadsStoredSettingsWithTheFormat) {
  struct Case {
    const char* name;
    std::optional<std::string> stored;
    int expectedResult;
    int32_t expectedValue;  // the destination starts at 12345
  };
  const Case cases[] = {
      {"absent: not stored, destination untouched", std::nullopt, 1, 12345},
      {"zero", "0", 0, 0},
      {"one", "1", 0, 1},
      {"minus one", "-1", 0, -1},
      {"beyond 16 bits", "65536", 0, 65536},
      {"not a number: not stored", "abc", 1, 12345},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sim::Host().Reset();
    // Only cases with a stored text put a setting in place. The absent case reads a key that was
    // never set.
    if (c.stored) sim::Host().SetSetting(kPluginName, "Pytaj", *c.stored);
    int32_t value = 12345;
    // Profile passes &value as the variadic argument, just as the plug-in's front end does.
    EXPECT_EQ(Profile(kProfileRead, kPluginName, "Pytaj", "%d", &value), c.expectedResult);
    EXPECT_EQ(value, c.expectedValue);
    const std::vector<sim::Call> calls = sim::Host().CallsTo(kOrdHostProfile);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].ints[0], kProfileRead);
    // Position 4 in the log is the one variadic argument, after mode, section, key and format. For
    // a read it is the destination's address.
    EXPECT_EQ(calls[0].ints[4], sim::AddressValue(&value));
    EXPECT_EQ(calls[0].texts, (std::vector<std::string>{kPluginName, "Pytaj", "%d"}));
  }
}

TEST_F(SimHostTest, ProfileWritesTheFormattedValueAndReadsItBack) {
  EXPECT_EQ(Profile(kProfileWrite, kPluginName, "Pytaj", "%d", -7), 0);
  EXPECT_EQ(sim::Host().Setting(kPluginName, "Pytaj"), std::optional<std::string>("-7"));
  // Settings are keyed by section as well as key, so the same key under another section stays
  // absent.
  EXPECT_EQ(sim::Host().Setting("other", "Pytaj"), std::nullopt);
  const std::vector<sim::Call> writes = sim::Host().CallsTo(kOrdHostProfile);
  ASSERT_EQ(writes.size(), 1u);
  EXPECT_EQ(writes[0].ints[0], kProfileWrite);
  // For a write, position 4 holds the value itself, -7, not an address.
  EXPECT_EQ(writes[0].ints[4], -7);

  int32_t value = 0;
  EXPECT_EQ(Profile(kProfileRead, kPluginName, "Pytaj", "%d", &value), 0);
  EXPECT_EQ(value, -7);
  sim::Host().EraseSetting(kPluginName, "Pytaj");
  // Once the setting is erased the read answers 1 again and leaves value at -7.
  EXPECT_EQ(Profile(kProfileRead, kPluginName, "Pytaj", "%d", &value), 1);
}

// ---- the call log, the observer and the answers ----------------------------------------------

TEST_F(SimHostTest, CallsCarryTheEntrysAnswer) {
  // Scripts the text that HostVatText answers for code 8.
  sim::Host().SetVatText(8, std::string("8%"));
  const uint16_t code = 8;
  char date[12];
  void* block = HostCalloc(1, 16);
  HostFree(block);
  char text[] = "x";
  HostConvertText(text, text, kCodeMazovia, kCodeWindows1250);
  HostGrossPrice(2, 5, 100.0, 100);
  HostVatText(0, 0, &code, 'S');
  HostTodayText(date);
  // No table has number 999, so the lookup answers a null address.
  HostTableByNumber(999);

  const std::vector<sim::Call>& calls = sim::Host().Calls();
  // Seven entries in call order: calloc, free, convert, gross price, VAT text, today text and
  // table lookup.
  ASSERT_EQ(calls.size(), 7u);
  struct Expected {
    sim::ResultKind kind;
    int64_t result;
    const char* text;
  };
  // The result kind follows each entry's return type. The price lives in doubleResult with result
  // left at 0. The VAT text's address cannot be known ahead, so it is compared with itself here
  // and checked for non-null below, while its text and the copied day text sit in resultText.
  const Expected expected[] = {
      {sim::ResultKind::kAddress, sim::AddressValue(block), ""},
      {sim::ResultKind::kNone, 0, ""},
      {sim::ResultKind::kInteger, 1, ""},
      {sim::ResultKind::kDouble, 0, ""},
      {sim::ResultKind::kAddress, calls[4].result, "8%"},
      {sim::ResultKind::kInteger, 0, "2026-12-11"},
      {sim::ResultKind::kAddress, 0, ""},
  };
  for (size_t i = 0; i < calls.size(); ++i) {
    SCOPED_TRACE(calls[i].ordinal);
    EXPECT_EQ(calls[i].resultKind, expected[i].kind);
    EXPECT_EQ(calls[i].result, expected[i].result);
    EXPECT_EQ(calls[i].resultText, expected[i].text);
  }
  // Code 5 has no scripted rate and falls back to 23 percent, as VatTextsPricesAndRounding also
  // shows, so 100.0 becomes 123.0.
  EXPECT_DOUBLE_EQ(calls[3].doubleResult, 123.0);
  EXPECT_NE(calls[4].result, 0);
}

// Copies of every call the observer saw, plus the dialog's value at that moment.
struct Observed {
  std::vector<sim::Call> calls;
  std::vector<int16_t> dialogValues;  // the dialog's value as the observer found it
};

// Observer callback; context is the Observed given to SetCallObserver. For a dialog call, ints[1]
// holds the setting's address, and the first two bytes read there show whether the dialog had
// already written its answer when the observer ran.
void Observe(const sim::Call& call, void* context) {
  auto* observed = static_cast<Observed*>(context);
  observed->calls.push_back(call);
  if (call.ordinal == kOrdHostShowDialog) {
    int16_t value = 0;
    std::memcpy(&value, reinterpret_cast<const void*>(static_cast<intptr_t>(call.ints[1])),
                sizeof value);
    observed->dialogValues.push_back(value);
  }
}

TEST_F(SimHostTest, ObserverSeesEveryCallAfterItsAnswerWithOrWithoutTheLog) {
  // Runs once with the log off and once with it on. The observer must see the same three calls
  // either way.
  for (const bool recording : {false, true}) {
    SCOPED_TRACE(recording ? "recording" : "not recording");
    sim::Host().Reset();
    Observed observed;
    // RecordCalls(false) stops only the log, not the observer.
    sim::Host().RecordCalls(recording);
    sim::Host().SetCallObserver(&Observe, &observed);
    // Scripts the dialog to write 1 into the setting.
    sim::Host().SetDialogResult(int16_t{1});
    int32_t setting = 0;
    HostShowDialog(1194, &setting, 0, "tekst");
    HostQuietMode(0);
    EXPECT_EQ(HostCalloc(1, 8) == nullptr, false);

    ASSERT_EQ(observed.calls.size(), 3u);
    EXPECT_EQ(observed.calls[0].ordinal, static_cast<unsigned>(kOrdHostShowDialog));
    EXPECT_EQ(observed.calls[0].texts, std::vector<std::string>{"tekst"});
    EXPECT_EQ(observed.dialogValues, std::vector<int16_t>{1}) << "seen after the dialog answered";
    EXPECT_EQ(observed.calls[1].ints, std::vector<int64_t>{0});
    EXPECT_EQ(observed.calls[1].resultKind, sim::ResultKind::kInteger);
    EXPECT_EQ(observed.calls[2].resultKind, sim::ResultKind::kAddress);
    // The log holds the calls only while recording.
    EXPECT_EQ(sim::Host().Calls().size(), recording ? 3u : 0u);
    EXPECT_EQ(sim::Host().RecordingCalls(), recording);
  }

  sim::Host().Reset();
  // Reset switches recording back on, whatever the last RecordCalls set.
  EXPECT_TRUE(sim::Host().RecordingCalls()) << "Reset records again";
  HostQuietMode(1);
  EXPECT_EQ(sim::Host().Calls().size(), 1u);
}

// Reset also drops the observer, so a later call cannot reach an Observed object that has gone out
// of scope.
TEST_F(SimHostTest, ResetDropsTheObserver) {
  Observed observed;
  sim::Host().SetCallObserver(&Observe, &observed);
  sim::Host().Reset();
  HostQuietMode(1);
  EXPECT_TRUE(observed.calls.empty());
}

// Five records are reported while two are stored, so index i reads record i mod 2: index 4 gives
// 'A' and index 3 gives 'B'. FailReadAt names a record index, not a call count: index 3 fails
// although it is the second read, answering 0x10000 while its record is still copied.
TEST_F(SimHostTest, DocumentRecordCountRepeatsTheRecords) {
  sim::Host().SetDocumentRecords({{'A'}, {'B'}});
  sim::Host().SetDocumentRecordCount(5);
  sim::Host().FailReadAt(3);
  unsigned char* buffer = sim::Host().RecordBuffer(kTableDocument);
  struct Case {
    int32_t index;
    int answer;
    unsigned char first;
  } cases[] = {{4, 1, 'A'}, {3, 0x10000, 'B'}, {2, 1, 'A'}, {5, 1, 'A'}, {-1, 1, 'A'}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    EXPECT_EQ(HostReadRecord(0, c.index, 0, 0, 0), c.answer);
    EXPECT_EQ(buffer[0], c.first) << "indexes 5 and -1 are out of range: nothing copied";
  }
  sim::Host().SetDocumentRecords({{'C'}});
  // A one-record list resets the count to 1, so index 1 is out of range.
  EXPECT_EQ(HostReadRecord(0, 1, 0, 0, 0), 1);
  EXPECT_EQ(buffer[0], 'A') << "a new list sets the count back to its own length";
}

// The checked form answers false instead of aborting. On failure it hands back the bytes Mazovia
// cannot hold, and on success the converted text. The empty text converts to empty.
TEST_F(SimHostTest, CheckedUtf8ConversionNamesWhatMazoviaCannotHold) {
  struct Case {
    const char* utf8;
    bool converts;
    std::string result;  // the Mazovia text, or the offending bytes
  } cases[] = {
      {"Zażółć", true, sim::Utf8ToMazovia("Zażółć")},
      {"", true, ""},
      {"Café", false, "é"},
      {"a€b", false, "€"},
      {"x\xC4", false, "\xC4"},  // not UTF-8: a single-byte text does not pass here
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.utf8);
    std::string mazovia = "unchanged";
    std::string offending;
    EXPECT_EQ(sim::Utf8ToMazoviaChecked(c.utf8, &mazovia, &offending), c.converts);
    EXPECT_EQ(c.converts ? mazovia : offending, c.result);
  }
}

// Bytes the model has no letter for are shown as their hex between ⟨ and ⟩ (U+27E8 and U+27E9):
// 0xC4 in Mazovia becomes ⟨C4⟩ and 0x80 in Windows-1250 becomes ⟨80⟩.
TEST_F(SimHostTest, TextsShowInUtf8WithUnknownBytesInHex) {
  EXPECT_EQ(sim::MazoviaToUtf8(sim::Utf8ToMazovia("Zażółć gęślą jaźń") + " \xC4"),
            "Zażółć gęślą jaźń \u27E8C4\u27E9");
  EXPECT_EQ(sim::Windows1250ToUtf8(sim::Utf8ToWindows1250("ŁÓDŹ") + "\x80"), "ŁÓDŹ\u27E880\u27E9");
}

// File tests each get their own temporary directory, named from the random seed and the test's
// name, so separate tests never share files. SetFileDirectory makes the model resolve the
// plug-in's relative file names inside it. TearDown resets the model first, then removes the
// directory.
class SimHostFileTest : public SimHostTest {
 protected:
  void SetUp() override {
    SimHostTest::SetUp();
    directory_ =
        std::filesystem::temp_directory_path() /
        ("qarn_sim_test_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
         "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(directory_);
    sim::Host().SetFileDirectory(directory_.string());
  }
  void TearDown() override {
    SimHostTest::TearDown();
    std::filesystem::remove_all(directory_);
  }
  std::filesystem::path directory_;
};

TEST_F(SimHostFileTest, FileOpenPrintfCloseWritesHostFormattedBytes) {
  // Opens for writing in text mode; the three numeric arguments are only logged and checked below.
  HostFile file = HostFileOpen("out.txt", "wt", 64, 0, -1);
  ASSERT_NE(file, nullptr);
  HostFilePrintf(file, "[Poz%02d]\n", 7);
  HostFilePrintf(file, "%s", "100% pewne\n");  // the text itself is not a format
  EXPECT_EQ(sim::Host().FileText("out.txt"), "[Poz07]\n100% pewne\n") << "flushed per write";
  HostFileClose(file);

  EXPECT_EQ(sim::Host().FileText("out.txt"), "[Poz07]\n100% pewne\n");
  EXPECT_TRUE(std::filesystem::exists(directory_ / "out.txt"));
  const std::vector<sim::Call> prints = sim::Host().CallsTo(kOrdHostFilePrintf);
  ASSERT_EQ(prints.size(), 2u);
  // Each write logs the format first, then the text the host formatted from it.
  EXPECT_EQ(prints[0].texts, (std::vector<std::string>{"[Poz%02d]\n", "[Poz07]\n"}));
  EXPECT_EQ(prints[1].texts, (std::vector<std::string>{"%s", "100% pewne\n"}));
  const std::vector<sim::Call> opens = sim::Host().CallsTo(kOrdHostFileOpen);
  ASSERT_EQ(opens.size(), 1u);
  EXPECT_EQ(opens[0].texts, (std::vector<std::string>{"out.txt", "wt"}));
  // Positions 0 and 1 belong to the two texts, so the numeric arguments start at 2.
  EXPECT_EQ(std::vector<int64_t>(opens[0].ints.begin() + 2, opens[0].ints.end()),
            (std::vector<int64_t>{64, 0, -1}));
  // Ordinals lists every logged ordinal in call order, which shows nothing else was called.
  EXPECT_EQ(sim::Host().Ordinals(), (std::vector<unsigned>{kOrdHostFileOpen, kOrdHostFilePrintf,
                                                           kOrdHostFilePrintf, kOrdHostFileClose}));
}

// Reopening with "wt" truncates the file, so no tail of the longer old line survives.
TEST_F(SimHostFileTest, ReopeningReplacesTheFileAndScriptedFailureAnswersNull) {
  HostFile first = HostFileOpen("out.txt", "wt", 64, 0, -1);
  ASSERT_NE(first, nullptr);
  HostFilePrintf(first, "old contents, longer\n");
  HostFileClose(first);
  HostFile second = HostFileOpen("out.txt", "wt", 64, 0, -1);
  ASSERT_NE(second, nullptr);
  HostFilePrintf(second, "new\n");
  HostFileClose(second);
  EXPECT_EQ(sim::Host().FileText("out.txt"), "new\n");

  // With FailFileOpen set, the open answers null and creates nothing. FileText of a missing file
  // answers an empty string.
  sim::Host().FailFileOpen(true);
  EXPECT_EQ(HostFileOpen("other.txt", "wt", 64, 0, -1), nullptr);
  EXPECT_FALSE(std::filesystem::exists(directory_ / "other.txt"));
  EXPECT_EQ(sim::Host().FileText("other.txt"), "");
}

// Natively the model stores a text-mode file's line feeds as CRLF when asked, as the host's
// platform does; on Win32 its runtime always does. Binary files keep their bytes.
TEST_F(SimHostFileTest, TextModeCrLfStoresCrLfAndReadsBackLineFeeds) {
  // Set once before the loop, so both rounds store CRLF whether or not calls are logged. The
  // second round reopens and replaces both files.
  sim::Host().SetTextModeCrLf(true);
  for (const bool watched : {true, false}) {
    SCOPED_TRACE(watched ? "recorded" : "not recorded");
    sim::Host().RecordCalls(watched);
    HostFile text = HostFileOpen("text.txt", "wt", 64, 0, -1);
    HostFile binary = HostFileOpen("binary.txt", "wb", 64, 0, -1);
    ASSERT_NE(text, nullptr);
    ASSERT_NE(binary, nullptr);
    // The line feed inside the %s argument is stored as CRLF too, because conversion applies to
    // the formatted output and not only to the format.
    HostFilePrintf(text, "[Poz%02d]\n%s", 3, "a\n");
    HostFilePrintf(binary, "x\ny\n");
    HostFileClose(text);
    HostFileClose(binary);
    EXPECT_EQ(sim::Host().FileBytes("text.txt"), "[Poz03]\r\na\r\n");
    // FileBytes shows the raw bytes, while FileText turns CRLF back into line feeds.
    EXPECT_EQ(sim::Host().FileText("text.txt"), "[Poz03]\na\n");
    EXPECT_EQ(sim::Host().FileBytes("binary.txt"), "x\ny\n");
    // The stored path joins directory and name with '/'.
    EXPECT_EQ(sim::Host().FilePath("text.txt"), directory_.string() + "/text.txt");
  }
}

// HostFilePrintf and HostFileClose answer as fprintf and fclose: the characters written, or -1
// (EOF) when the host could not write; a scripted failure writes nothing of its call.
TEST_F(SimHostFileTest, WritesAndClosesAnswerAsTheCLibraryDoes) {
  // The answer counts characters as formatted: "[Poz01]\n" answers 8 even when it is stored as 9
  // bytes with CRLF.
  for (const bool crLf : {false, true}) {
    SCOPED_TRACE(crLf ? "text-mode CRLF" : "line feeds as written");
    sim::Host().Reset();
    // The directory is set again after Reset, so the file lands in this test's directory.
    sim::Host().SetFileDirectory(directory_.string());
    sim::Host().SetTextModeCrLf(crLf);
    // Only the second write is scripted to fail: it answers -1 and nothing of it reaches the file.
    sim::Host().FailFilePrintfAt(2);
    HostFile file = HostFileOpen("out.txt", "wt", 64, 0, -1);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(HostFilePrintf(file, "[Poz%02d]\n", 1), 8);
    EXPECT_EQ(HostFilePrintf(file, "lost\n"), -1);
    EXPECT_EQ(HostFilePrintf(file, "%s", "kept\n"), 5);
    EXPECT_EQ(HostFileClose(file), 0);
    EXPECT_EQ(sim::Host().FileText("out.txt"), "[Poz01]\nkept\n");
    const std::vector<sim::Call> prints = sim::Host().CallsTo(kOrdHostFilePrintf);
    ASSERT_EQ(prints.size(), 3u);
    EXPECT_EQ(prints[1].result, -1);
  }

  // A scripted close failure answers EOF, yet the file is closed with its contents kept and the
  // handle forgotten, so a second close aborts.
  sim::Host().FailFileClose(true);
  HostFile file = HostFileOpen("closed.txt", "wt", 64, 0, -1);
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(HostFilePrintf(file, "all\n"), 4);
  EXPECT_EQ(HostFileClose(file), EOF);
  EXPECT_EQ(sim::Host().FileText("closed.txt"), "all\n") << "closed all the same";
  EXPECT_DEATH(HostFileClose(file), "never opened") << "and forgotten";
}

#if !defined(_WIN32)
// A disk that refuses every write: the system's /dev/full.
TEST_F(SimHostFileTest, WriteTheSystemRefusesAnswersMinusOne) {
  std::error_code error;
  // The symlink makes full.txt refuse every write with a full disk. The test is skipped where it
  // cannot be made.
  std::filesystem::create_symlink("/dev/full", directory_ / "full.txt", error);
  if (error || !std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
  for (const bool crLf : {false, true}) {
    SCOPED_TRACE(crLf ? "text-mode CRLF" : "line feeds as written");
    sim::Host().SetTextModeCrLf(crLf);
    HostFile file = HostFileOpen("full.txt", "wt", 64, 0, -1);
    ASSERT_NE(file, nullptr);
    // The model flushes after each write, so the failure shows at once as -1, with or without
    // CRLF.
    EXPECT_EQ(HostFilePrintf(file, "[Poz%02d]\n", 1), -1);
    // The C library drops what its failed flush could not write: the close itself has nothing
    // left to fail on.
    HostFileClose(file);
  }
}
#endif

// Handles that HostFileOpen never returned abort both writing and closing.
TEST_F(SimHostFileTest, WritingToAHandleTheHostNeverOpenedAbortsLoudly) {
  int bogus = 0;
  EXPECT_DEATH(HostFilePrintf(&bogus, "x"), "never opened");
  EXPECT_DEATH(HostFileClose(&bogus), "never opened");
}

TEST_F(SimHostTest, MessageFRecordsTitleFormatAndTheHostFormattedText) {
  // Arguments are the title, the format, a numeric argument, then the values for the format.
  HostMessageF("STOP!!!", "%s: %d/%d", 0xC001, "d_dek", 2418, 2400);
  const std::vector<sim::Call> calls = sim::Host().CallsTo(kOrdHostMessageF);
  ASSERT_EQ(calls.size(), 1u);
  // The log keeps the title, the format, and the text the host built from the format and its
  // values.
  EXPECT_EQ(calls[0].texts, (std::vector<std::string>{"STOP!!!", "%s: %d/%d", "d_dek: 2418/2400"}));
  EXPECT_EQ(calls[0].ints[2], 0xC001);
}

TEST_F(SimHostTest, DocumentReadsCopyPaddedRecordsAndFailAsScripted) {
  // A record exactly the record size, filled with 0x55, so later padding has something visible to
  // overwrite.
  std::vector<unsigned char> longRecord(kSizeDocument, 0x55);
  sim::Host().SetDocumentRecords({{'A', 'B', 'C'}, longRecord});
  sim::Host().FailReadAt(1);
  unsigned char* buffer = sim::Host().RecordBuffer(kTableDocument);
  ASSERT_NE(buffer, nullptr);

  // FailReadAt(1) fails index 1. Only the low 16 bits of the answer are checked, as the failure is
  // told by those bits.
  EXPECT_EQ(HostReadRecord(7, 1, 6, 0, 8) & 0xFFFF, 0) << "scripted failure: low 16 bits 0";
  EXPECT_EQ(buffer[kSizeDocument - 1], 0x55) << "the failing record is still copied";
  EXPECT_EQ(HostReadRecord(7, 0, 6, 0, 8), 1);
  EXPECT_EQ(buffer[0], 'A');
  EXPECT_EQ(buffer[2], 'C');
  EXPECT_EQ(buffer[3], 0);
  // Reading the three-byte record pads it with zeros to the full size, overwriting the 0x55 left
  // at the end by the previous read.
  EXPECT_EQ(buffer[kSizeDocument - 1], 0) << "a short record is padded to the record size";
  buffer[0] = 'Z';
  // Only indexes 0 and 1 exist, so index 2 answers 1 and copies nothing, leaving the 'Z' in place.
  EXPECT_EQ(HostReadRecord(7, 2, 6, 0, 8), 1) << "out of range answers 1";
  EXPECT_EQ(buffer[0], 'Z') << "and copies nothing";
  EXPECT_EQ(sim::Host().CallsTo(kOrdHostReadRecord)[0].ints, (std::vector<int64_t>{7, 1, 6, 0, 8}));
}

TEST_F(SimHostTest, FindRecordSeesTheContextAndFillsTheK9Buffer) {
  std::vector<unsigned char> k9(kSizeK9, 0);
  // Writes the net price as a double at the k9 record's net-price offset, so the copied buffer can
  // be read back the same way.
  WriteAt<double>(k9.data(), k9_record::kNetPrice, 1234.0);
  // Scripts both the search's answer and the record copied into the k9 buffer.
  sim::Host().SetFindResult(0x10001, k9);
  sim::Host().SetContext(3, 17);
  *HostCurrentWord() = 9;
  *HostCurrentLong() = -25536;
  // The context values written just before the call are what the model saw at the search, read
  // back below.
  EXPECT_EQ(HostFindRecord(-1, 0), 0x10001);
  EXPECT_EQ(sim::Host().ContextWordAtSearch(), 9);
  EXPECT_EQ(sim::Host().ContextLongAtSearch(), -25536);
  EXPECT_EQ(ReadAt<double>(sim::Host().RecordBuffer(kTableK9), k9_record::kNetPrice), 1234.0);
  EXPECT_EQ(sim::Host().CallsTo(kOrdHostFindRecord)[0].ints, (std::vector<int64_t>{-1, 0}));
}

TEST_F(SimHostTest, TablesCarryTheirSizeBufferAndARecordingHandler) {
  struct Case {
    int number;
    int16_t size;
  };
  // For each table, the size, the buffer and the handler come from the model's own records.
  for (const Case& c : {Case{kTableDDek, kSizeDDek}, Case{kTableDocument, kSizeDocument},
                        Case{kTableK9, kSizeK9}}) {
    SCOPED_TRACE(c.number);
    HostTable table = HostTableByNumber(c.number);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(TableRecordSize(table), c.size);
    EXPECT_EQ(TableRecordBuffer(table), sim::Host().RecordBuffer(c.number));
    EXPECT_EQ(TableActionHandler(table), sim::HostModel::DefaultActionHandler());
  }

  // Scripts the answer of the default action handler. Each call through it is logged under
  // kHandlerOrdinal with all eleven arguments, the last one (uintptr_t)-1 logged as -1.
  sim::Host().SetHandlerResult(-5);
  DocumentActionHandler handler = TableActionHandler(HostTableByNumber(kTableDocument));
  EXPECT_EQ(handler(23, 2, 3, 4, 5, 6, 7, 8, 9, 10, static_cast<uintptr_t>(-1)), -5);
  const std::vector<sim::Call> calls = sim::Host().CallsTo(sim::HostModel::kHandlerOrdinal);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].ints, (std::vector<int64_t>{23, 2, 3, 4, 5, 6, 7, 8, 9, 10, -1}));

  // After RemoveTable the lookup answers null. SetTable brings back the same object with its new
  // size, so a HostTable held earlier stays usable.
  HostTable document = sim::Host().Table(kTableDocument);
  sim::Host().RemoveTable(kTableDocument);
  EXPECT_EQ(HostTableByNumber(kTableDocument), nullptr);
  sim::Host().SetTable(kTableDocument, 1800);
  EXPECT_EQ(sim::Host().Table(kTableDocument), document) << "one object per table number";
  EXPECT_EQ(TableRecordSize(document), 1800);
}

// A record buffer holds exactly the record size (the sanitizers, and on Win32 a guard page,
// catch a read past it); a size of 0 or below has none. A document record is cut or padded to
// it, and a found k9 record likewise.
TEST_F(SimHostTest, RecordBuffersHoldExactlyTheRecordSize) {
  // Sizes 1890, 200 and 1 get a buffer; sizes 0 and -5 get none.
  sim::HostModel& host = sim::Host();
  struct Case {
    int16_t size;
    bool buffer;
  };
  for (const Case& c :
       {Case{1890, true}, Case{200, true}, Case{1, true}, Case{0, false}, Case{-5, false}}) {
    SCOPED_TRACE(c.size);
    host.SetTable(kTableDocument, c.size);
    host.SetTable(kTableK9, c.size);
    HostTable document = host.Table(kTableDocument);
    ASSERT_EQ(TableRecordBuffer(document) != nullptr, c.buffer);
    EXPECT_EQ(TableRecordBuffer(document), host.RecordBuffer(kTableDocument));
    // Both records are 3000 bytes, longer than every size here, so each copy is cut to the record
    // size. Reads answer 1 even when the table has no buffer.
    host.SetDocumentRecords({std::vector<unsigned char>(3000, 0x5A)});
    EXPECT_EQ(HostReadRecord(0, 0, 0, 0, 0), 1);
    host.SetFindResult(1, std::vector<unsigned char>(3000, 0x6B));
    EXPECT_EQ(HostFindRecord(-1, 0), 1);
    // Without a buffer only the answers can be checked.
    if (!c.buffer) continue;
    const unsigned char* record = host.RecordBuffer(kTableDocument);
    const unsigned char* k9 = host.RecordBuffer(kTableK9);
    const size_t size = static_cast<size_t>(c.size);
    EXPECT_EQ(std::vector<unsigned char>(record, record + size),
              std::vector<unsigned char>(size, 0x5A));
    EXPECT_EQ(std::vector<unsigned char>(k9, k9 + size), std::vector<unsigned char>(size, 0x6B));
#if defined(__SANITIZE_ADDRESS__)
    // Under AddressSanitizer, reading one byte past the record dies, which shows the buffer has no
    // slack after it.
    EXPECT_DEATH(
        {
          volatile unsigned char past = record[size];
          (void)past;
        },
        "heap-buffer-overflow");
#endif
  }
  // A short record is padded to the record size.
  host.SetTable(kTableDocument, kSizeDocument);
  // A one-byte record is padded with zeros up to the full document size.
  host.SetDocumentRecords({{'A'}});
  EXPECT_EQ(HostReadRecord(0, 0, 0, 0, 0), 1);
  EXPECT_EQ(host.RecordBuffer(kTableDocument)[kSizeDocument - 1], 0);
}

// The setting starts as 0x00020003. The dialog sees its low half, 3, which the log keeps at
// position 4 after the four arguments. A scripted result replaces only those 16 bits: 1 gives
// 0x00020001 and -1 gives 0x0002FFFF, while no script leaves it alone.
TEST_F(SimHostTest, DialogSeesTheValueBeforeChangingIt) {
  struct Case {
    const char* name;
    std::optional<int16_t> scripted;
    int32_t expectedAfter;
  };
  for (const Case& c :
       {Case{"unchanged", std::nullopt, 0x00020003}, Case{"set to 1", int16_t{1}, 0x00020001},
        Case{"set to -1", int16_t{-1}, 0x0002FFFF}}) {
    SCOPED_TRACE(c.name);
    sim::Host().Reset();
    sim::Host().SetDialogResult(c.scripted);
    int32_t setting = 0x00020003;
    HostShowDialog(1194, &setting, 0, "tekst");
    EXPECT_EQ(setting, c.expectedAfter) << "only the low 16 bits change";
    const std::vector<sim::Call> calls = sim::Host().CallsTo(kOrdHostShowDialog);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].ints[0], 1194);
    EXPECT_EQ(calls[0].ints[4], 3) << "the value seen before the dialog";
    EXPECT_EQ(calls[0].texts, std::vector<std::string>{"tekst"});
  }
}

TEST_F(SimHostTest, TodayTextIsCopiedVerbatimUpToTwelveBytes) {
  char buffer[13];
  // '#' fills the buffer, so any byte the host did not write stays visible.
  std::memset(buffer, '#', sizeof buffer);
  HostTodayText(buffer);
  EXPECT_STREQ(buffer, "2026-12-11");

  std::memset(buffer, '#', sizeof buffer);
  // A twelve-character text fills all twelve bytes and leaves no room for a terminator, so the
  // thirteenth byte keeps its '#'.
  sim::Host().SetTodayText("123456789012");
  HostTodayText(buffer);
  EXPECT_EQ(std::string(buffer, 12), "123456789012");
  EXPECT_EQ(buffer[12], '#') << "no terminator beyond the 12-byte buffer";
}

TEST_F(SimHostTest, VatTextsPricesAndRounding) {
  // Code 8 gets a scripted text and code 99 is scripted to answer null. Code 5 stays unscripted
  // and answers "23".
  sim::Host().SetVatText(8, std::string("8"));
  sim::Host().SetVatText(99, std::nullopt);
  const uint16_t codes[] = {8, 99, 5};
  EXPECT_STREQ(HostVatText(0, 0, &codes[0], 'S'), "8");
  EXPECT_EQ(HostVatText(0, 0, &codes[1], 'S'), nullptr);
  EXPECT_STREQ(HostVatText(0, 0, &codes[2], 'S'), "23");
  // The code is read through the pointer argument and logged at position 4.
  EXPECT_EQ(sim::Host().CallsTo(kOrdHostVatText)[1].ints[4], 99) << "the code seen";

  // With rate 8 for code 8, 1000000 becomes 1080000. Code 5 keeps its default rate of 23, giving
  // 1230000. Only the price is logged among the doubles.
  sim::Host().SetVatRate(8, 8.0);
  EXPECT_DOUBLE_EQ(HostGrossPrice(2, 8, 1000000.0, 100), 1080000.0);
  EXPECT_DOUBLE_EQ(HostGrossPrice(2, 5, 1000000.0, 100), 1230000.0);
  EXPECT_EQ(sim::Host().CallsTo(kOrdHostGrossPrice)[0].doubles, std::vector<double>{1000000.0});

  struct Round {
    double value;
    int expected;
  };
  // Halves round away from zero (2.5 to 3, -2.5 to -3), 2.4999 rounds down to 2, and -0.4 rounds
  // to 0.
  for (const Round& r : {Round{2.5, 3}, Round{-2.5, -3}, Round{2.4999, 2}, Round{-0.4, 0},
                         Round{1518450.0, 1518450}}) {
    EXPECT_EQ(HostRoundToInt(r.value), r.expected) << r.value;
  }
}

}  // namespace
