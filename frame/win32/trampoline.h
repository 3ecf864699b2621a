// In-place patching of a routine's entry on i386: its first five bytes become a relative jump
// to a replacement, and a trampoline slot re-creates the former entry for the replacement.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>

#pragma pack(push, 1)
// E9 xxxxxxxx: JMP to (address of the next instruction) + xxxxxxxx.
struct RelativeJump {
  uint8_t opcode;        // kRelativeJumpOpcode
  int32_t displacement;  // target - (jump + 5)
};

// One 16-byte trampoline slot of the trampoline area.
struct TrampolineSlot {
  uint8_t prologue[5];  // bytes 0-4: the prologue pattern, run in place of the routine's own
  RelativeJump resume;  // bytes 5-9: E9 to the patched routine's sixth byte
  uint8_t unused[2];    // bytes 10-11: stay zero
  volatile LONG claim;  // bytes 12-15: 0 while free, kSlotClaimed once claimed
};
#pragma pack(pop)

static_assert(sizeof(RelativeJump) == 5, "E9 and a 32-bit displacement");
static_assert(offsetof(TrampolineSlot, resume) == 5, "the jump follows the prologue");
static_assert(offsetof(TrampolineSlot, claim) == 12, "the claim word is bytes 12-15");
static_assert(sizeof(TrampolineSlot) == 16, "two slots fill the 32-byte area");

inline constexpr uint8_t kRelativeJumpOpcode = 0xE9;
inline constexpr size_t kPatchSize = sizeof(RelativeJump);  // bytes replaced at a routine's entry
// The hot-patch prologue: mov edi,edi; push ebp; mov ebp,esp. Only a routine that begins with
// it is patched through a trampoline.
inline constexpr uint8_t kProloguePattern[kPatchSize] = {0x8B, 0xFF, 0x55, 0x8B, 0xEC};
inline constexpr LONG kSlotClaimed = -1;  // FFFFFFFF
inline constexpr int kTrampolineSlotCount = 2;

// The trampoline area: the image section ".code", executable and readable, not writable, zero
// in the image file (trampoline_area.S).
extern "C" TrampolineSlot g_trampolineArea[kTrampolineSlotCount];

// A slot just claimed, or null when both are taken. The area must be writable.
extern "C" TrampolineSlot* ClaimTrampolineSlot();

// How a patch of a routine's entry ended. Only the first two change anything; every other
// outcome leaves the routine's bytes, the continuation, the trampoline area and the protections
// as they were. The values start at 1, so that a zero record holds no outcome at all.
enum class PatchOutcome : int32_t {
  // The entry began with the prologue pattern 8B FF 55 8B EC: it now is E9 to the replacement,
  // and a claimed slot holds the pattern and E9 back to the routine's sixth byte.
  kApplied = 1,
  // The entry already was E9 rel32 (an earlier patch): the jump now lands on the replacement,
  // which continues where the jump went before. No slot is used.
  kJumpRetargeted,
  // The entry's E9 already lands on this replacement: chained to itself it would call itself
  // forever.
  kAlreadyRouted,
  // Neither E9 nor the prologue pattern: nothing known to move.
  kNotRecognised,
  // VirtualProtect refused to make the routine's first five bytes, or the trampoline area,
  // writable.
  kProtectionRefused,
  // The entry held the prologue pattern, but both trampoline slots were claimed already.
  kNoFreeSlot,
};

// Makes `routine` jump to `replacement`. `continuation` receives where the replacement goes on
// to reach the former behaviour; it is written only when the outcome is kApplied or
// kJumpRetargeted.
extern "C" PatchOutcome PatchRoutineEntry(void* routine, void** continuation, void* replacement);
