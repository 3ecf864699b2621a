// The host's two single-byte code pages: Mazovia, in which it keeps its texts, and Windows-1250,
// in which files and the platform's message box take them. They differ only in the 18 Polish
// letters. Also the HostConvertText entry and the UTF-8 helpers of tests and tools.
#include <cstdio>
#include <cstring>

#include "host/host_types.h"
#include "sim/host_model.h"
#include "sim/host_state.h"

namespace sim {
namespace {

// The 18 Polish letters: Unicode code point, Mazovia byte, Windows-1250 byte.
struct PolishLetter {
  uint32_t codePoint;
  unsigned char mazovia;
  unsigned char windows1250;
};
constexpr PolishLetter kPolishLetters[] = {
    {0x0105, 0x86, 0xB9},  // ą
    {0x0107, 0x8D, 0xE6},  // ć
    {0x0119, 0x91, 0xEA},  // ę
    {0x0142, 0x92, 0xB3},  // ł
    {0x0144, 0xA4, 0xF1},  // ń
    {0x00F3, 0xA2, 0xF3},  // ó
    {0x015B, 0x9E, 0x9C},  // ś
    {0x017A, 0xA6, 0x9F},  // ź
    {0x017C, 0xA7, 0xBF},  // ż
    {0x0104, 0x8F, 0xA5},  // Ą
    {0x0106, 0x95, 0xC6},  // Ć
    {0x0118, 0x90, 0xCA},  // Ę
    {0x0141, 0x9C, 0xA3},  // Ł
    {0x0143, 0xA5, 0xD1},  // Ń
    {0x00D3, 0xA3, 0xD3},  // Ó
    {0x015A, 0x98, 0x8C},  // Ś
    {0x0179, 0xA0, 0x8F},  // Ź
    {0x017B, 0xA1, 0xAF},  // Ż
};

typedef unsigned char PolishLetter::*CodePage;

const PolishLetter* LetterOf(unsigned char byte, CodePage page) {
  for (const PolishLetter& letter : kPolishLetters) {
    if (letter.*page == byte) return &letter;
  }
  return nullptr;
}

std::string MapBytes(const std::string& text, CodePage from, CodePage to) {
  std::string out = text;
  for (char& c : out) {
    if (static_cast<unsigned char>(c) < 0x80) continue;  // every letter mapped lies above ASCII
    const PolishLetter* letter = LetterOf(static_cast<unsigned char>(c), from);
    if (letter != nullptr) c = static_cast<char>(letter->*to);
  }
  return out;
}

void AppendUtf8(std::string& out, uint32_t codePoint) {
  if (codePoint < 0x80) {
    out.push_back(static_cast<char>(codePoint));
  } else if (codePoint < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (codePoint >> 6)));
    out.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xE0 | (codePoint >> 12)));
    out.push_back(static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
  }
}

std::string ToUtf8(const std::string& text, CodePage page) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x80) {
      out.push_back(c);
      continue;
    }
    const PolishLetter* letter = LetterOf(byte, page);
    if (letter != nullptr) {
      AppendUtf8(out, letter->codePoint);
    } else {
      char hex[16];
      std::snprintf(hex, sizeof hex, "\u27E8%02X\u27E9", byte);
      out += hex;
    }
  }
  return out;
}

// One step of a UTF-8 decoder: the length of the well-formed sequence at `i` and its code
// point, or length 0 when the bytes there are not UTF-8.
size_t DecodeUtf8(const std::string& utf8, size_t i, uint32_t* codePoint) {
  const auto lead = static_cast<unsigned char>(utf8[i]);
  size_t length = 0;
  if (lead < 0x80) {
    *codePoint = lead;
    return 1;
  }
  if ((lead & 0xE0) == 0xC0) {
    length = 2;
    *codePoint = lead & 0x1Fu;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3;
    *codePoint = lead & 0x0Fu;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4;
    *codePoint = lead & 0x07u;
  } else {
    return 0;
  }
  if (i + length > utf8.size()) return 0;
  for (size_t k = 1; k < length; ++k) {
    const auto next = static_cast<unsigned char>(utf8[i + k]);
    if ((next & 0xC0) != 0x80) return 0;
    *codePoint = (*codePoint << 6) | (next & 0x3Fu);
  }
  return length;
}

