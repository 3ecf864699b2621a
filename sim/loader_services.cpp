// The three ZEFIRA ordinals outside the plug-in's entry table, which only the ZEFIRA double
// calls: the structured-exception translator (30005), the delay-load notification hook (30007)
// and the entry the plug-in binds but never calls (38417).
#include "host/host_entries.h"
#include "sim/host_model.h"
#include "sim/host_state.h"

namespace sim {
namespace detail {

void LoaderServices::Reset() { delayLoadAnswers.clear(); }

}  // namespace detail

void HostModel::SetDelayLoadAnswer(unsigned notification, uintptr_t answer,
                                   const std::string& service) {
  state_->loader.delayLoadAnswers[{notification, service}] = answer;
}

void HostModel::HostSeTranslator(unsigned code, void* exceptionPointers) {
  detail::CallInProgress call(state_->log, kOrdHostSeTranslator);
  call.Int(code).Address(exceptionPointers);
  call.AnswerNothing();
}

uintptr_t HostModel::HostDelayLoadHook(unsigned notification, const char* library,
                                       const char* serviceName, unsigned serviceOrdinal) {
  const detail::LoaderServices& l = state_->loader;
  const std::string service =
      serviceName != nullptr ? std::string(serviceName) : "#" + std::to_string(serviceOrdinal);
  detail::CallInProgress call(state_->log, kOrdHostDelayLoadHook);
  call.Int(notification).Int(serviceName != nullptr ? 0 : serviceOrdinal);
  call.Text(detail::TextOrEmpty(library)).Text(service);
  auto it = l.delayLoadAnswers.find({notification, service});
  if (it == l.delayLoadAnswers.end()) it = l.delayLoadAnswers.find({notification, ""});
  const uintptr_t answer = it != l.delayLoadAnswers.end() ? it->second : 0;
  call.AnswerAddress(reinterpret_cast<const void*>(answer));  // a function or a module
  return answer;
}

int HostModel::HostUnused38417() {
  detail::CallInProgress call(state_->log, kOrdHostUnused38417);
  return call.Answer(0);
}

}  // namespace sim
