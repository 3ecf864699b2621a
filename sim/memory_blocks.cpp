// The host's memory blocks (HostCalloc, HostFree): zero-filled blocks the model hands out and
// takes back, with a scripted failing call and a count of the blocks still out.
#include <cstdlib>

#include "host/host_entries.h"
#include "sim/host_model.h"
#include "sim/host_state.h"

namespace sim {
namespace detail {

void MemoryBlocks::Reset() {
  callocCalls = 0;
  failCallocAt = 0;
  for (void* block : blocks) std::free(block);
  blocks.clear();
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
  void* block = std::calloc(count, size);
  if (block == nullptr) detail::Fail("HostCalloc: the test machine is out of memory");
  m.blocks.insert(block);
  return call.AnswerAddress(block);
}

void HostModel::Free(void* block) {
  detail::MemoryBlocks& m = state_->memory;
  detail::CallInProgress call(state_->log, kOrdHostFree);
  call.Address(block);
  if (m.blocks.erase(block) == 0) detail::Fail("HostFree of a block the host never handed out");
  std::free(block);
  call.AnswerNothing();
}

}  // namespace sim
