#include "frame/fallback_rule.h"

#include "host/host_entries.h"

namespace {

constexpr unsigned kCallerRemovesMark = 99;  // last two digits of a caller-cleans entry
constexpr unsigned kArgumentWordSize = 4;    // bytes per argument word
constexpr unsigned kLargestStubBytes = (kFallbackStubCount - 1) * kArgumentWordSize;  // 56

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The rule's two steps, constexpr so that the list of host entries is checked against them below.
constexpr int StubForOrdinal(unsigned ordinal) {
  const unsigned lastTwoDigits = ordinal % 100;
  if (lastTwoDigits == kCallerRemovesMark) return 0;
  if (lastTwoDigits % kArgumentWordSize != 0 || lastTwoDigits > kLargestStubBytes) {
    return kNoFallback;
  }
  return static_cast<int>(lastTwoDigits / kArgumentWordSize);
}

// The stub placed for an entry the rule gives `ruleStub`, which removes `entryRemovesBytes`.
constexpr int PlacedStub(int ruleStub, unsigned entryRemovesBytes) {
  if (ruleStub == kNoFallback) return kNoFallback;
  if (entryRemovesBytes % kArgumentWordSize != 0 || entryRemovesBytes > kLargestStubBytes) {
    return kNoFallback;
  }
  return static_cast<int>(entryRemovesBytes / kArgumentWordSize);
}

// The list's stub column says what the rule gives each host entry by its ordinal and the bytes
// it removes.
enum class ListedStub { STUB, NO_STUB };
#define HOST_ENTRY(ordinal, name, kind, convention, bytes, stub, ...)          \
  static_assert((PlacedStub(StubForOrdinal(ordinal), bytes) != kNoFallback) == \
                    (ListedStub::stub == ListedStub::STUB),                    \
                #name ": the list's stub column is not what the fallback rule gives it");
#include "host/host_entry_list.h"

}  // namespace

int FallbackStubForOrdinal(unsigned ordinal) { return StubForOrdinal(ordinal); }

int FallbackStubForName(const char* name) {
  const char* lastAt = nullptr;
  for (const char* p = name; *p != '\0'; ++p) {
    if (*p == '@') lastAt = p;
  }
  if (lastAt == nullptr || !IsDigit(lastAt[1])) return 0;

  // A decoration too large for any stub stops counting once it is past the largest one, so a
  // long run of digits can never overflow.
  unsigned bytes = 0;
  for (const char* p = lastAt + 1; IsDigit(*p); ++p) {
    bytes = bytes * 10 + static_cast<unsigned>(*p - '0');
    if (bytes / kArgumentWordSize >= kFallbackStubCount) return kNoFallback;
  }
  return static_cast<int>(bytes / kArgumentWordSize);
}

int FallbackStubNumber(uintptr_t entry) {
  if (IsOrdinalEntry(entry)) return FallbackStubForOrdinal(static_cast<unsigned>(entry));
  return FallbackStubForName(reinterpret_cast<const char*>(entry));
}

int PlacedFallbackStub(uintptr_t entry, unsigned entryRemovesBytes) {
  return PlacedStub(FallbackStubNumber(entry), entryRemovesBytes);
}
