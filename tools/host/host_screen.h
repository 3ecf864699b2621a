// What the text-mode host draws for a message, a dialog or the platform's message box: a framed
// box with its title in the top border and the entry that raised it in the bottom border.
//
// Host message markup (Mazovia texts of HostMessage, HostMessageF, HostErrorMessage):
//   \x01c ... \x01   the enclosed lines are centred in the box;
//   \x01t<stops>\x01 at the start of a line: tab stops for that line's tab-separated columns.
//                    Each stop is a letter and a column position, counted from 0 at the line's
//                    first character: l18 puts a left-aligned column starting at position 18,
//                    p25 a right-aligned column ending just before position 25. A column that
//                    would overlap the one before starts one space after it; tabs beyond the
//                    stops go to the next multiple of 8;
//   \x02 ... \x01    emphasis: bold on a terminal, plain otherwise.
// Any other command group is shown as it is, its markup bytes as ⟨01⟩, so that nothing the
// plug-in sends goes unseen. Polish letters are converted from Mazovia (host texts) or
// Windows-1250 (the platform's message box) to UTF-8.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace qarn_host {

// One character on the screen (its UTF-8 bytes) and whether it is emphasised.
struct Cell {
  std::string glyph;
  bool bold = false;
};

struct ScreenLine {
  std::vector<Cell> cells;
  bool centred = false;
};

// A host text with markup, laid out in lines.
std::vector<ScreenLine> LayOutHostText(const std::string& mazovia);
// A text without markup (the platform's message box: Windows-1250), one line per line feed.
std::vector<ScreenLine> LayOutPlainText(const std::string& windows1250);
// A line of UTF-8 text, centred.
ScreenLine CentredLine(const std::string& utf8);

// Glyphs of a Mazovia or Windows-1250 text: every byte one or more cells, control bytes shown
// as ⟨hh⟩.
std::vector<Cell> MazoviaCells(const std::string& mazovia, bool bold = false);
std::vector<Cell> Windows1250Cells(const std::string& windows1250, bool bold = false);

// The box: `title` (UTF-8) in the top border, `label` (UTF-8) in the bottom border. Bold cells
// are drawn bold only when `bold` is set (the output is a terminal).
void DrawBox(std::ostream& out, const std::string& title, const std::vector<ScreenLine>& lines,
             const std::string& label, bool bold);

// A byte that has no glyph of its own, as it is shown: "⟨01⟩".
std::string ShownByte(unsigned char byte);

// A line of cells as text, with bold escapes when `bold` is set.
std::string Render(const std::vector<Cell>& cells, bool bold);

}  // namespace qarn_host
