// What the host shows the user: messages (HostMessage, HostMessageF, HostErrorMessage), dialog
// 1194 (HostShowDialog) and the progress indicator. The model shows nothing itself; the calls
// tell a test or a tool what would be on the screen.
#include <cstring>

#include "host/host_entries.h"
#include "sim/host_model.h"
#include "sim/host_state.h"

namespace sim {
namespace detail {

// Clearing the scripted result means HostShowDialog leaves the caller's 16-bit value as it found
// it until a test calls SetDialogResult again.
void Dialogs::Reset() { dialogResult.reset(); }

}  // namespace detail

// An empty value turns the write-back off; a value is copied over the caller's 16-bit value on
// every later HostShowDialog that passes a non-null pointer.
void HostModel::SetDialogResult(std::optional<int16_t> value) {
  state_->dialogs.dialogResult = value;
}

int HostModel::HostMessage(const char* title, const char* text, int flags) {
  detail::CallInProgress call(state_->log, kOrdHostMessage);
  call.TextArgument(title).TextArgument(text).Int(flags);
  return call.Answer(0);
}

// The va_list reaches FormatV only when the call is watched, and a null format gives empty text,
// so an unwatched call never touches the further values.
int HostModel::HostMessageF(const char* title, const char* format, int flags, va_list values) {
  detail::CallInProgress call(state_->log, kOrdHostMessageF);
  call.TextArgument(title).TextArgument(format).Int(flags);
  if (call.Watched()) {
    call.Text(format != nullptr ? detail::FormatV(format, values) : std::string());
  }
  return call.Answer(0);
}

int HostModel::HostErrorMessage(const char* text) {
  detail::CallInProgress call(state_->log, kOrdHostErrorMessage);
  call.TextArgument(text);
  return call.Answer(0);
}

int HostModel::HostShowDialog(int dialog, void* value, int reserved, const char* text) {
  // The caller's value is read before the answer is written, so the log holds what the plug-in
  // passed in rather than the scripted reply; memcpy makes no assumption about the pointer's
  // alignment.
  int16_t seen = 0;
  if (value != nullptr) std::memcpy(&seen, value, sizeof seen);
  detail::CallInProgress call(state_->log, kOrdHostShowDialog);
  call.Int(dialog).Address(value).Int(reserved).TextArgument(text).Int(seen);
  // Both conditions are needed: a null pointer or an unscripted result leaves memory untouched.
  if (value != nullptr && state_->dialogs.dialogResult) {
    const int16_t answer = *state_->dialogs.dialogResult;
    std::memcpy(value, &answer, sizeof answer);
  }
  return call.Answer(0);
}

// The progress entries keep no state: each one only logs its arguments and answers 0.
int HostModel::HostProgressOpen(int id) {
  detail::CallInProgress call(state_->log, kOrdHostProgressOpen);
  call.Int(id);
  return call.Answer(0);
}

int HostModel::HostProgressClose() {
  detail::CallInProgress call(state_->log, kOrdHostProgressClose);
  return call.Answer(0);
}

int HostModel::HostProgressStep(int done, int total) {
  detail::CallInProgress call(state_->log, kOrdHostProgressStep);
  call.Int(done).Int(total);
  return call.Answer(0);
}

int HostModel::HostProgressPoll() {
  detail::CallInProgress call(state_->log, kOrdHostProgressPoll);
  return call.Answer(0);
}

}  // namespace sim
