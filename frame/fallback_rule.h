// Which fallback stub stands in for a host entry the host library does not export.
//
// A host entry is named either by its ordinal (a number below 65536) or by the address of its
// name. Stub n returns 0 and removes n argument words, so the rule reads the number of argument
// bytes the entry removes itself from the ordinal's last two digits (99: the caller removes
// them) or from a name's stdcall decoration ("Name@12").
#pragma once

#include <cstdint>

inline constexpr int kFallbackStubCount = 15;  // stubs 0 to 14
inline constexpr int kNoFallback = -1;
// Entries below this value are ordinals; the rest are addresses of entry names.
inline constexpr uintptr_t kFirstEntryNameAddress = 65536;

inline bool IsOrdinalEntry(uintptr_t entry) { return entry < kFirstEntryNameAddress; }

// The stub number for an ordinal, or kNoFallback.
int FallbackStubForOrdinal(unsigned ordinal);
// The stub number for an entry name (NUL-terminated), or kNoFallback.
int FallbackStubForName(const char* name);
// Either of the two, by the kind of entry.
int FallbackStubNumber(uintptr_t entry);

// The stub that stands in for the entry once the user lets the load go on. The rule above
// decides whether the entry has a fallback at all; the stub placed then removes exactly the
// argument bytes the entry removes itself (`entryRemovesBytes`, 0 when its callers remove them),
// so that the caller's stack ends where the real entry would leave it. The rule's own number
// can differ from that (52028 reads 7 words, the entry removes 3) and would unbalance the
// stack. kNoFallback when the rule gives none, or when no stub removes that many bytes.
int PlacedFallbackStub(uintptr_t entry, unsigned entryRemovesBytes);
