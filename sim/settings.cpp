// The host's settings store (HostProfile): section/key -> the text the host keeps, read with the
// caller's scan format and written with its print format.
#include <cstdio>

#include "host/host_entries.h"
#include "sim/host_model.h"
#include "sim/host_state.h"

namespace sim {
namespace detail {

// Clears both the stored values and the read override, so a new test sees an empty store.
void Settings::Reset() {
  values.clear();
  readAnswer.reset();
}

}  // namespace detail

// The value is kept as raw text, and HostProfile scans it with the caller's format on each read.
void HostModel::SetSetting(const std::string& section, const std::string& key,
                           const std::string& value) {
  state_->settings.values[{section, key}] = value;
}
void HostModel::EraseSetting(const std::string& section, const std::string& key) {
  state_->settings.values.erase({section, key});
}
// Returns nullopt when the pair is absent, which lets a test inspect what a write stored.
std::optional<std::string> HostModel::Setting(const std::string& section,
                                              const std::string& key) const {
  auto it = state_->settings.values.find({section, key});
  if (it == state_->settings.values.end()) return std::nullopt;
  return it->second;
}
// When an answer is set, it replaces the read's own result whether or not the scan succeeded.
void HostModel::SetProfileReadAnswer(std::optional<int> answer) {
  state_->settings.readAnswer = answer;
}

int HostModel::HostProfile(int mode, const char* section, const char* key, const char* format,
                           va_list arg) {
  detail::Settings& s = state_->settings;
  detail::CallInProgress call(state_->log, kOrdHostProfile);
  call.Int(mode).Address(section).Address(key).Address(format);
  const std::pair<std::string, std::string> where{detail::TextOrEmpty(section),
                                                  detail::TextOrEmpty(key)};
  // Modes other than read and write are logged and answered 1.
  int result = 1;
  if (mode == kProfileRead) {
    va_list peek;
    // The destination is peeked from a copy so that arg itself is still unread when the scan uses
    // it.
    va_copy(peek, arg);
    call.Address(va_arg(peek, void*));
    va_end(peek);
    auto it = s.values.find(where);
    // With no stored value or a null format, the result stays 1 and the destination is left
    // unwritten.
    if (it != s.values.end() && format != nullptr) {
      // Scanned from a copy of the caller's list: its one argument is the destination.
      va_list scan;
      va_copy(scan, arg);
      const int scanned = std::vsscanf(it->second.c_str(), format, scan);
      va_end(scan);
      // A stored "7" scanned with "%d" gives 1 and the result 0; a stored "x" gives 0 scans and an
      // empty text gives EOF, so both of those give 1.
      result = scanned >= 1 ? 0 : 1;
    }
    if (s.readAnswer) result = *s.readAnswer;
  } else if (mode == kProfileWrite) {
    va_list peek;
    va_copy(peek, arg);
    // The first further value is logged as an int, taken from a copy so that FormatV still gets
    // the whole list.
    call.Int(va_arg(peek, int));
    va_end(peek);
    if (format != nullptr) {
      s.values[where] = detail::FormatV(format, arg);
      result = 0;
    }
  }
  call.Text(where.first).Text(where.second).Text(detail::TextOrEmpty(format));
  return call.Answer(result);
}

}  // namespace sim
