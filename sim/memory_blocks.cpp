// The host's memory blocks (HostCalloc, HostFree): zero-filled blocks the model hands out and
// takes back, with a scripted failing call and a count of the blocks still out.
//
// The plug-in takes a 205,825-byte block for every line it writes and gives it back at once.
// Under Wine a block that large is mapped afresh on every request and faulted in page by page,
// which made a long document through the DLL many times slower than natively. On Win32 the
// model therefore keeps blocks given back and hands them out, cleared, to the next request of
// the same size. Natively every block is the C library's own unless a test asks for recycling
// (RecycleBlocks), so that the sanitizers still catch a block used after it was given back; kept
// blocks are poisoned for the same reason.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "host/host_entries.h"
#include "sim/host_model.h"
#include "sim/host_state.h"

// Kept blocks are poisoned where AddressSanitizer's runtime is in the program: when this file
// is built with it, or when a build that links it says so (the fuzz targets build the model
// without the instrumentation, for speed).
#if defined(__SANITIZE_ADDRESS__) || defined(QARN_SIM_POISON_KEPT_BLOCKS)
#define SIM_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SIM_ASAN 1
#endif
#endif
#if defined(SIM_ASAN)
#include <sanitizer/asan_interface.h>
#define SIM_POISON(block, size) __asan_poison_memory_region(block, size)
#define SIM_UNPOISON(block, size) __asan_unpoison_memory_region(block, size)
#else
#define SIM_POISON(block, size) ((void)(block), (void)(size))
#define SIM_UNPOISON(block, size) ((void)(block), (void)(size))
#endif

namespace sim {
namespace detail {
namespace {

#if defined(_WIN32)
constexpr bool kKeepSpareBlocks = true;
#else
constexpr bool kKeepSpareBlocks = false;
#endif
// Freed blocks kept: enough for fprintfWin's two and a few text sizes.
constexpr size_t kSpareBlocks = 8;

}  // namespace

void MemoryBlocks::Reset() {
  callocCalls = 0;
  failCallocAt = 0;
  for (const auto& block : blocks) std::free(block.first);
  blocks.clear();
  recycle = false;
  for (const auto& kept : spare) {
    SIM_UNPOISON(kept.second, kept.first);
    std::free(kept.second);
  }
  spare.clear();
}

}  // namespace detail

void HostModel::RecycleBlocks(bool on) { state_->memory.recycle = on; }

void HostModel::FailCallocAt(int nth) { state_->memory.failCallocAt = nth; }
int HostModel::OutstandingBlocks() const { return static_cast<int>(state_->memory.blocks.size()); }

void* HostModel::HostCalloc(uint32_t count, uint32_t size) {
  detail::MemoryBlocks& m = state_->memory;
  detail::CallInProgress call(state_->log, kOrdHostCalloc);
  call.Int(count).Int(size);
  ++m.callocCalls;
  if (m.failCallocAt != 0 && m.callocCalls == m.failCallocAt) {
    return call.AnswerAddress(static_cast<void*>(nullptr));
  }
  // Both are 32-bit: their product always fits in 64 bits.
  const uint64_t bytes = static_cast<uint64_t>(count) * size;
  void* block = nullptr;
  for (auto kept = m.spare.begin(); bytes != 0 && kept != m.spare.end(); ++kept) {
    if (kept->first != bytes) continue;
    block = kept->second;
    SIM_UNPOISON(block, kept->first);
    m.spare.erase(kept);
    // A recycling test asked for the block as it was left (see RecycleBlocks).
    if (!m.recycle) std::memset(block, 0, static_cast<size_t>(bytes));
    break;
  }
  if (block == nullptr) block = std::calloc(count, size);
  if (block == nullptr) detail::Fail("HostCalloc: the test machine is out of memory");
  m.blocks[block] = static_cast<size_t>(bytes);
  return call.AnswerAddress(block);
}

void HostModel::HostFree(void* block) {
  detail::MemoryBlocks& m = state_->memory;
  detail::CallInProgress call(state_->log, kOrdHostFree);
  call.Address(block);
  const auto out = m.blocks.find(block);
  if (out == m.blocks.end()) detail::Fail("HostFree of a block the host never handed out");
  const size_t bytes = out->second;
  m.blocks.erase(out);
  if ((m.recycle || detail::kKeepSpareBlocks) && bytes != 0) {
    if (m.spare.size() == detail::kSpareBlocks) {
      SIM_UNPOISON(m.spare.front().second, m.spare.front().first);
      std::free(m.spare.front().second);
      m.spare.erase(m.spare.begin());
    }
    SIM_POISON(block, bytes);
    m.spare.push_back({bytes, block});
  } else {
    std::free(block);
  }
  call.AnswerNothing();
}

}  // namespace sim
