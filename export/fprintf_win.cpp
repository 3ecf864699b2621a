// fprintfWin: one piece of formatted text into a host file, formatted here in Mazovia and
// converted to Windows-1250 by the host on the way.
#include "export/fprintf_win.h"

#include <cstring>

#include "export/line_text.h"
#include "format/format.h"

namespace {

// "Nie udało się zająć pamięci dla zmiennej w funkcji fprintfWin"
constexpr char kNoMemoryText[] =
    "Nie uda\x92o si\x91 zaj\x86\x8D pami\x91"
    "ci dla zmiennej w funkcji fprintfWin";

enum class LineEnds { kAsFormatted, kOnlyTheLast };

LineOutcome WriteFormatted(HostFile file, LineEnds lineEnds, const char* format, va_list values) {
  char* formatted = static_cast<char*>(HostCalloc(1, kFormatBlockSize));
  if (formatted == nullptr) {
    // The caller stops its run at this line; the user learns why, as for the second block.
    HostErrorMessage(kNoMemoryText);
    return LineOutcome::kNoMemory;
  }
  // Bounded at the block's size: a text that would not fit is cut there, never written past.
  // The count stored is the text's length: the plug-in's formats hold no %c, the one directive
  // that could put a NUL inside a text, so its end need not be searched for again.
  const size_t length = FormatText(formatted, kFormatBlockSize, format, values);
  if (lineEnds == LineEnds::kOnlyTheLast) {
    // The format's own closing line feed, when it has one, is the only one the line keeps.
    const size_t formatLength = std::strlen(format);
    const bool endsLine = formatLength != 0 && format[formatLength - 1] == '\n' && length != 0 &&
                          formatted[length - 1] == '\n';
    KeepToLine(formatted, endsLine ? length - 1 : length, kFormatBlockSize);
  }

  char* converted = static_cast<char*>(HostCalloc(1, static_cast<uint32_t>(length + 1)));
  if (converted == nullptr) {
    HostErrorMessage(kNoMemoryText);
    HostFree(formatted);
    return LineOutcome::kNoMemory;
  }
  HostConvertText(converted, formatted, kCodeMazovia, kCodeWindows1250);
  // The host writes the text as an argument of "%s", so a percent sign in a record field
  // reaches the file as it is.
  const int written = HostFilePrintf(file, "%s", converted);
  HostFree(converted);
  HostFree(formatted);
  return written < 0 ? LineOutcome::kWriteFailed : LineOutcome::kWritten;
}

}  // namespace

extern "C" LineOutcome HOST_CDECL fprintfWin(HostFile file, const char* format, ...) {
  va_list values;
  va_start(values, format);
  const LineOutcome outcome = WriteFormatted(file, LineEnds::kAsFormatted, format, values);
  va_end(values);
  return outcome;
}

LineOutcome fprintfWinLine(HostFile file, const char* format, ...) {
  va_list values;
  va_start(values, format);
  const LineOutcome outcome = WriteFormatted(file, LineEnds::kOnlyTheLast, format, values);
  va_end(values);
  return outcome;
}
