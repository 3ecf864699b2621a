// Fuzzes the formatter against the C library. The input spells a format of several pieces:
// literal text (up to some kilobytes), directives with any flags, widths and precisions written
// out or taken through '*', every length letter, every conversion the formatter knows and
// letters it does not know, a directive cut off by the format's end; and the arguments those
// directives take, %s texts of arbitrary bytes among them. The formatter writes into an
// exact-size block that holds the whole output, more, or less. The expected text is built piece
// by piece, each directive by the C library's snprintf, with the plug-in's rules laid over it
// (testing/format_reference.h): a zero without a minus sign, a decimal tie rounded away
// from zero, glibc's %#g slip corrected; and a directive the formatter does not know (a length
// letter it does not take with that conversion included) copied literally. Every byte of the
// output is compared; AddressSanitizer stops any write past the block, any read past the
// format, a text or the arguments.
//
// Input layout, read front to back (missing bytes read as 0): one byte for the block's size,
// then pieces, each a kind byte and its own bytes (see ReadPiece).
#include <sys/types.h>

#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "format/format.h"
#include "testing/format_reference.h"
#include "tools/fuzz/fuzz_input.h"

#if !defined(__x86_64__) || defined(_WIN32)
#error "format_fuzz builds its argument lists for the System V x86-64 calling convention"
#endif

