// The host's prices, VAT texts, rounding and today's date: the values the invoice takes from
// the host rather than from the records.
#include <cmath>
#include <cstring>

#include "host/host_entries.h"
#include "sim/host_model.h"
#include "sim/host_state.h"

namespace sim {
namespace {

// The fallbacks that HostVatText and HostGrossPrice use for any code or rate a test has not
// scripted.
constexpr char kDefaultVatText[] = "23";
constexpr double kDefaultVatRate = 23.0;
// Reset puts this text back, so each test starts from the same date text unless it calls
// SetTodayText.
constexpr char kDefaultToday[] = "2026-12-11";
constexpr size_t kTodayBufferSize = 12;  // the plug-in's date buffer

}  // namespace

namespace detail {

void PricesAndDates::Reset() {
  vatTexts.clear();
  vatRates.clear();
  today = kDefaultToday;
}

}  // namespace detail

// An empty optional is stored as it is, and HostVatText then answers a null pointer for that code
// instead of the default text.
void HostModel::SetVatText(uint16_t code, std::optional<std::string> mazoviaText) {
  state_->prices.vatTexts[code] = std::move(mazoviaText);
}

void HostModel::SetVatRate(int vatCode, double ratePercent) {
  state_->prices.vatRates[vatCode] = ratePercent;
}

// The limit allows exactly 12 bytes; a 12-byte text fills the buffer and HostTodayText then writes
// no terminator after it.
void HostModel::SetTodayText(const std::string& bytes) {
  if (bytes.size() > kTodayBufferSize) {
    detail::Fail("SetTodayText: the host's date buffer holds 12 bytes");
  }
  state_->prices.today = bytes;
}

int HostModel::HostTodayText(char* buffer) {
  detail::CallInProgress call(state_->log, kOrdHostTodayText);
  call.Address(buffer);
  // A null buffer is logged and answered 0 without writing anything.
  if (buffer == nullptr) return call.Answer(0);
  const std::string& today = state_->prices.today;
  std::memcpy(buffer, today.data(), today.size());
  // Only the text's own bytes are copied; the terminator goes in only when there is room, so a
  // 10-byte text gets a NUL at buffer[10].
  if (today.size() < kTodayBufferSize) buffer[today.size()] = '\0';
  call.ResultText(today);
  return call.Answer(0);
}

// The code is read with memcpy, so any alignment is accepted. The pointer returned points into the
// stored string and stays valid until that code is set again or Reset runs.
const char* HostModel::HostVatText(int a, int b, const uint16_t* code, int selector) {
  uint16_t value = 0;
  if (code != nullptr) std::memcpy(&value, code, sizeof value);
  detail::CallInProgress call(state_->log, kOrdHostVatText);
  call.Int(a).Int(b).Address(code).Int(selector).Int(value);
  const char* text = kDefaultVatText;
  auto it = state_->prices.vatTexts.find(value);
  if (it != state_->prices.vatTexts.end()) text = it->second ? it->second->c_str() : nullptr;
  call.ResultText(detail::TextOrEmpty(text));
  return call.AnswerAddress(text);
}

// Only vat picks the rate. With net 100 and an unscripted rate of 23, the answer is 100 × 123 /
// 100 = 123.
double HostModel::HostGrossPrice(int kind, int vat, double net, int scale) {
  detail::CallInProgress call(state_->log, kOrdHostGrossPrice);
  call.Int(kind).Int(vat).Int(scale).Double(net);
  auto it = state_->prices.vatRates.find(vat);
  const double rate = it != state_->prices.vatRates.end() ? it->second : kDefaultVatRate;
  return call.AnswerDouble(net * (100.0 + rate) / 100.0);
}

int HostModel::HostRoundToInt(double value) {
  detail::CallInProgress call(state_->log, kOrdHostRoundToInt);
  call.Double(value);
  // For example, 2.5 gives 3 and -2.5 gives -3.
  return call.Answer(static_cast<int>(std::lround(value)));  // half away from zero
}

}  // namespace sim
