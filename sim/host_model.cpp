// The model's life: construction, Reset to the defaults of every concern, the process-wide
// model, and the few helpers that every concern uses.
#include "sim/host_model.h"

#include <cstdio>
#include <cstdlib>

#include "host/host_types.h"
#include "sim/host_state.h"

namespace sim {
namespace detail {

void Fail(const std::string& message) {
  std::fprintf(stderr, "simulated host: %s\n", message.c_str());
  std::fflush(stderr);
  std::abort();
}

std::string TextOrEmpty(const char* text) { return text != nullptr ? std::string(text) : ""; }

std::string FormatV(const char* format, va_list values) {
  va_list copy;
  va_copy(copy, values);
  const int length = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  if (length < 0) Fail(std::string("format rejected by the C library: ") + format);
  std::string out(static_cast<size_t>(length) + 1, '\0');
  va_copy(copy, values);
  std::vsnprintf(&out[0], out.size(), format, copy);
  va_end(copy);
  out.resize(static_cast<size_t>(length));
  return out;
}

}  // namespace detail

HostModel::HostModel() : state_(new State) { Reset(); }

HostModel::~HostModel() {
  state_->files.Reset();
  state_->memory.Reset();
  delete state_;
}

void HostModel::Reset() {
  State& s = *state_;
  s.log.Reset();
  s.tables.Reset();
  SetTable(kTableDDek, kSizeDDek);
  SetTable(kTableDocument, kSizeDocument);
  SetTable(kTableK9, kSizeK9);
  s.memory.Reset();
  s.files.Reset();
  s.settings.Reset();
  s.dialogs.Reset();
  s.prices.Reset();
  s.loader.Reset();
}

HostModel& Host() {
  // Never destroyed: code that runs at process exit may still reach the host.
  static HostModel* model = new HostModel();
  return *model;
}

}  // namespace sim