namespace {

using fuzz::Input;

// ---- the arguments --------------------------------------------------------------------------

// Every argument in an 8-byte slot, in the order the directives take them. A va_list whose
// register areas count as used up reads every argument, integer or floating, from its overflow
// area in order: the slots are that area.
struct VaListTag {
  unsigned gpOffset;
  unsigned fpOffset;
  void* overflowArea;
  void* registerArea;
};
static_assert(sizeof(va_list) == sizeof(VaListTag), "System V x86-64 va_list");
constexpr unsigned kGeneralRegistersUsed = 6 * 8;
constexpr unsigned kFloatRegistersUsed = kGeneralRegistersUsed + 8 * 16;

size_t FormatWithSlots(char* buffer, size_t size, const char* format, uint64_t* slots) {
  va_list list;
  VaListTag tag{kGeneralRegistersUsed, kFloatRegistersUsed, slots, nullptr};
  std::memcpy(&list, &tag, sizeof tag);
  return FormatText(buffer, size, format, list);
}

// ---- the pieces -----------------------------------------------------------------------------

constexpr char kKnown[] = "diouxXcspfFeEgG%";
constexpr size_t kKnownCount = sizeof kKnown - 1;
// Letters the formatter copies literally: %n writes nothing here, the rest it does not know.
constexpr char kUnknown[] = "nmaAqLCSyZ";
constexpr size_t kUnknownCount = sizeof kUnknown - 1;
const char* const kLengths[] = {"", "hh", "h", "l", "ll", "j", "z", "t"};

bool IsLength(const std::string& length, std::initializer_list<const char*> accepted) {
  for (const char* one : accepted) {
    if (length == one) return true;
  }
  return false;
}

// Does the formatter know this conversion with this length letter?
bool Known(char conversion, const std::string& length) {
  if (std::strchr("diouxX%", conversion) != nullptr) return true;
  if (std::strchr("csp", conversion) != nullptr) return length.empty();
  if (std::strchr("fFeEgG", conversion) != nullptr) return IsLength(length, {"", "l"});
  return false;
}

struct Case {
  std::string format;
  std::string expected;
  std::vector<uint64_t> slots;
  std::vector<std::unique_ptr<char[]>> texts;  // %s arguments, each an exact-size block
};

void Literal(Input& in, Case& c) {
  const uint8_t shape = in.Byte();
  std::string chunk;
  for (size_t i = shape % 48; i > 0; --i) {
    uint8_t b = in.Byte();
    if (b == 0 || b == '%') b = static_cast<uint8_t>('a' + b % 26);
    chunk += static_cast<char>(b);
  }
  // The high bit repeats the chunk, for outputs of some kilobytes.
  const size_t repeats = (shape & 0x80) != 0 ? 1 + in.Byte() % 64 : 1;
  for (size_t i = 0; i < repeats; ++i) {
    c.format += chunk;
    c.expected += chunk;
  }
}

// The C library's text for an integer-like conversion, its argument passed with the type the
// length letter names.
std::string IntegerReference(const std::string& directive, char conversion,
                             const std::string& length, uint64_t raw) {
  using format_reference::Libc;
  const bool isSigned = conversion == 'd' || conversion == 'i';
  const char* text = directive.c_str();
  if (length == "l") {
    return isSigned ? Libc(text, static_cast<long>(raw))
                    : Libc(text, static_cast<unsigned long>(raw));
  }
  if (length == "ll") {
    return isSigned ? Libc(text, static_cast<long long>(raw))
                    : Libc(text, static_cast<unsigned long long>(raw));
  }
  if (length == "j") {
    return isSigned ? Libc(text, static_cast<intmax_t>(raw))
                    : Libc(text, static_cast<uintmax_t>(raw));
  }
  if (length == "z") {
    return isSigned ? Libc(text, static_cast<ssize_t>(raw)) : Libc(text, static_cast<size_t>(raw));
  }
  if (length == "t") {
    return isSigned ? Libc(text, static_cast<ptrdiff_t>(raw))
                    : Libc(text, static_cast<size_t>(raw));
  }
  // No letter, h and hh: an int, which the conversion cuts as the letter says.
  return isSigned ? Libc(text, static_cast<int>(raw)) : Libc(text, static_cast<unsigned>(raw));
}

// flags byte, width byte [+ its bytes], precision byte [+ its bytes], length byte, letter
// byte, then the value's bytes. A letter byte of FF ends the format inside the directive;
// true then.
bool Directive(Input& in, Case& c) {
  static const char kFlags[] = "-+ 0#";
  std::string written = "%";  // as the format spells it
  std::string flags;          // as the C library gets it, '*' resolved
  const uint8_t flagBits = in.Byte();
  for (int i = 0; i < 5; ++i) {
    if ((flagBits & (1u << i)) != 0) flags += kFlags[i];
  }
  written += flags;

  std::string width;
  const uint8_t widthShape = in.Byte();
  switch (widthShape % 3) {
    case 1: {
      const unsigned value = (widthShape & 0x80) != 0 ? in.Word16() % 4000 : in.Byte();
      width = std::to_string(value);
      written += width;
      break;
    }
    case 2: {
      // A negative width through '*' means '-' and its magnitude.
      const int value = static_cast<int16_t>(in.Word16()) % 4000;
      written += '*';
      c.slots.push_back(static_cast<uint64_t>(static_cast<int64_t>(value)));
      if (value < 0) flags += '-';
      width = std::to_string(value < 0 ? -value : value);
      break;
    }
    default:
      break;
  }

  std::string precision;
  const uint8_t precisionShape = in.Byte();
  switch (precisionShape % 4) {
    case 1:
      written += '.';
      precision = ".";
      break;
    case 2: {
      const unsigned value = (precisionShape & 0x80) != 0 ? in.Word16() % 1200 : in.Byte() % 40;
      written += "." + std::to_string(value);
      precision = "." + std::to_string(value);
      break;
    }
    case 3: {
      // A negative precision through '*' counts as none.
      const int value = static_cast<int16_t>(in.Word16()) % 1200;
      written += ".*";
      c.slots.push_back(static_cast<uint64_t>(static_cast<int64_t>(value)));
      if (value >= 0) precision = "." + std::to_string(value);
      break;
    }
    default:
      break;
  }

  const std::string length = kLengths[in.Byte() % 8];
  written += length;

  const uint8_t letterByte = in.Byte();
  if (letterByte == 0xFF) {
    // The format ends inside the directive: what it has is copied.
    c.format += written;
    c.expected += written;
    return true;
  }
  char conversion;
  if (letterByte % 32 < kKnownCount) {
    conversion = kKnown[letterByte % 32];
  } else if (letterByte % 32 < kKnownCount + kUnknownCount) {
    conversion = kUnknown[letterByte % 32 - kKnownCount];
  } else {
    // Any byte above 7F: one the formatter does not know.
    conversion = static_cast<char>(letterByte | 0x80);
  }
  written += conversion;
  c.format += written;
  if (!Known(conversion, length)) {
    c.expected += written;  // copied as written; it takes no argument of its own
    return false;
  }
  if (conversion == '%') {
    c.expected += '%';
    return false;
  }

  const std::string resolved = "%" + flags + width + precision + length + conversion;
  if (conversion == 'c') {
    const uint64_t raw = in.Word64();
    c.slots.push_back(raw);
    c.expected += format_reference::Libc(resolved.c_str(), static_cast<int>(raw));
  } else if (conversion == 's') {
    const uint8_t shape = in.Byte();
    if (shape == 0xFF) {
      c.slots.push_back(0);  // a null text
      c.expected += format_reference::Libc(resolved.c_str(), static_cast<const char*>(nullptr));
      return false;
    }
    std::string text;
    for (size_t i = shape % 64; i > 0; --i) {
      const uint8_t b = in.Byte();
      text += static_cast<char>(b == 0 ? 0x86 : b);
    }
    // With a precision shorter than the text the block ends there, unterminated: a read
    // past the precision is an overrun.
    const long shown = precision.size() > 1 ? std::atol(precision.c_str() + 1) : -1;
    const bool cut = shown >= 0 && static_cast<size_t>(shown) < text.size();
    const size_t blockSize = cut ? static_cast<size_t>(shown) : text.size() + 1;
    std::unique_ptr<char[]> block(new char[blockSize > 0 ? blockSize : 1]);
    std::memcpy(block.get(), text.c_str(), blockSize);
    c.slots.push_back(reinterpret_cast<uint64_t>(block.get()));
    c.expected += format_reference::Libc(resolved.c_str(), text.c_str());
    c.texts.push_back(std::move(block));
  } else if (conversion == 'p') {
    const uint64_t raw = (in.Byte() & 1) != 0 ? 0 : in.Word64();
    c.slots.push_back(raw);
    c.expected += format_reference::Libc(resolved.c_str(), reinterpret_cast<void*>(raw));
  } else if (std::strchr("fFeEgG", conversion) != nullptr) {
    const uint64_t raw = in.Word64();
    double value;
    std::memcpy(&value, &raw, sizeof value);
    c.slots.push_back(raw);
    c.expected += format_reference::FloatReference(resolved, value);
  } else {
    const uint64_t raw = in.Word64();
    c.slots.push_back(raw);
    c.expected += IntegerReference(resolved, conversion, length, raw);
  }
  return false;
}

constexpr int kMaxPieces = 16;

Case ReadCase(Input& in) {
  Case c;
  for (int piece = 0; piece < kMaxPieces && !in.Empty(); ++piece) {
    if (in.Byte() % 4 == 0) {
      Literal(in, c);
    } else if (Directive(in, c)) {
      break;
    }
  }
  return c;
}

[[noreturn]] void Mismatch(const Case& c, size_t size, size_t length, const char* buffer) {
  std::fprintf(stderr,
               "format \"%s\" into %zu bytes\n got      (%zu) \"%.*s\"\n expected (%zu) \"%s\"\n",
               c.format.c_str(), size, length, static_cast<int>(length), buffer, c.expected.size(),
               c.expected.c_str());
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Input in{data, size};
  const uint8_t sizeShape = in.Byte();
  Case c = ReadCase(in);

  // The block: exactly the output and its terminator, more than that, or a cut of it.
  const size_t whole = c.expected.size() + 1;
  size_t blockSize;
  if (sizeShape == 0) {
    blockSize = whole;
  } else if (sizeShape < 0x80) {
    blockSize = whole + sizeShape;
  } else {
    blockSize = whole * (sizeShape - 0x80) / 0x80;
  }

  // The format in an exact-size block too, the arguments in an exact-size array.
  std::unique_ptr<char[]> format(new char[c.format.size() + 1]);
  std::memcpy(format.get(), c.format.c_str(), c.format.size() + 1);
  std::unique_ptr<uint64_t[]> slots(new uint64_t[c.slots.size()]);
  if (!c.slots.empty()) std::memcpy(slots.get(), c.slots.data(), c.slots.size() * sizeof(uint64_t));
  // A size of 0 gets one byte, which must stay untouched.
  std::unique_ptr<char[]> buffer(new char[blockSize > 0 ? blockSize : 1]);
  std::memset(buffer.get(), 0x7F, blockSize > 0 ? blockSize : 1);

  const size_t length = FormatWithSlots(buffer.get(), blockSize, format.get(), slots.get());
  if (blockSize == 0) {
    if (length != 0 || buffer[0] != 0x7F) Mismatch(c, blockSize, 0, "");
    return 0;
  }
  const size_t stored = c.expected.size() < blockSize - 1 ? c.expected.size() : blockSize - 1;
  if (length != stored || buffer[length] != '\0' ||
      std::memcmp(buffer.get(), c.expected.data(), stored) != 0) {
    Mismatch(c, blockSize, length, buffer.get());
  }
  return 0;
}
