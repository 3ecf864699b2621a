#include "tools/host/call_trace.h"

#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "host/host_entries.h"
#include "host/host_types.h"
#include "tools/host/host_screen.h"

namespace qarn_host {
namespace {

// How a call's recorded values show as arguments, one letter per argument:
//   I a number, X a number in hexadecimal, A an address, C a character code ("83 'S'"),
//   T a text argument (its address and its bytes), S a text the host recorded without an address,
//   v an address whose 16-bit value the host read (the call's last number),
//   V the variadic values (shown as …; the host's formatted result follows the call).
// Texts left after the shape are the host's formatted result; numbers left are shown as
// further arguments.
struct EntryShape {
  unsigned ordinal;
  const char* name;
  const char* shape;
};

constexpr EntryShape kEntries[] = {
    {kOrdHostMessage, "HostMessage", "TTX"},
    {kOrdHostMessageF, "HostMessageF", "TTXV"},
    {kOrdHostConvertText, "HostConvertText", "ATII"},
    {kOrdHostUnused38417, "HostUnused38417", ""},
    {kOrdHostCalloc, "HostCalloc", "II"},
    {kOrdHostFree, "HostFree", "A"},
    {kOrdHostProfile, "HostProfile", "ITTT"},  // and the destination or value, by the mode
    {kOrdHostRoundToInt, "HostRoundToInt", "D"},
    {kOrdHostTableByNumber, "HostTableByNumber", "I"},
    {kOrdHostShowDialog, "HostShowDialog", "IvIT"},
    {kOrdHostErrorMessage, "HostErrorMessage", "T"},
    {kOrdHostCurrentWord, "HostCurrentWord", ""},
    {kOrdHostCurrentLong, "HostCurrentLong", ""},
    {kOrdHostTodayText, "HostTodayText", "A"},
    {kOrdHostQuietMode, "HostQuietMode", "I"},
    {kOrdHostFileOpen, "HostFileOpen", "TTIII"},
    {kOrdHostFileClose, "HostFileClose", "A"},
    {kOrdHostProgressOpen, "HostProgressOpen", "I"},
    {kOrdHostProgressClose, "HostProgressClose", ""},
    {kOrdHostProgressStep, "HostProgressStep", "II"},
    {kOrdHostProgressPoll, "HostProgressPoll", ""},
    {kOrdHostTablePrepare, "HostTablePrepare", "AI"},
    {kOrdHostGrossPrice, "HostGrossPrice", "IIDI"},
    {kOrdHostFilePrintf, "HostFilePrintf", "ATV"},
    {kOrdHostReadRecord, "HostReadRecord", "IIIII"},
    {kOrdHostVatText, "HostVatText", "IIvC"},
    {kOrdHostFindRecord, "HostFindRecord", "II"},
    {kOrdHostSeTranslator, "HostSeTranslator", "XA"},
    {kOrdHostDelayLoadHook, "HostDelayLoadHook", "ISS"},
    {sim::HostModel::kHandlerOrdinal, "document-action handler", "IIIIIIIIIII"},
};

const EntryShape* ShapeOf(unsigned ordinal) {
  for (const EntryShape& entry : kEntries) {
    if (entry.ordinal == ordinal) return &entry;
  }
  return nullptr;
}

std::string Address(int64_t value) {
  if (value == 0) return "null";
  char text[32];
  std::snprintf(text, sizeof text, "0x%" PRIx64,
                static_cast<uint64_t>(static_cast<uintptr_t>(value)));
  return text;
}

}  // namespace

std::string HexNumber(int64_t value) {
  const uint64_t bits = value >= INT32_MIN && value <= static_cast<int64_t>(UINT32_MAX)
                            ? static_cast<uint32_t>(value)
                            : static_cast<uint64_t>(value);
  char text[32];
  std::snprintf(text, sizeof text, "0x%" PRIX64, bits);
  return text;
}

namespace {

// The shortest decimal that reads back as the same double.
std::string Double(double value) {
  char text[40];
  for (int precision = 1; precision <= 17; ++precision) {
    std::snprintf(text, sizeof text, "%.*g", precision, value);
    if (std::strtod(text, nullptr) == value) break;
  }
  return text;
}

enum class TextCode { kMazovia, kWindows1250 };

std::string Quoted(const std::string& bytes, TextCode code) {
  std::string out = "\"";
  for (char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    switch (c) {
      case '\n':
        out += "\\n";
        continue;
      case '\t':
        out += "\\t";
        continue;
      case '\r':
        out += "\\r";
        continue;
      case '"':
        out += "\\\"";
        continue;
      case '\\':
        out += "\\\\";
        continue;
      default:
        break;
    }
    if (byte < 0x20 || byte == 0x7F) {
      out += ShownByte(byte);
    } else if (byte < 0x80) {
      out.push_back(c);
    } else {
      const std::string one(1, c);
      out += code == TextCode::kMazovia ? sim::MazoviaToUtf8(one) : sim::Windows1250ToUtf8(one);
    }
  }
  return out + "\"";
}

// Which code page the call's texts are in: what reaches a file is Windows-1250, a conversion's
// source is in its `from` code, everything else the plug-in passes is Mazovia.
TextCode CodeOf(const sim::Call& call) {
  if (call.ordinal == kOrdHostFilePrintf) return TextCode::kWindows1250;
  if (call.ordinal == kOrdHostConvertText && call.ints.size() > 2 &&
      call.ints[2] == kCodeWindows1250) {
    return TextCode::kWindows1250;
  }
  return TextCode::kMazovia;
}

std::string ShapeFor(const sim::Call& call, const EntryShape* entry) {
  if (entry == nullptr) return "";
  std::string shape = entry->shape;
  if (call.ordinal == kOrdHostProfile && !call.ints.empty()) {
    if (call.ints[0] == kProfileRead) shape += "A";   // the destination's address
    if (call.ints[0] == kProfileWrite) shape += "I";  // the value
  }
  return shape;
}

}  // namespace

std::string EntryName(unsigned ordinal) {
  const EntryShape* entry = ShapeOf(ordinal);
  return entry != nullptr ? entry->name : "entry " + std::to_string(ordinal);
}

std::string TraceLine(const sim::Call& call) {
  const EntryShape* entry = ShapeOf(call.ordinal);
  const TextCode code = CodeOf(call);
  size_t nextInt = 0;
  size_t nextText = 0;
  size_t nextDouble = 0;
  size_t intsEnd = call.ints.size();
  const std::string shape = ShapeFor(call, entry);
  for (char kind : shape) {
    if (kind == 'v' && intsEnd > 0) --intsEnd;  // the value seen is the last number
  }
  auto takeInt = [&]() -> int64_t { return nextInt < intsEnd ? call.ints[nextInt++] : 0; };
  auto takeText = [&]() -> std::string {
    return nextText < call.texts.size() ? call.texts[nextText++] : std::string();
  };

  std::vector<std::string> arguments;
  for (char kind : shape) {
    switch (kind) {
      case 'I':
        arguments.push_back(std::to_string(takeInt()));
        break;
      case 'X':
        arguments.push_back(HexNumber(takeInt()));
        break;
      case 'A':
        arguments.push_back(Address(takeInt()));
        break;
      case 'C': {
        const int64_t value = takeInt();
        std::string shown = std::to_string(value);
        if (value >= 0x20 && value < 0x7F)
          shown += std::string(" '") + static_cast<char>(value) + "'";
        arguments.push_back(shown);
        break;
      }
      case 'T': {
        const int64_t address = takeInt();
        const std::string text = takeText();
        arguments.push_back(address == 0 ? "null" : Quoted(text, code));
        break;
      }
      case 'S':
        arguments.push_back(Quoted(takeText(), code));
        break;
      case 'v': {
        const std::string address = Address(takeInt());
        arguments.push_back(intsEnd < call.ints.size()
                                ? address + " [=" + std::to_string(call.ints[intsEnd]) + "]"
                                : address);
        break;
      }
      case 'D':
        arguments.push_back(nextDouble < call.doubles.size() ? Double(call.doubles[nextDouble++])
                                                             : "?");
        break;
      case 'V':
        arguments.push_back("\u2026");
        break;
      default:
        break;
    }
  }
  while (nextInt < intsEnd) arguments.push_back(std::to_string(call.ints[nextInt++]));
  while (nextDouble < call.doubles.size()) arguments.push_back(Double(call.doubles[nextDouble++]));

  char ordinal[16];
  std::snprintf(ordinal, sizeof ordinal, "%5u ", call.ordinal);
  std::string line = ordinal + EntryName(call.ordinal) + "(";
  for (size_t k = 0; k < arguments.size(); ++k) line += (k == 0 ? "" : ", ") + arguments[k];
  line += ")";
  switch (call.resultKind) {
    case sim::ResultKind::kNone:
      break;
    case sim::ResultKind::kInteger:
      line += " \u2192 " + std::to_string(call.result);
      break;
    case sim::ResultKind::kAddress:
      line += " \u2192 " + Address(call.result);
      break;
    case sim::ResultKind::kDouble:
      line += " \u2192 " + Double(call.doubleResult);
      break;
  }
  if (!call.resultText.empty()) line += " " + Quoted(call.resultText, TextCode::kMazovia);
  // The host's formatted result of a variadic entry, what it showed or wrote, where it is not
  // the format itself.
  const std::string* format =
      shape.find('V') != std::string::npos && nextText > 0 ? &call.texts[nextText - 1] : nullptr;
  for (; nextText < call.texts.size(); ++nextText) {
    if (format != nullptr && call.texts[nextText] == *format) continue;
    line += " \u00B7 " + Quoted(call.texts[nextText], code);
  }
  return line;
}

}  // namespace qarn_host
