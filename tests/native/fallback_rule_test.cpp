/*
 * Checks the rule that gives a host entry a fallback stub number, or kNoFallback when there is
 * none. For an ordinal it reads the last two decimal digits: 99 gives stub 0, a multiple of 4 up
 * to 56 gives the digits divided by 4, and anything else gives none, so 65532 gives 8 and 40060
 * none. For a name, the number after its last at sign is divided by 4 and rounded down, with none
 * from 60 up and 0 when no digit follows. PlacedFallbackStub then matches the stub to the bytes
 * the entry really removes.
 */
#include "frame/fallback_rule.h"

#include <gtest/gtest.h>

#include <string>

#include "host/host_entries.h"

namespace {

// The raw entry value and the stub the rule must give it, kNoFallback where it gives none.
struct OrdinalCase {
  const char* behaviour;
  unsigned ordinal;
  int stub;
};

// Every entry of the binding table, and the corners of the rule.
const OrdinalCase kOrdinalCases[] = {
    {"HostMessage ends in 28", kOrdHostMessage, 7},
    {"HostMessageF ends in 29", kOrdHostMessageF, kNoFallback},
    {"HostConvertText ends in 58, above 56", kOrdHostConvertText, kNoFallback},
    {"unused 38417 ends in 17", kOrdHostUnused38417, kNoFallback},
    {"HostCalloc ends in 85", kOrdHostCalloc, kNoFallback},
    {"HostFree ends in 87", kOrdHostFree, kNoFallback},
    {"HostProfile ends in 24", kOrdHostProfile, 6},
    {"HostRoundToInt ends in 78", kOrdHostRoundToInt, kNoFallback},
    {"HostTableByNumber ends in 56, the largest stub", kOrdHostTableByNumber, 14},
    {"HostShowDialog ends in 23", kOrdHostShowDialog, kNoFallback},
    {"HostErrorMessage ends in 30", kOrdHostErrorMessage, kNoFallback},
    {"HostCurrentWord ends in 65", kOrdHostCurrentWord, kNoFallback},
    {"HostCurrentLong ends in 66", kOrdHostCurrentLong, kNoFallback},
    {"HostTodayText ends in 04", kOrdHostTodayText, 1},
    {"HostQuietMode ends in 34", kOrdHostQuietMode, kNoFallback},
    {"HostFileOpen ends in 34", kOrdHostFileOpen, kNoFallback},
    {"HostFileClose ends in 05", kOrdHostFileClose, kNoFallback},
    {"HostProgressOpen ends in 28", kOrdHostProgressOpen, 7},
    {"HostProgressClose ends in 30", kOrdHostProgressClose, kNoFallback},
    {"HostProgressStep ends in 32", kOrdHostProgressStep, 8},
    {"HostProgressPoll ends in 34", kOrdHostProgressPoll, kNoFallback},
    {"HostTablePrepare ends in 65", kOrdHostTablePrepare, kNoFallback},
    {"HostGrossPrice ends in 89", kOrdHostGrossPrice, kNoFallback},
    {"HostFilePrintf ends in 41", kOrdHostFilePrintf, kNoFallback},
    {"HostReadRecord ends in 86", kOrdHostReadRecord, kNoFallback},
    {"HostVatText ends in 51", kOrdHostVatText, kNoFallback},
    {"HostFindRecord ends in 12", kOrdHostFindRecord, 3},
    {"99 marks a caller-cleans entry", 52099, 0},
    {"00 gives stub 0", 52000, 0},
    {"ordinal 0", 0, 0},
    {"ordinal 99 alone", 99, 0},
    {"60 is a multiple of 4 but above 56", 40060, kNoFallback},
    {"the largest ordinal, ending in 35", 65535, kNoFallback},
    {"65532 ends in 32", 65532, 8},
};

// The ordinal form and the general entry form must agree, since a value below 65536 passed to
// FallbackStubNumber takes the ordinal branch.
TEST(FallbackRule, OrdinalLastTwoDigitsGiveTheStub) {
  for (const OrdinalCase& c : kOrdinalCases) {
    EXPECT_EQ(FallbackStubForOrdinal(c.ordinal), c.stub) << c.behaviour;
    EXPECT_EQ(FallbackStubNumber(c.ordinal), c.stub) << c.behaviour << " (by entry)";
  }
}

struct NameCase {
  const char* behaviour;
  const char* name;
  int stub;
};

// Names divide without the multiple-of-4 rule: "Name@6" gives 6 / 4 = 1 and "Name@59" gives 14,
// like 56. In "a@60@8" only the last at sign's 8 counts, giving 2, and "Name@0008" reads as 8.
const NameCase kNameCases[] = {
    {"no at sign", "HostMessage", 0},
    {"empty name", "", 0},
    {"at sign followed by a letter", "Name@x12", 0},
    {"at sign at the end", "Name@", 0},
    {"decoration 12", "_HostFindRecord@12", 3},
    {"decoration 6 drops the remainder", "Name@6", 1},
    {"decoration 0", "Name@0", 0},
    {"decoration 56", "Name@56", 14},
    {"decoration 59 still stub 14", "Name@59", 14},
    {"decoration 60 has no stub", "Name@60", kNoFallback},
    {"the number ends at the first non-digit", "Name@12abc", 3},
    {"the last at sign counts", "a@60@8", 2},
    {"a last at sign before a letter wins over an earlier decoration", "a@8@x", 0},
    {"a huge decoration does not overflow", "Name@99999999999999999999999999", kNoFallback},
    {"leading zeros", "Name@0008", 2},
};

TEST(FallbackRule, NameDecorationGivesTheStub) {
  for (const NameCase& c : kNameCases) {
    EXPECT_EQ(FallbackStubForName(c.name), c.stub) << c.behaviour;
    // Names are told from ordinals by their address alone.
    const std::string copy = c.name;
    const auto address = reinterpret_cast<uintptr_t>(copy.c_str());
    ASSERT_FALSE(IsOrdinalEntry(address));
    EXPECT_EQ(FallbackStubNumber(address), c.stub) << c.behaviour << " (by entry)";
  }
}

// An entry as the plug-in's callers call it: the rule's stub from the ordinal, and the stub that
// actually stands in its slot.
struct PlacedCase {
  const char* behaviour;
  unsigned ordinal;
  unsigned entryRemovesBytes;  // 0: the caller removes the arguments
  int ruleStub;                // what the rule reads from the ordinal
  int placedStub;              // what stands in the slot
};

// The seven entries with a fallback, as the plug-in's callers make the call; then the entries
// the rule gives none, and removals no stub can match.
const PlacedCase kPlacedCases[] = {
    {"HostMessage removes 3 words, the rule reads 7", kOrdHostMessage, 12, 7, 3},
    {"HostProfile is caller-cleaned, the rule reads 6", kOrdHostProfile, 0, 6, 0},
    {"HostTableByNumber removes 1 word, the rule reads 14", kOrdHostTableByNumber, 4, 14, 1},
    {"HostTodayText removes 1 word, as the rule reads", kOrdHostTodayText, 4, 1, 1},
    {"HostProgressOpen removes 1 word, the rule reads 7", kOrdHostProgressOpen, 4, 7, 1},
    {"HostProgressStep removes 2 words, the rule reads 8", kOrdHostProgressStep, 8, 8, 2},
    {"HostFindRecord removes 2 words, the rule reads 3", kOrdHostFindRecord, 8, 3, 2},
    {"no fallback by the rule, whatever the entry removes", kOrdHostConvertText, 16, kNoFallback,
     kNoFallback},
    {"no fallback for a caller-cleaned entry the rule excludes", kOrdHostCalloc, 0, kNoFallback,
     kNoFallback},
    {"a double argument, no fallback by the rule", kOrdHostRoundToInt, 8, kNoFallback, kNoFallback},
    {"a removal of part of a word matches no stub", kOrdHostMessage, 6, 7, kNoFallback},
    {"a removal larger than the largest stub", kOrdHostMessage, 60, 7, kNoFallback},
    {"the largest stub", 52000, 56, 0, 14},
};

// The placed stub is the removed bytes divided by 4, but only when the rule gives a stub and the
// removal is a whole number of words up to 56. HostMessage removing 12 bytes gets 3 though its
// ordinal reads 7, 6 or 60 bytes get none, and a caller-cleaned entry gets 0.
TEST(FallbackRule, PlacedStubRemovesWhatTheEntryRemovesWhenTheRuleGivesOne) {
  for (const PlacedCase& c : kPlacedCases) {
    EXPECT_EQ(FallbackStubNumber(c.ordinal), c.ruleStub) << c.behaviour;
    EXPECT_EQ(PlacedFallbackStub(c.ordinal, c.entryRemovesBytes), c.placedStub) << c.behaviour;
  }
  // A name entry goes by the same rule: "Name@60" has none however little the entry removes.
  const std::string decorated = "_HostFindRecord@12";
  const std::string tooLarge = "Name@60";
  // "_HostFindRecord@12" removing 12 bytes gets 3; "Name@60" gets none even removing only 4, since
  // the rule is checked first.
  EXPECT_EQ(PlacedFallbackStub(reinterpret_cast<uintptr_t>(decorated.c_str()), 12), 3);
  EXPECT_EQ(PlacedFallbackStub(reinterpret_cast<uintptr_t>(tooLarge.c_str()), 4), kNoFallback);
}

// 65535 is the largest ordinal and 65536 the first value taken as a name's address.
TEST(FallbackRule, EntriesBelow65536AreOrdinals) {
  EXPECT_TRUE(IsOrdinalEntry(65535));
  EXPECT_FALSE(IsOrdinalEntry(65536));
}

}  // namespace
