// The host's memory blocks (HostCalloc, HostFree): zero-filled blocks the model hands out and
// takes back, with a scripted failing call and a count of the blocks still out.
//
// The plug-in takes a 205,825-byte block for every line it writes and gives it back at once.
// Under Wine a block that large is mapped afresh on every request and faulted in page by page,
// which made a long document through the DLL many times slower than natively. On Win32 the
// model therefore keeps the last block given back and hands it out, cleared, to the next
// request of the same size. Natively every block is the C library's own, so that the
// sanitizers still catch a block used after it was given back.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "host/host_entries.h"
#include "sim/host_model.h"
#include "sim/host_state.h"

namespace sim {
namespace detail {
namespace {

#if defined(_WIN32)
constexpr bool kKeepSpareBlock = true;
#else
constexpr bool kKeepSpareBlock = false;
#endif

}  // namespace

void MemoryBlocks::Reset() {
  callocCalls = 0;
  failCallocAt = 0;
  for (const auto& block : blocks) std::free(block.first);
  blocks.clear();
  std::free(spare);
  spare = nullptr;
  spareSize = 0;
}

}  // namespace detail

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
  // Both are 32-bit: their product always fits in 64 bits.
  const uint64_t bytes = static_cast<uint64_t>(count) * size;
  void* block = nullptr;
  if (m.spare != nullptr && bytes != 0 && bytes == m.spareSize) {
    block = m.spare;
    m.spare = nullptr;
    m.spareSize = 0;
    std::memset(block, 0, static_cast<size_t>(bytes));
  } else {
    block = std::calloc(count, size);
    if (block == nullptr) detail::Fail("HostCalloc: the test machine is out of memory");
  }
  m.blocks[block] = static_cast<size_t>(bytes);
  return call.AnswerAddress(block);
}

void HostModel::Free(void* block) {
  detail::MemoryBlocks& m = state_->memory;
  detail::CallInProgress call(state_->log, kOrdHostFree);
  call.Address(block);
  const auto out = m.blocks.find(block);
  if (out == m.blocks.end()) detail::Fail("HostFree of a block the host never handed out");
  const size_t bytes = out->second;
  m.blocks.erase(out);
  if (detail::kKeepSpareBlock && bytes != 0) {
    std::free(m.spare);
    m.spare = block;
    m.spareSize = bytes;
  } else {
    std::free(block);
  }
  call.AnswerNothing();
}

}  // namespace sim
