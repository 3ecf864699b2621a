// The call log and the observer: every entry builds its call through CallInProgress, which
// collects the arguments only while someone wants them and delivers the call with its answer.
#include <utility>

#include "sim/host_model.h"
#include "sim/host_state.h"

namespace sim {
namespace detail {

// While recording, the call is stored first and the observer gets the stored copy, so its
// reference outlives the callback; otherwise the observer sees the passed call, which is not kept.
void CallLog::Deliver(Call&& call) {
  if (recording) {
    calls.push_back(std::move(call));
    if (observer != nullptr) observer(calls.back(), observerContext);
  } else if (observer != nullptr) {
    observer(call, observerContext);
  }
}

// Empties the log, turns recording back on and drops the observer and its context.
void CallLog::Reset() {
  calls.clear();
  recording = true;
  observer = nullptr;
  observerContext = nullptr;
}

// Whether the call is watched is fixed here, so arguments are collected, and the call delivered,
// only if someone wanted them at construction.
CallInProgress::CallInProgress(CallLog& log, unsigned ordinal)
    : log_(log), watched_(log.Watched()) {
  call_.ordinal = ordinal;
}

CallInProgress& CallInProgress::Int(int64_t value) {
  if (watched_) call_.ints.push_back(value);
  return *this;
}

CallInProgress& CallInProgress::Address(const void* address) {
  if (watched_) call_.ints.push_back(AddressValue(address));
  return *this;
}

CallInProgress& CallInProgress::Double(double value) {
  if (watched_) call_.doubles.push_back(value);
  return *this;
}

// A text goes in twice: its address among the integers, keeping them in argument order, and its
// contents among the texts.
CallInProgress& CallInProgress::TextArgument(const char* text) {
  if (watched_) {
    call_.ints.push_back(AddressValue(text));
    call_.texts.push_back(TextOrEmpty(text));
  }
  return *this;
}

CallInProgress& CallInProgress::Text(const std::string& text) {
  if (watched_) call_.texts.push_back(text);
  return *this;
}

CallInProgress& CallInProgress::ResultText(const std::string& text) {
  if (watched_) call_.resultText = text;
  return *this;
}

// The result comes back whether or not the call was watched, so an entry can answer and return in
// one step.
int CallInProgress::Answer(int result) {
  if (watched_) {
    call_.resultKind = ResultKind::kInteger;
    call_.result = result;
    log_.Deliver(std::move(call_));
  }
  return result;
}

double CallInProgress::AnswerDouble(double result) {
  if (watched_) {
    call_.resultKind = ResultKind::kDouble;
    call_.doubleResult = result;
    log_.Deliver(std::move(call_));
  }
  return result;
}

void CallInProgress::AnswerNothing() {
  if (watched_) log_.Deliver(std::move(call_));
}

}  // namespace detail

// With recording off, an observer still receives each call; only the stored log stops growing.
void HostModel::RecordCalls(bool on) { state_->log.recording = on; }
bool HostModel::RecordingCalls() const { return state_->log.recording; }

void HostModel::SetCallObserver(CallObserver observer, void* context) {
  state_->log.observer = observer;
  state_->log.observerContext = context;
}

const std::vector<Call>& HostModel::Calls() const { return state_->log.calls; }

std::vector<Call> HostModel::CallsTo(unsigned ordinal) const {
  std::vector<Call> out;
  for (const Call& call : state_->log.calls) {
    if (call.ordinal == ordinal) out.push_back(call);
  }
  return out;
}

std::vector<unsigned> HostModel::Ordinals() const {
  std::vector<unsigned> out;
  for (const Call& call : state_->log.calls) out.push_back(call.ordinal);
  return out;
}

// Unlike Reset, leaves the recording switch and the observer as they are.
void HostModel::ClearCalls() { state_->log.calls.clear(); }

}  // namespace sim
