// How qarn-host draws what the host shows: the host's markup laid out (centred groups, tab
// stops, emphasis), Polish letters in UTF-8, and the framed box around a message.
#include "tools/host/host_screen.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "sim/host_model.h"

namespace {

using qarn_host::LayOutHostText;
using qarn_host::Render;
using qarn_host::ScreenLine;

// A laid-out line as text: "|" before a centred line, "*" around bold runs.
std::string Shown(const ScreenLine& line) {
  // Builds the text in one pass. A "|" marks a centred line. `bold` holds the state of the
  // previous cell, and a "*" goes in each time a cell's emphasis differs from it. For example, the
  // cells "W ", bold "abc" and " d" give "W *abc* d".
  std::string out = line.centred ? "|" : "";
  bool bold = false;
  for (const qarn_host::Cell& cell : line.cells) {
    if (cell.bold != bold) out += "*";
    bold = cell.bold;
    out += cell.glyph;
  }
  // Closes a bold run that reaches the end of the line, so the asterisks always come in pairs.
  return bold ? out + "*" : out;
}

// Lines are compared as a vector of strings, so a failing case shows every line of the layout at
// once.
std::vector<std::string> Shown(const std::vector<ScreenLine>& lines) {
  std::vector<std::string> out;
  for (const ScreenLine& line : lines) out.push_back(Shown(line));
  return out;
}

// Worked stops: "tl18l33" puts "TABELA" (6 columns) plus 12 spaces before column 18. "tp25" ends
// "1890" at column 24, so it starts at 21, 13 spaces after "Qarn_wyc". With "tp4", "12" would
// start at 2 inside "abcdef", so it starts at 7 instead. With "tl3", b goes to 3, and the next tab
// passes the last stop and goes to 8.
TEST(HostScreen, MarkupIsLaidOutAsTheHostShowsIt) {
  struct Case {
    const char* name;
    // Cases are written in UTF-8 for readability. Each is turned into Mazovia before layout, so
    // the layout reads the same bytes the host sends.
    std::string utf8;  // the host text, written in UTF-8 and given in Mazovia
    std::vector<std::string> lines;
  } cases[] = {
      {"plain lines", "Zapisano fakturę\ndo pliku", {"Zapisano fakturę", "do pliku"}},
      {"left stops: columns start at the positions",
       "\x01tl18l33\x01TABELA\tWE WTYCZCE\tW PROGRAMIE",
       {"TABELA            WE WTYCZCE     W PROGRAMIE"}},
      {"right stops: columns end just before the positions",
       "\x01tp25p40\x01Qarn_wyc\t1890\tbrak",
       {"Qarn_wyc             1890           brak"}},
      {"stops hold for their own line only",
       "\x01tl10\x01"
       "a\tb\nc\td",
       {"a         b", "c       d"}},
      {"a column that would overlap starts one space after",
       "\x01tp4\x01"
       "abcdef\t12",
       {"abcdef 12"}},
      {"tabs beyond the stops go to the next multiple of 8",
       "\x01tl3\x01"
       "a\tb\tc",
       {"a  b    c"}},
      {"centred group over several lines",
       "\x01"
       "cBłąd nr 2\nOperacja niekompletna!\x01",
       {"|Błąd nr 2", "|Operacja niekompletna!"}},
      {"emphasis", "W module \x02plik.dll\x01\nbrak", {"W module *plik.dll*", "brak"}},
      {"empty emphasis", "Moduł \x02\x01!", {"Moduł !"}},
      {"trailing line feeds are dropped", "MODUŁ!\n\n", {"MODUŁ!"}},
      {"an unknown command shows as sent",
       "\x01x9\x01tekst",
       {"\u27E801\u27E9x9\u27E801\u27E9tekst"}},
      {"other control bytes show in hex",
       "a\x03"
       "b",
       {"a\u27E803\u27E9b"}},
  };
  // SCOPED_TRACE names the failing case, because all cases share one assertion.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Shown(LayOutHostText(sim::Utf8ToMazovia(c.utf8))), c.lines);
  }
}

// The width comes from the widest line: "Operacja niekompletna!" is 22 columns, plus one margin on
// each side, so 24. "Błąd" (4) is centred in 22, leaving 9 spaces on each side, plus the margin.
TEST(HostScreen, BoxFramesTheLinesWithTitleAndLabel) {
  std::ostringstream out;
  qarn_host::DrawBox(out, "Uwaga",
                     LayOutHostText(sim::Utf8ToMazovia("\x01"
                                                       "cBłąd\nOperacja niekompletna!\x01")),
                     "HostMessage 0x1", false);
  // The widest line sets the width; the title and the label sit in the borders.
  EXPECT_EQ(out.str(),
            "┌─ Uwaga ────────────────┐\n"
            "│          Błąd          │\n"
            "│ Operacja niekompletna! │\n"
            "└────── HostMessage 0x1 ─┘\n");

  // Here the label is wider than the lines. "HostMessageF 0xC001" takes 19 columns, plus a dash
  // and a space on each side, so 23. That makes "x" get padded out to the label's width.
  std::ostringstream narrow;
  qarn_host::DrawBox(narrow, "STOP!!!", LayOutHostText("x"), "HostMessageF 0xC001", false);
  EXPECT_EQ(narrow.str(),
            "┌─ STOP!!! ─────────────┐\n"
            "│ x                     │\n"
            "└─ HostMessageF 0xC001 ─┘\n")
      << "the label sets the width";
}

// With `true`, Render wraps each bold run in the ANSI bold and reset escapes. With `false`, it
// writes only the glyphs.
TEST(HostScreen, EmphasisIsBoldOnlyOnATerminal) {
  const std::vector<ScreenLine> lines = LayOutHostText(
      "W \x02"
      "abc\x01 d");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(Render(lines[0].cells, true), "W \x1b[1mabc\x1b[0m d");
  EXPECT_EQ(Render(lines[0].cells, false), "W abc d");
  // The box width counts visible cells, not escape bytes: "W abc d" is 7 columns plus 2 margins,
  // so 9 dashes. An empty title and label leave the borders unbroken.
  std::ostringstream out;
  qarn_host::DrawBox(out, "", lines, "", true);
  EXPECT_EQ(out.str(), "┌─────────┐\n│ W \x1b[1mabc\x1b[0m d │\n└─────────┘\n");
}

}  // namespace
