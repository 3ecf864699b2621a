// Host texts on their way into a line of the invoice file.
//
// A text from a host record may hold line breaks or the text-mode end-of-file byte 0x1A (records
// filled by an import from another system do); in an INI-like file either would start a line of
// its own or end the file for a reader. So every byte below 0x20 other than tab becomes a space,
// and the text keeps its length. Texts are short and almost never hold such a byte: both
// routines pass over a machine word at a time while none of its bytes is below 0x20.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace line_text {

using Word = uintptr_t;
inline constexpr Word kOnes = ~Word{0} / 0xFF;  // 0x0101...01

// The high bit of every byte of `word` that is below 0x20 (the terminator included), and maybe
// of bytes above such a byte, never below it: its lowest bit marks the first such byte exactly.
inline Word BelowSpace(Word word) { return (word - kOnes * 0x20) & ~word & (kOnes * 0x80); }

// The byte's place in the word of the lowest marked bit (the words are little-endian).
inline size_t FirstMarked(Word marks) {
  return static_cast<size_t>(sizeof(Word) == sizeof(unsigned long long)
                                 ? __builtin_ctzll(marks)
                                 : __builtin_ctz(static_cast<unsigned>(marks))) /
         8;
}

// The low `count` bytes of a word.
inline Word BytesBelow(size_t count) {
  return count >= sizeof(Word) ? ~Word{0} : (Word{1} << (8 * count)) - 1;
}

inline char OnItsLine(unsigned char byte) {
  return static_cast<char>(byte < 0x20 && byte != '\t' ? ' ' : byte);
}

}  // namespace line_text

// Every byte below 0x20 other than tab among the first `length` bytes of `text` becomes a space,
// in place. `capacity` bytes of `text` may be read (at least `length`): the text is looked at a
// word at a time, the last word overlapping the one before it where the text's end is near.
inline void KeepToLine(char* text, size_t length, size_t capacity) {
  using namespace line_text;
  if (capacity < sizeof(Word)) {
    for (size_t i = 0; i < length; ++i) text[i] = OnItsLine(static_cast<unsigned char>(text[i]));
    return;
  }
  for (size_t i = 0; i < length;) {
    const size_t base = i + sizeof(Word) <= capacity ? i : capacity - sizeof(Word);
    Word word;
    std::memcpy(&word, text + base, sizeof word);
    // Only the bytes from i to the text's end; a mark a byte before i left is looked at again,
    // and changes nothing.
    const Word marks = BelowSpace(word) & ~BytesBelow(i - base) & BytesBelow(length - base);
    if (marks == 0) {
      i = base + sizeof word;
      continue;
    }
    const size_t at = base + FirstMarked(marks);
    text[at] = OnItsLine(static_cast<unsigned char>(text[at]));
    i = at + 1;
  }
}

// Copies the text at `source`, up to its terminator and at most `span` bytes, into `text` (at
// least span + 1 bytes), kept to its line and terminated; returns its length.
inline size_t CopyToLine(char* text, const unsigned char* source, size_t span) {
  using namespace line_text;
  size_t i = 0;
  for (Word word; i + sizeof word <= span;) {
    std::memcpy(&word, source + i, sizeof word);
    std::memcpy(text + i, &word, sizeof word);
    const Word marks = BelowSpace(word);
    if (marks == 0) {
      i += sizeof word;
      continue;
    }
    const size_t at = i + FirstMarked(marks);
    if (source[at] == 0) {
      text[at] = '\0';
      return at;
    }
    text[at] = OnItsLine(source[at]);
    i = at + 1;
  }
  for (; i < span && source[i] != 0; ++i) text[i] = OnItsLine(source[i]);
  text[i] = '\0';
  return i;
}
