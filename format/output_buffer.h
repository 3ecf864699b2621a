// The formatter's bounded output: every write stops at the end of the caller's buffer, and a
// field (a conversion's text with its prefix) is written there piece by piece.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace formatter {

// Copies a run touching no byte outside it on either side: up to 16 bytes as two overlapping
// words (most texts of a position are that short), longer runs through memcpy.
inline void CopyRun(char* to, const char* from, size_t count) {
  if (count > 16) {
    std::memcpy(to, from, count);
  } else if (count >= 8) {
    uint64_t head, tail;
    std::memcpy(&head, from, 8);
    std::memcpy(&tail, from + count - 8, 8);
    std::memcpy(to, &head, 8);
    std::memcpy(to + count - 8, &tail, 8);
  } else if (count >= 4) {
    uint32_t head, tail;
    std::memcpy(&head, from, 4);
    std::memcpy(&tail, from + count - 4, 4);
    std::memcpy(to, &head, 4);
    std::memcpy(to + count - 4, &tail, 4);
  } else if (count > 0) {
    const char first = from[0], middle = from[count / 2], last = from[count - 1];
    to[0] = first;
    to[count / 2] = middle;
    to[count - 1] = last;
  }
}

// Every write is cut at `end`, where the terminator goes; a run is copied in one step.
struct Output {
  char* next;
  char* end;

  bool Full() const { return next == end; }
  size_t Room() const { return static_cast<size_t>(end - next); }
  void Put(char c) {
    if (next != end) *next++ = c;
  }
  void Repeat(char c, size_t count) {
    if (count > Room()) count = Room();
    std::memset(next, c, count);
    next += count;
  }
  void Write(const char* text, size_t count) {
    if (count > Room()) count = Room();
    CopyRun(next, text, count);
    next += count;
  }
  // For a short run whose source is readable kWordRun bytes far: copied as one block when the
  // room allows it; the bytes past the run are overwritten later or lie past the terminator.
  static constexpr size_t kWordRun = 16;
  void WriteShort(const char* text, size_t count) {
    if (count <= kWordRun && Room() >= kWordRun) {
      std::memcpy(next, text, kWordRun);
      next += count;
    } else {
      Write(text, count);
    }
  }
};

// A field is a short prefix (sign, 0x) and up to kMaxPieces pieces, each a run of text or a
// run of one repeated character, so that long zero runs need no buffer of their own.
struct Piece {
  const char* text;  // null: `count` copies of `fill`
  size_t count;
  char fill;
};
constexpr int kMaxPieces = 8;

struct Field {
  char prefix[3];
  size_t prefixLength = 0;
  Piece pieces[kMaxPieces];  // only the first pieceCount are set
  int pieceCount = 0;
  size_t size = 0;

  void Prefix(char c) {
    prefix[prefixLength++] = c;
    ++size;
  }
  void Text(const char* text, size_t count) {
    if (count > 0) pieces[pieceCount++] = Piece{text, count, '\0'};
    size += count;
  }
  void Fill(char c, size_t count) {
    if (count > 0) pieces[pieceCount++] = Piece{nullptr, count, c};
    size += count;
  }
};

}  // namespace formatter
