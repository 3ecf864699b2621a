// Formatted output into a host file, converted from Mazovia to Windows-1250 on the way.
#pragma once

#include "host/host_entries.h"

inline constexpr unsigned kFormatBlockSize = 205825;

// True when the text was handed to the host's file function; false when a block could not be
// had from the host, in which case the user has been told and nothing was written. What the
// host does with the text afterwards (a write error) is not known here.
extern "C" bool HOST_CDECL fprintfWin(HostFile file, const char* format, ...);
