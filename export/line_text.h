// Host texts on their way into a line of the invoice file.
#pragma once

#include <cstddef>

// Every byte below 0x20 other than tab becomes a space, in place: a text from a host record may
// hold line breaks or the text-mode end-of-file byte 0x1A (records filled by an import from
// another system do), and in an INI-like file either would start a line of its own or end the
// file for a reader. The length stays as it is.
inline void KeepToLine(char* text, size_t length) {
  for (size_t i = 0; i < length; ++i) {
    const unsigned char byte = static_cast<unsigned char>(text[i]);
    if (byte < 0x20 && byte != '\t') text[i] = ' ';
  }
}
