// The host's memory blocks (HostCalloc, HostFree): zero-filled blocks the model hands out and
// takes back, with a scripted failing call and a count of the blocks still out.
#include <cstdlib>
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
// Freed blocks kept for recycling: enough for fprintfWin's two and a few text sizes.
constexpr size_t kSpareBlocks = 8;
}  // namespace

void MemoryBlocks::Reset() {
  callocCalls = 0;
  failCallocAt = 0;
  for (void* block : blocks) std::free(block);
  blocks.clear();
  sizes.clear();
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

void* HostModel::Calloc(uint32_t count, uint32_t size) {
  detail::MemoryBlocks& m = state_->memory;
  detail::CallInProgress call(state_->log, kOrdHostCalloc);
  call.Int(count).Int(size);
  ++m.callocCalls;
  if (m.failCallocAt != 0 && m.callocCalls == m.failCallocAt) {
    return call.AnswerAddress(static_cast<void*>(nullptr));
  }
  const size_t bytes = static_cast<size_t>(count) * size;
  void* block = nullptr;
  for (auto kept = m.spare.begin(); kept != m.spare.end(); ++kept) {
    if (kept->first != bytes) continue;
    block = kept->second;  // not zero-filled again: see RecycleBlocks
    SIM_UNPOISON(block, bytes);
    m.spare.erase(kept);
    break;
  }
  if (block == nullptr) block = std::calloc(count, size);
  if (block == nullptr) detail::Fail("HostCalloc: the test machine is out of memory");
  m.blocks.insert(block);
  m.sizes[block] = bytes;
  return call.AnswerAddress(block);
}

void HostModel::Free(void* block) {
  detail::MemoryBlocks& m = state_->memory;
  detail::CallInProgress call(state_->log, kOrdHostFree);
  call.Address(block);
  if (m.blocks.erase(block) == 0) detail::Fail("HostFree of a block the host never handed out");
  const size_t bytes = m.sizes.at(block);
  m.sizes.erase(block);
  if (m.recycle) {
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
