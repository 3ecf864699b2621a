/*
 * Turns host texts and the platform's message-box texts into framed boxes of cells for a text
 * terminal. Each byte becomes one or more Cells by converting Mazovia or Windows-1250 to UTF-8,
 * with control bytes shown as bracketed hex. LayOutHostText reads the markup bytes into centred
 * lines, bold cells and tab-stop columns. DrawBox sizes the frame to the widest line and writes
 * it, and Render adds bold escapes only when asked. Widths are counted in cells, one column per
 * code point.
 */
#include "tools/host/host_screen.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "host/host_types.h"
#include "sim/host_model.h"

namespace qarn_host {
namespace {

// ANSI escapes: bold on, and reset of all attributes. Render writes them only where boldness
// changes.
constexpr char kBoldOn[] = "\x1b[1m";
constexpr char kBoldOff[] = "\x1b[0m";
// Tabs with no stop of their own go to the next multiple of this width.
constexpr size_t kTabWidth = 8;
constexpr char kCommandCentre = 'c';
constexpr char kCommandTabStops = 't';
constexpr char kStopLeft = 'l';
constexpr char kStopRight = 'p';

// UTF-8 text as cells, one per code point.
std::vector<Cell> Utf8Cells(const std::string& utf8, bool bold) {
  // The length comes from the lead byte alone. For example, "ą" is C4 85: the lead is at least
  // 0xC0, so it becomes one cell of two bytes. Continuation bytes are not checked. A stray
  // 0x80–0xBF byte becomes a one-byte cell.
  std::vector<Cell> cells;
  for (size_t i = 0; i < utf8.size();) {
    const auto lead = static_cast<unsigned char>(utf8[i]);
    size_t length = 1;
    if (lead >= 0xF0) {
      length = 4;
    } else if (lead >= 0xE0) {
      length = 3;
    } else if (lead >= 0xC0) {
      length = 2;
    }
    cells.push_back({utf8.substr(i, length), bold});
    i += length;
  }
  return cells;
}

std::vector<Cell> SingleByteCells(const std::string& text, bool bold,
                                  std::string (*toUtf8)(const std::string&)) {
  std::vector<Cell> cells;
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    // Control bytes and 0x7F become ⟨hh⟩, so none reaches the terminal. That text splits into four
    // cells.
    const std::string glyph =
        byte < 0x20 || byte == 0x7F ? ShownByte(byte) : toUtf8(std::string(1, c));
    for (Cell& cell : Utf8Cells(glyph, bold)) cells.push_back(std::move(cell));
  }
  return cells;
}

struct TabStop {
  // kStopLeft or kStopRight. The column is counted from 0 at the line's first cell.
  char kind;
  size_t column;
};

// "l18l33" -> {l 18}, {l 33}; anything else ends the list.
std::vector<TabStop> ParseStops(const std::string& operand) {
  std::vector<TabStop> stops;
  for (size_t i = 0; i < operand.size();) {
    const char kind = operand[i++];
    size_t column = 0;
    size_t digits = 0;
    while (i < operand.size() && operand[i] >= '0' && operand[i] <= '9') {
      column = column * 10 + static_cast<size_t>(operand[i++] - '0');
      ++digits;
    }
    // A letter with no digits, or an unknown letter, stops parsing and keeps the stops read so
    // far. For example, "l18x3" gives {l 18}.
    if ((kind != kStopLeft && kind != kStopRight) || digits == 0) break;
    stops.push_back({kind, column});
  }
  return stops;
}

// Pads with plain spaces and never shortens the line.
void PadTo(std::vector<Cell>& line, size_t column) {
  while (line.size() < column) line.push_back({" ", false});
}

// Puts the tab-separated columns of one line at their stops.
std::vector<Cell> PlaceColumns(const std::vector<std::vector<Cell>>& columns,
                               const std::vector<TabStop>& stops) {
  // columns always holds at least one element, because LayOutHostText resets it to one.
  std::vector<Cell> line = columns.front();
  for (size_t k = 1; k < columns.size(); ++k) {
    const std::vector<Cell>& column = columns[k];
    // A column may not start before one space past the text already placed, unless the line is
    // still empty.
    const size_t earliest = line.empty() ? 0 : line.size() + 1;
    // Strictly past the current width: a line of 8 cells moves to 16, and one of 3 cells moves to
    // 8.
    size_t start = (line.size() / kTabWidth + 1) * kTabWidth;
    if (k - 1 < stops.size()) {
      const TabStop& stop = stops[k - 1];
      // A right stop ends the column just before stop.column. For example, p25 with a 5-cell
      // column starts at 20. A column wider than the stop starts at 0, and earliest then pushes it
      // right.
      start = stop.kind == kStopLeft
                  ? stop.column
                  : (stop.column > column.size() ? stop.column - column.size() : 0);
      start = std::max(start, earliest);
    }
    PadTo(line, start);
    line.insert(line.end(), column.begin(), column.end());
  }
  return line;
}

void AppendCells(std::vector<Cell>& to, const std::vector<Cell>& cells) {
  to.insert(to.end(), cells.begin(), cells.end());
}

// Counts code points, matching the way lines are measured in cells.
size_t Width(const std::string& utf8) { return Utf8Cells(utf8, false).size(); }

std::string Repeat(const char* glyph, size_t count) {
  std::string out;
  for (size_t i = 0; i < count; ++i) out += glyph;
  return out;
}

}  // namespace

std::string ShownByte(unsigned char byte) {
  char hex[16];
  // Each bracket is three UTF-8 bytes, so the result is 8 bytes and fits the buffer.
  std::snprintf(hex, sizeof hex, "\u27E8%02X\u27E9", byte);
  return hex;
}