const PolishLetter* LetterForCodePoint(uint32_t codePoint) {
  for (const PolishLetter& letter : kPolishLetters) {
    if (letter.codePoint == codePoint) return &letter;
  }
  return nullptr;
}

// Decodes UTF-8 and maps each code point: ASCII as is, a Polish letter to its byte. A byte that
// does not begin a well-formed sequence is kept as it is, so that a text already in a single-
// byte code page may be spliced into an expected UTF-8 text. A well-formed character without a
// single-byte form is a mistake in a test's expected text and stops the run.
std::string FromUtf8(const std::string& utf8, CodePage to) {
  std::string out;
  for (size_t i = 0; i < utf8.size();) {
    uint32_t codePoint = 0;
    const size_t length = DecodeUtf8(utf8, i, &codePoint);
    if (length == 0) {
      out.push_back(utf8[i]);
      ++i;
      continue;
    }
    i += length;
    if (codePoint < 0x80) {
      out.push_back(static_cast<char>(codePoint));
      continue;
    }
    const PolishLetter* found = LetterForCodePoint(codePoint);
    if (found == nullptr) {
      detail::Fail("Utf8To*: no single-byte form for a character in \"" + utf8 + "\"");
    }
    out.push_back(static_cast<char>(found->*to));
  }
  return out;
}

}  // namespace

std::string MazoviaToWindows1250(const std::string& mazovia) {
  return MapBytes(mazovia, &PolishLetter::mazovia, &PolishLetter::windows1250);
}
std::string Windows1250ToMazovia(const std::string& windows1250) {
  return MapBytes(windows1250, &PolishLetter::windows1250, &PolishLetter::mazovia);
}
std::string MazoviaToUtf8(const std::string& mazovia) {
  return ToUtf8(mazovia, &PolishLetter::mazovia);
}
std::string Windows1250ToUtf8(const std::string& windows1250) {
  return ToUtf8(windows1250, &PolishLetter::windows1250);
}
std::string Utf8ToMazovia(const std::string& utf8) {
  return FromUtf8(utf8, &PolishLetter::mazovia);
}
std::string Utf8ToWindows1250(const std::string& utf8) {
  return FromUtf8(utf8, &PolishLetter::windows1250);
}

bool Utf8ToMazoviaChecked(const std::string& utf8, std::string* mazovia, std::string* offending) {
  std::string out;
  for (size_t i = 0; i < utf8.size();) {
    uint32_t codePoint = 0;
    const size_t length = DecodeUtf8(utf8, i, &codePoint);
    if (length == 0) {
      *offending = utf8.substr(i, 1);
      return false;
    }
    const PolishLetter* letter = codePoint < 0x80 ? nullptr : LetterForCodePoint(codePoint);
    if (codePoint >= 0x80 && letter == nullptr) {
      *offending = utf8.substr(i, length);
      return false;
    }
    out.push_back(letter != nullptr ? static_cast<char>(letter->mazovia)
                                    : static_cast<char>(codePoint));
    i += length;
  }
  *mazovia = std::move(out);
  return true;
}

int HostModel::HostConvertText(char* destination, const char* source, int from, int to) {
  const std::string text = detail::TextOrEmpty(source);
  detail::CallInProgress call(state_->log, kOrdHostConvertText);
  call.Address(destination).Address(source).Int(from).Int(to).Text(text);
  if (destination == nullptr || source == nullptr) return call.Answer(0);
  std::string converted = text;
  if (from == kCodeMazovia && to == kCodeWindows1250) converted = MazoviaToWindows1250(text);
  if (from == kCodeWindows1250 && to == kCodeMazovia) converted = Windows1250ToMazovia(text);
  // The source was copied first, so the destination may be the source itself.
  std::memcpy(destination, converted.c_str(), converted.size() + 1);
  return call.Answer(static_cast<int>(converted.size()));
}

}  // namespace sim
