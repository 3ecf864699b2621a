// fprintfWin: one piece of formatted text into a host file, formatted here in Mazovia and
// converted to Windows-1250 by the host on the way.
#include "export/fprintf_win.h"

#include "format/format.h"

namespace {

// "Nie udało się zająć pamięci dla zmiennej w funkcji fprintfWin"
constexpr char kNoMemoryText[] =
    "Nie uda\x92o si\x91 zaj\x86\x8D pami\x91"
    "ci dla zmiennej w funkcji fprintfWin";

}  // namespace

extern "C" bool HOST_CDECL fprintfWin(HostFile file, const char* format, ...) {
  char* formatted = static_cast<char*>(HostCalloc(1, kFormatBlockSize));
  if (formatted == nullptr) {
    // The caller stops its run at this line; the user learns why, as for the second block.
    HostErrorMessage(kNoMemoryText);
    return false;
  }
  // Bounded at the block's size: a text that would not fit is cut there, never written past.
  va_list values;
  va_start(values, format);
  // The count stored is the text's length: the plug-in's formats hold no %c, the one directive
  // that could put a NUL inside a text, so its end need not be searched for again.
  const size_t length = FormatText(formatted, kFormatBlockSize, format, values);
  va_end(values);

  char* converted = static_cast<char*>(HostCalloc(1, static_cast<uint32_t>(length + 1)));
  if (converted == nullptr) {
    HostErrorMessage(kNoMemoryText);
    HostFree(formatted);
    return false;
  }
  HostConvertText(converted, formatted, kCodeMazovia, kCodeWindows1250);
  // The host writes the text as an argument of "%s", so a percent sign in a record field
  // reaches the file as it is.
  HostFilePrintf(file, "%s", converted);
  HostFree(converted);
  HostFree(formatted);
  return true;
}
