// Reading the format: its literal text, copied into the output up to the next directive, and a
// directive's flags, width, precision and length.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "format/format_parts.h"

namespace formatter {

// A precision given through '*': the next int argument; a negative one counts as none given.
inline int PrecisionArgument(va_list& args) {
  const int precision = va_arg(args, int);
  return precision < 0 ? -1 : precision;
}

// Reads flags, width, precision and length after a '%'; `p` ends on the conversion letter.
void ReadDirective(const char*& p, Directive& directive, va_list& args);

// Reads the directive whose '%' is at `percent` in full and formats it; a conversion this
// formatter does not know is copied as written, up to and including its letter (if any), and
// takes no argument of its own. Returns where the format goes on past the directive.
const char* FormatDirective(Output& out, const char* percent, va_list& args);

// Where the first '%' of a word is (its bytes in memory order), or 8 when it has none. A byte
// of `match` is zero where the word has '%'; the lowest flagged byte is the first such one (a
// borrow only ever flags bytes above a real zero).
inline size_t FirstPercent(uint64_t word) {
  constexpr uint64_t kOnes = 0x0101010101010101u;
  constexpr uint64_t kHighBits = 0x8080808080808080u;
  constexpr uint64_t kPercents = kOnes * '%';
  const uint64_t match = word ^ kPercents;
  const uint64_t flagged = (match - kOnes) & ~match & kHighBits;
  return flagged != 0 ? static_cast<size_t>(__builtin_ctzll(flagged)) / 8 : 8;
}

// Copies the format's text from `p` up to the next '%' (or `end`) and returns where it stopped:
// eight bytes at a time while the format and the output both have eight to spare (each word is
// stored whole, and the output moves on only past its literal part), a shorter rest byte by
// byte.
inline const char* CopyLiteral(Output& out, const char* p, const char* end) {
  constexpr bool kLittleEndian = __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__;
  constexpr size_t kWord = 8;
  // Locals, not `out.next`: a store of a char could otherwise alias the pointer itself.
  char* next = out.next;
  char* const last = out.end;
  if (kLittleEndian) {
    while (static_cast<size_t>(end - p) >= kWord && static_cast<size_t>(last - next) >= kWord) {
      uint64_t word;
      std::memcpy(&word, p, kWord);
      std::memcpy(next, &word, kWord);
      const size_t literal = FirstPercent(word);
      if (literal < kWord) {
        out.next = next + literal;
        return p + literal;
      }
      next += kWord;
      p += kWord;
    }
  }
  const size_t room = static_cast<size_t>(last - next);
  const char* const stop = static_cast<size_t>(end - p) < room ? end : p + room;
  while (p != stop && *p != '%') *next++ = *p++;
  out.next = next;
  return p;
}

}  // namespace formatter
