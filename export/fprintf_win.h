// Formatted output into a host file, converted from Mazovia to Windows-1250 on the way.
#pragma once

#include "host/host_entries.h"

inline constexpr unsigned kFormatBlockSize = 205825;

// What became of one piece of formatted text.
enum class LineOutcome : int {
  kWritten,      // handed to the host's file function, which took it
  kNoMemory,     // a block could not be had from the host: the user has been told, nothing written
  kWriteFailed,  // the host's file function answered below zero, as fprintf does on a full disk
};

extern "C" LineOutcome HOST_CDECL fprintfWin(HostFile file, const char* format, ...);

// fprintfWin for one line of the invoice whose text comes from the host as it is: every byte
// below 0x20 other than tab in the formatted text, its closing line feed excepted, is written as
// a space, so that nothing in the text starts a line of its own or ends the file for a reader.
LineOutcome fprintfWinLine(HostFile file, const char* format, ...);