std::vector<Cell> MazoviaCells(const std::string& mazovia, bool bold) {
  return SingleByteCells(mazovia, bold, &sim::MazoviaToUtf8);
}

std::vector<Cell> Windows1250Cells(const std::string& windows1250, bool bold) {
  return SingleByteCells(windows1250, bold, &sim::Windows1250ToUtf8);
}

std::vector<ScreenLine> LayOutHostText(const std::string& text) {
  std::vector<ScreenLine> lines;
  std::vector<std::vector<Cell>> columns(1);
  std::vector<TabStop> stops;
  // centred and bold last across line feeds until their group closes. lineCentred marks the line
  // being built as centred if a centre group was open at any point on it.
  bool centred = false;
  bool bold = false;
  bool lineCentred = false;
  auto finishLine = [&] {
    lines.push_back({PlaceColumns(columns, stops), lineCentred || centred});
    columns.assign(1, {});
    // Tab stops belong only to the line they were given on.
    stops.clear();
    lineCentred = centred;
  };
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == kMarkupEmphasis) {
      bold = true;
    } else if (c == kMarkupCommand) {
      // A group is open: this byte closes it. Otherwise it opens a command.
      if (bold) {
        bold = false;
      } else if (centred) {
        centred = false;
      } else if (i + 1 < text.size() && text[i + 1] == kCommandCentre) {
        centred = true;
        lineCentred = true;
        ++i;
      } else {
        // The group runs to the next command byte, or to the end of the text if there is none.
        // Setting i to end lets the loop's ++i skip the closing byte.
        const size_t close = text.find(kMarkupCommand, i + 1);
        const size_t end = close == std::string::npos ? text.size() : close;
        const std::string group = text.substr(i + 1, end - i - 1);
        if (!group.empty() && group[0] == kCommandTabStops) {
          stops = ParseStops(group.substr(1));
        } else {
          // Unknown to this host: shown as sent.
          AppendCells(columns.back(), MazoviaCells(std::string(1, kMarkupCommand) + group +
                                                   (close == std::string::npos ? "" : "\x01")));
        }
        i = end;
      }
    } else if (c == '\n') {
      finishLine();
    } else if (c == '\t') {
      columns.emplace_back();
    } else {
      // Any other byte, including control bytes other than line feed and tab, is shown through
      // MazoviaCells.
      AppendCells(columns.back(), MazoviaCells(std::string(1, c), bold));
    }
  }
  // The last line is always finished. Trailing empty lines are then dropped, but one line always
  // stays, so an empty text still gives one empty line.
  finishLine();
  while (lines.size() > 1 && lines.back().cells.empty()) lines.pop_back();
  return lines;
}

std::vector<ScreenLine> LayOutPlainText(const std::string& windows1250) {
  std::vector<ScreenLine> lines;
  size_t start = 0;
  while (true) {
    const size_t end = windows1250.find('\n', start);
    std::string line = windows1250.substr(start, end == std::string::npos ? end : end - start);
    // Only the CR directly before each line feed is removed. Any other CR is shown as ⟨0D⟩.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back({Windows1250Cells(line), false});
    if (end == std::string::npos) break;
    start = end + 1;
  }
  while (lines.size() > 1 && lines.back().cells.empty()) lines.pop_back();
  return lines;
}

ScreenLine CentredLine(const std::string& utf8) { return {Utf8Cells(utf8, false), true}; }

std::string Render(const std::vector<Cell>& cells, bool bold) {
  std::string out;
  bool on = false;
  for (const Cell& cell : cells) {
    if (bold && cell.bold != on) {
      out += cell.bold ? kBoldOn : kBoldOff;
      on = cell.bold;
    }
    out += cell.glyph;
  }
  // Resets at the end so that bold never carries into the right border.
  if (on) out += kBoldOff;
  return out;
}

void DrawBox(std::ostream& out, const std::string& title, const std::vector<ScreenLine>& lines,
             const std::string& label, bool bold) {
  const size_t titleWidth = Width(title);
  const size_t labelWidth = Width(label);
  // The +2 keeps at least one dash beside the title and the label. For example, a title of 10
  // cells with lines of 5 gives inner 12 and border 14. The top then reads "─ " plus the title, a
  // space, and 14−10−3 = 1 dash, which is 14 columns, matching "│ " plus 12 plus " │".
  size_t inner = std::max(titleWidth, labelWidth) + 2;
  for (const ScreenLine& line : lines) inner = std::max(inner, line.cells.size());
  const size_t border = inner + 2;  // a space on each side of the text

  out << "\u250C";
  if (title.empty()) {
    out << Repeat("\u2500", border);
  } else {
    out << "\u2500 " << title << ' ' << Repeat("\u2500", border - titleWidth - 3);
  }
  out << "\u2510\n";
  for (const ScreenLine& line : lines) {
    // This cannot underflow, because inner is at least every line's width. A centred line puts the
    // odd space on the right.
    const size_t free = inner - line.cells.size();
    const size_t left = line.centred ? free / 2 : 0;
    out << "\u2502 " << std::string(left, ' ') << Render(line.cells, bold)
        << std::string(free - left, ' ') << " \u2502\n";
  }
  out << "\u2514";
  if (label.empty()) {
    out << Repeat("\u2500", border);
  } else {
    out << Repeat("\u2500", border - labelWidth - 3) << ' ' << label << " \u2500";
  }
  out << "\u2518\n";
}

}  // namespace qarn_host
