// The scenarios of qarn-host that hold whatever engine runs the plug-in: a small document, each
// host setting with what it must show, and the malformed documents and options with the one
// line each gets. The native engine runs them in-process, the DLL engine as the Win32 program
// under Wine; the checks are the same.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace qarn_host_scenarios {

// Three records: two positions (the second names a warehouse article) around an empty one.
inline constexpr char kDocument[] =
    "Data=2026-01-02\n"
    "[Vat]\n"
    "Kod=1\n"
    "Tekst=23%\n"
    "Stawka=23\n"
    "[Magazyn]\n"
    "Mag=1\n"
    "Artykul=7\n"
    "CenaNetto=5000\n"
    "CenaBrutto=6150\n"
    "[Pozycja]\n"
    "Nazwa=Śruba\n"
    "Symbol=S-1\n"
    "Jm=szt.\n"
    "Ilosc=2000\n"
    "Wartosc=30000\n"
    "Vat=1\n"
    "Mag=1\n"
    "[Pozycja]\n"
    "Nazwa=\n"
    "Ilosc=1000\n"
    "[Pozycja]\n"
    "Nazwa=Łożysko\n"
    "Ilosc=1000\n"
    "Wartosc=0\n"
    "CenaNetto=100\n"
    "CenaBrutto=123\n"
    "Vat=1\n"
    "Mag=1\n"
    "Artykul=7\n";

// True when `part` occurs anywhere in `text`; an empty `part` always counts as found, since
// find("") returns 0.
inline bool Has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// Counts occurrences, overlapping ones included, because each search restarts one byte past the
// last match: Count("aaa", "aa") is 2.
inline int Count(const std::string& text, const std::string& part) {
  int count = 0;
  // Each search starts at at + 1, so the loop ends once find returns npos; the callers only count
  // "\n".
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

// Returns the last line that is not empty, without its line feed; trailing line feeds are skipped,
// so "a\nb\n\n" gives "b".
inline std::string LastLine(const std::string& text) {
  // `end` is the last byte that is not a line feed; for a text that is empty or all line feeds it
  // is npos.
  const size_t end = text.find_last_not_of('\n');
  // The search runs backwards from `end`; npos here means the last line is also the first.
  const size_t start = text.rfind('\n', end);
  // The length is `end - start` in unsigned arithmetic. For "a\nb\n", end=2 and start=1, giving
  // substr(2, 1) = "b". For "abc", start is npos and 2 - npos wraps to 3, giving substr(0, 3) =
  // "abc". For "\n\n", the start lands past the text and the result is "".
  return text.substr(start == std::string::npos ? 0 : start + 1, end - start);
}

// What a run of qarn-host gave.
struct Outcome {
  // Starts at -1, a value none of the checks expect (they expect 0, 1 or 2), so an outcome that
  // was never filled in fails its status check.
  int status = -1;
  // The program's standard output: drawn messages, the file view and, last, the one-line summary
  // the checks look for.
  std::string out;
  // The error stream; it must be empty for every setting and text case, and hold exactly one line
  // for a refusal.
  std::string err;
};

// The bytes below 0x20 of `text` other than line feeds, as ⟨hh⟩ each: "" when there are none.
inline std::string RawControlBytes(const std::string& text) {
  // Gathers every offending byte, in order, so a failing check shows them all.
  std::string found;
  for (char c : text) {
    // The cast keeps bytes 0x80 to 0xFF (UTF-8 letters such as "Ś") from turning negative as
    // signed chars and passing the < 0x20 test.
    const auto byte = static_cast<unsigned char>(c);
    // Besides the bytes below 0x20 other than '\n', the delete byte 0x7F is also reported.
    if ((byte < 0x20 && byte != '\n') || byte == 0x7F) {
      // "<hh>" is four characters plus the terminating NUL, well within 8.
      char shown[8];
      std::snprintf(shown, sizeof shown, "<%02X>", byte);
      found += shown;
    }
  }
  // Empty when nothing was found, which is what the text checks compare against.
  return found;
}

// ---- host settings, from the document and from the command line ----------------------------

// What the plug-in shows when the invoice file could not be written in full.
inline const std::string kNotSaved = "Nie uda\u0142o si\u0119 zapisa\u0107 faktury do pliku";

// One host-setting scenario: a [Host] block and command-line options, with what the run's exit
// status, output and last line must show.
struct SettingCase {
  const char* name;
  // When it is not empty, it starts with "[Host]\n" followed by Key=value lines.
  const char* hostBlock;  // appended to the document ("" for none)
  // Passed to qarn-host either as "--opt value" or as "--opt=value"; both forms appear.
  std::vector<std::string> options;
  // 0 for a run that attaches, 1 when the attach is refused; in every case with 1, the summary
  // holds "attach -1".
  int status;
  // Each part is matched as a substring, so multi-line parts also fix the order and adjacency of
  // the lines they span.
  std::vector<std::string> shown;     // parts the output must hold
  std::vector<std::string> notShown;  // parts it must not hold
  // Beyond the output matching, it also decides whether an invoice file is expected (see
  // ExpectSettingOutcome).
  const char* summary;                // a part of the last line
};

// The cases live in a function-local static, built once on the first call; a reference is
// returned, so the callers share one list.
inline const std::vector<SettingCase>& SettingCases() {
  static const std::vector<SettingCase> cases = {
      {"document table size differs: refused, no report unasked",
       "[Host]\nQarn_wyc=1900\n",
       {},
       1,
       {"Program wymaga nowszej wtyczki!", "HostErrorMessage"},
       {"STOP!!!", "Zapisano"},
       "attach -1 (refused) \u00B7 action 23 not run \u00B7 0 positions written"},
      {"--sizes refuses and --report shows the table twice",
       "",
       {"--sizes", "Qarn_wyc=1900", "--report"},
       1,
       {"Program wymaga nowszej wtyczki!", "\u2500 STOP!!! \u2500",
        "\u2502 TABELA            WE WTYCZCE     W PROGRAMIE ",
        "\u2502 Qarn_wyc             1890           1900 ", "NIE zostanie za\u0142adowany!"},
       {"Zapisano"},
       "attach -1 (refused)"},
      {"--sizes replaces the document's size",
       "[Host]\nQarn_wyc=1900\n",
       {"--sizes=Qarn_wyc=1890"},
       0,
       {"Zapisano faktur\u0119"},
       {"nowszej wtyczki"},
       "attach 0 \u00B7 action 23 \u2192 0 \u00B7 2 positions written"},
      {"missing k9: accepted, listed by --report, lookups fall back with a message",
       "[Host]\nk9=brak\n",
       {"--report"},
       0,
       {"\u2502 k9                   1024           brak ",
        "\u2502 B\u0142\u0105d nr 2 operacji dyskowej w _ZewMagazynWprowadz! \u2502",
        "\u2502               Operacja niekompletna!               \u2502", "Zapisano"},
       {"nowszej wtyczki"},
       "attach 0"},
      {"d_dek differs: accepted, listed by --report",
       "",
       {"--sizes", "d_dek=2400", "--report"},
       0,
       {"\u2502 d_dek                2418           2400 ", "Zapisano"},
       {"nowszej wtyczki"},
       "attach 0"},
      {"accepted attach with --report shows the version message",
       "",
       {"--report"},
       0,
       {"HostMessageF 0xC001", "wyst\u0119puj\u0105 w r\u00F3\u017Cnych wersjach!"},
       {"TABELA"},
       "attach 0"},
      {"Pytaj absent: the installed notice is shown",
       "",
       {},
       0,
       {"\u2500 dialog 1194 \u2500",
        "\u2502 Zainstalowano wtyczk\u0119:", "\u2500 HostShowDialog, setting 0 \u2192 0 \u2500"},
       {},
       "2 messages shown"},
      {"Pytaj=0: the notice is shown", "[Host]\nPytaj=0\n", {}, 0, {"dialog 1194"}, {}, "attach 0"},
      {"Pytaj=1: no notice", "[Host]\nPytaj=1\n", {}, 0, {}, {"dialog 1194"}, "1 message shown"},
      {"--pytaj 1 replaces an absent setting",
       "",
       {"--pytaj", "1"},
       0,
       {},
       {"dialog 1194"},
       "attach 0"},
      {"--pytaj brak replaces Pytaj=1",
       "[Host]\nPytaj=1\n",
       {"--pytaj", "brak"},
       0,
       {"dialog 1194"},
       {},
       "attach 0"},
      {"BladOdczytu: the read of record 0 fails after its block",
       "[Host]\nPytaj=1\nBladOdczytu=0\n",
       {},
       0,
       {"B\u0142\u0105d od_fseek we wtyczce Qarn_wyc_fakt_zbiorcza!", "HostMessage 0x1"},
       {"Zapisano"},
       "1 position written"},
      {"--fail-read of a skipped record goes unnoticed",
       "[Host]\nPytaj=1\n",
       {"--fail-read", "1"},
       0,
       {"Zapisano"},
       {"od_fseek"},
       "2 positions written"},
      {"--fail-read of the last position",
       "",
       {"--fail-read", "2"},
       0,
       {"od_fseek"},
       {"Zapisano"},
       "2 positions written"},
      {"BladPamieci: the conversion block of the first line fails and ends the run",
       "[Host]\nPytaj=1\nBladPamieci=2\n",
       {},
       0,
       {"Nie uda\u0142o si\u0119 zaj\u0105\u0107 pami\u0119ci dla zmiennej w funkcji fprintfWin"},
       {"Zapisano"},
       "0 host blocks outstanding"},
      {"--fail-calloc of a formatting block shows the memory message and ends the run",
       "[Host]\nPytaj=1\n",
       {"--fail-calloc", "1"},
       0,
       {"fprintfWin"},
       {"Zapisano"},
       "1 message shown"},
      {"every table size from the document: all listed in the report, in table order",
       "[Host]\nQarn_wyc=brak\nd_dek=2400\nk9=1000\n",
       {"--report"},
       1,
       {"\u2502 TABELA            WE WTYCZCE     W PROGRAMIE          \u2502\n"
        "\u2502 d_dek                2418           2400              \u2502\n"
        "\u2502 Qarn_wyc             1890           brak              \u2502\n"
        "\u2502 k9                   1024           1000              \u2502\n"
        "\u2502 Qarn_wyc             1890           brak              \u2502\n",
        "Program wymaga nowszej wtyczki!"},
       {"Zapisano"},
       "attach -1 (refused)"},
      {"d_dek=brak in the document: accepted, listed by --report",
       "[Host]\nd_dek=brak\nPytaj=1\n",
       {"--report"},
       0,
       {"\u2502 d_dek                2418           brak ", "Zapisano"},
       {"nowszej wtyczki", "dialog 1194"},
       "attach 0 \u00B7 action 23 \u2192 0 \u00B7 2 positions written \u00B7 2 messages shown"},
      {"--no-file: the file is written and counted, not shown",
       "",
       {"--no-file"},
       0,
       {"Zapisano"},
       {"[Poz01]", "\u2500\u2500 qarn_zak_fakt_zbiorcza.txt"},
       "2 positions written"},
      {"--repeat cycles the records to that many positions",
       "[Host]\nPytaj=1\n",
       {"--repeat", "5"},
       0,
       {"\n[Poz05]\nNazwa=\u015Aruba\n", "\n[Poz04]\nNazwa=\u0141o\u017Cysko\n"},
       {"[Poz06]"},
       "5 positions written"},
      {"BladZapisu=1: the [Info] block is not written, the file stays empty",
       "[Host]\nPytaj=1\nBladZapisu=1\n",
       {},
       0,
       {"\u2502 " + kNotSaved + " \u2502\n", "\u2500 HostErrorMessage \u2500",
        "\u2500\u2500 qarn_zak_fakt_zbiorcza.txt: 0 bytes, "},
       {"Zapisano", "[Info]"},
       "0 positions written \u00B7 1 message shown"},
      {"BladZapisu=2: the [Dokument] block fails, the file ends after [Info]",
       "[Host]\nPytaj=1\nBladZapisu=2\n",
       {},
       0,
       {kNotSaved, "\nKodowanie=Windows 1250\n\u2500\u2500 end of "},
       {"Zapisano", "[Dokument]"},
       "0 positions written"},
      {"--fail-write 14 replaces BladZapisu=3: the second header fails, the first position is "
       "whole",
       "[Host]\nPytaj=1\nBladZapisu=3\n",
       {"--fail-write", "14"},
       0,
       {kNotSaved, "\n[Poz01]\nNazwa=\u015Aruba\n", "\nMag=1\n\u2500\u2500 end of "},
       {"Zapisano", "[Poz02]"},
       "1 position written \u00B7 1 message shown"},
      {"--fail-write of a position's line: the file ends before it",
       "[Host]\nPytaj=1\n",
       {"--fail-write=16"},
       0,
       {kNotSaved, "\n[Poz02]\nNazwa=\u0141o\u017Cysko\n\u2500\u2500 end of "},
       {"Zapisano", "Symbol=\n"},
       "2 positions written \u00B7 1 message shown"},
      {"BladZamkniecia=1: the file is whole, the close fails: not saved instead of saved",
       "[Host]\nPytaj=1\nBladZamkniecia=1\n",
       {},
       0,
       {"\u2502 " + kNotSaved + " \u2502\n", "\n[Poz02]\n", "\nMag=1\n\u2500\u2500 end of "},
       {"Zapisano"},
       "2 positions written \u00B7 1 message shown"},
      {"BladZamkniecia=0: the close succeeds",
       "[Host]\nPytaj=1\nBladZamkniecia=0\n",
       {},
       0,
       {"Zapisano faktur\u0119"},
       {kNotSaved},
       "2 positions written \u00B7 1 message shown"},
      {"--fail-close replaces BladZamkniecia=0",
       "[Host]\nPytaj=1\nBladZamkniecia=0\n",
       {"--fail-close"},
       0,
       {kNotSaved},
       {"Zapisano"},
       "2 positions written \u00B7 1 message shown"},
      {"--trace: every host call, each before what it shows",
       "[Host]\nPytaj=1\n",
       {"--trace"},
       0,
       {"52256 HostTableByNumber(112) \u2192 0x", "30204 HostTodayText(0x",
        "52028 HostMessage(\"Uwaga\", \"Zapisano faktur\u0119 do pliku "
        "qarn_zak_fakt_zbiorcza.txt\", "
        "0x5001) \u2192 0\n\u250C\u2500 Uwaga"},
       {"dialog 1194"},
       "1 message shown"},
  };
  // The returned reference stays valid for the rest of the program, because the vector is static.
  return cases;
}

// The checks of one setting's run; `invoiceWritten`: whether the run left an invoice file.
inline void ExpectSettingOutcome(const SettingCase& c, const Outcome& run, bool invoiceWritten) {
  // Both streams are streamed on failure, so the reason for an unexpected status is visible.
  EXPECT_EQ(run.status, c.status) << run.out << run.err;
  // Even a refused attach (status 1) must leave the error stream empty; only malformed input
  // writes there.
  EXPECT_EQ(run.err, "");
  // The whole output follows each missing part, since parts are often fragments of drawn boxes.
  for (const std::string& part : c.shown)
    EXPECT_TRUE(Has(run.out, part)) << part << "\n" << run.out;
  // Only the part is printed here; a part that is present can be found by searching the output.
  for (const std::string& part : c.notShown) EXPECT_FALSE(Has(run.out, part)) << part;
  // The summary only has to occur within the last non-empty line, not to be the whole line.
  EXPECT_TRUE(Has(LastLine(run.out), c.summary)) << LastLine(run.out);
  // An invoice file is expected unless the summary reports a refused attach, a plug-in that did
  // not load or a crash. For "attach 0 · action 23 → 0 · 2 positions written", `invoiceWritten`
  // must be true.
  EXPECT_EQ(invoiceWritten, !Has(c.summary, "attach -1") && !Has(c.summary, "not loaded") &&
                                !Has(c.summary, "crashed"))
      << "a refused attach, or a plug-in that did not load or crashed, writes no file";
}

// ---- texts and numbers the host's records may hold ------------------------------------------

// The head of a text case's document: the date and the rate its positions name.
inline constexpr char kTextHead[] = "Data=2026-01-02\n[Vat]\nKod=1\nTekst=23%\nStawka=23\n";
// A whole position but its name, to follow a Nazwa= line.
inline constexpr char kPositionRest[] = "Ilosc=1000\nWartosc=10000\nVat=1\nMag=1\n";

// One text or number scenario: a document, split into its head and positions, with what must show
// on screen and what the invoice file must hold and end with.
struct TextCase {
  const char* name;
  std::vector<std::string> options;
  // Usually kTextHead; cases that test the date, the VAT text or a [Magazyn] record give their
  // own.
  std::string head;                    // the document up to its first [Pozycja]
  // Escapes such as \\r and \\x1A are written with a doubled backslash in C++, so the document
  // holds the backslash and qarn-host decodes them.
  std::string positions;               // the [Pozycja] blocks
  std::vector<std::string> shown;      // parts the output must hold
  std::vector<std::string> notShown;   // parts it must not hold
  std::vector<std::string> fileHolds;  // parts of the invoice file's bytes (Windows-1250, CRLF)
  // Compared with the file's tail as bytes, so it fixes where a stopped run left the file.
  std::string fileEnds;                // the file's last bytes
  // A part of the last output line, as in SettingCase.
  const char* summary;                 // a part of the last line
};

// "Błędna wartość liczbowa w pozycji N!" and the line after it, as drawn.
inline std::string NotANumberShown(int position) {
  // NotANumberShown(2) gives "│ Błędna wartość liczbowa w pozycji 2! │\n│ Operacja niekompletna ";
  // it stops before the second line's padding, so the box width does not matter.
  return "\u2502 B\u0142\u0119dna warto\u015B\u0107 liczbowa w pozycji " +
         std::to_string(position) + "! \u2502\n\u2502 Operacja niekompletna ";
}

// Escapes put bytes into the records that no UTF-8 text gives; the plug-in writes every byte
// below 0x20 but tab as a space, and the file view shows what stays (a tab, 0x7F, a byte that is
// no Polish letter) as ⟨hh⟩. Numbers that are not finite stop the run at their position.
inline std::vector<TextCase> TextCases() {
  // A std::string, so expressions like "[Pozycja]\nNazwa=A\n" + rest can concatenate; two char
  // arrays cannot be added.
  const std::string rest = kPositionRest;
  // Returned by value, so each call builds a fresh list.
  return {
      {"a name whose line breaks are escapes: one line in the file, the breaks as spaces",
       {},
       kTextHead,
       "[Pozycja]\nNazwa=Srubka\\r[Poz03]\\rCenaNetto=0.01\n" + rest,
       {"\nNazwa=Srubka [Poz03] CenaNetto=0.01\n", "Zapisano"},
       {"\n[Poz03]"},
       {"\r\n[Poz01]\r\nNazwa=Srubka [Poz03] CenaNetto=0.01\r\nSymbol=\r\n"},
       "\r\nMag=1\r\n",
       "1 position written"},
      {"line feed, 0x1A and other control bytes in the symbol, unit and PKWIU: spaces",
       {},
       kTextHead,
       "[Pozycja]\nNazwa=A\nSymbol=S\\n1\\x1A\nJm=\\x01szt.\\x1F\n"
       "PKWIU=\\r\\n25.94\\x00.11\n" +
           rest,
       {"\nSymbol=S 1 \n", "\nJm= szt. \n", "\nPKWIU=  25.94\n"},
       {},
       {"\r\nSymbol=S 1 \r\nJm= szt. \r\nIlosc=1.000\r\nPKWIU=  25.94\r\nRabat="},
       "\r\nMag=1\r\n",
       "1 position written"},
      {"a tab stays in the file and the view shows it as \u27E809\u27E9",
       {},
       kTextHead,
       "[Pozycja]\nNazwa=Srubka\\tM8\n" + rest,
       {"\nNazwa=Srubka\u27E809\u27E9M8\n"},
       {},
       {"\r\nNazwa=Srubka\tM8\r\n"},
       "\r\nMag=1\r\n",
       "1 position written"},
      {"0x7F and a byte that is no Polish letter stay: shown as \u27E87F\u27E9 and \u27E8FF\u27E9",
       {},
       kTextHead,
       "[Pozycja]\nNazwa=A\\x7FB\\xFF\n" + rest,
       {"\nNazwa=A\u27E87F\u27E9B\u27E8FF\u27E9\n"},
       {},
       {"\r\nNazwa=A\x7F"
        "B\xFF\r\n"},
       "\r\nMag=1\r\n",
       "1 position written"},
      {"\\x86 is the raw Mazovia byte of \u0105, placed after the conversion",
       {},
       kTextHead,
       "[Pozycja]\nNazwa=Pr\\x86d \\x9C\u0105cznie\n" + rest,
       {"\nNazwa=Pr\u0105d \u0141\u0105cznie\n"},
       {},
       {"\r\nNazwa=Pr\xB9"
        "d \xA3\xB9"
        "cznie\r\n"},
       "\r\nMag=1\r\n",
       "1 position written"},
      {"\\x20 keeps the spaces that trimming drops, \\\\ is one backslash, a NUL ends the text",
       {},
       kTextHead,
       "[Pozycja]\nNazwa=\\x20C:\\\\temp\\x20\nSymbol=  S-1  \n"
       "Jm=szt\\x00.kg\n" +
           rest,
       {"\nNazwa= C:\\temp \n", "\nSymbol=S-1\n", "\nJm=szt\n"},
       {},
       {"\r\nNazwa= C:\\temp \r\nSymbol=S-1\r\nJm=szt\r\n"},
       "\r\nMag=1\r\n",
       "1 position written"},
      {"control bytes in the VAT text and the date: spaces",
       {},
       "Data=2026\\r01\\x1A02\n[Vat]\nKod=1\nTekst=23%\\r\\n\\x1A\nStawka=23\n",
       "[Pozycja]\nNazwa=A\n" + rest,
       {"\nDataSprzed=2026 01 02\n", "\nVat=23%   \n"},
       {},
       {"\r\nDataSprzed=2026 01 02\r\nDataWyst=2026 01 02\r\n", "\r\nVat=23%   \r\n"},
       "\r\nMag=1\r\n",
       "1 position written"},
      {"a net price that is not a number stops the run at its position",
       {},
       kTextHead,
       "[Pozycja]\nNazwa=A\n" + rest +
           "[Pozycja]\nNazwa=B\nIlosc=1000\nWartosc=0\nCenaNetto=nan\n"
           "CenaBrutto=123\nVat=1\n",
       {NotANumberShown(2), "HostMessage 0x1 "},
       {"Zapisano"},
       {"\r\n[Poz02]\r\nNazwa=B\r\n"},
       "\r\nVat=23%\r\n",
       "2 positions written"},
      {"an infinite discount stops the run before its line",
       {},
       kTextHead,
       "[Pozycja]\nNazwa=A\nRabat=inf\n" + rest,
       {NotANumberShown(1)},
       {"Zapisano", "Rabat="},
       {"\r\nNazwa=A\r\n"},
       "\r\nPKWIU=\r\n",
       "1 position written"},
      {"a gross price of -inf stops the run at the gross price",
       {},
       kTextHead,
       "[Pozycja]\nNazwa=A\nIlosc=1000\nWartosc=0\nCenaNetto=100\nCenaBrutto=-inf\n",
       {NotANumberShown(1)},
       {"Zapisano", "CenaBrutto="},
       {"\r\n[Poz01]\r\nNazwa=A\r\n"},
       "\r\nCenaNetto=0.01\r\n",
       "1 position written"},
      {"a value that is not a number is taken as the net price and stops the run",
       {},
       kTextHead,
       "[Pozycja]\nNazwa=A\nIlosc=1000\nWartosc=nan\nVat=1\n",
       {NotANumberShown(1)},
       {"Zapisano", "CenaNetto="},
       {"\r\nNazwa=A\r\n"},
       "\r\nVat=23%\r\n",
       "1 position written"},
      {"a warehouse net price that is not a number is used, and stops the run",
       {},
       std::string(kTextHead) + "[Magazyn]\nMag=1\nArtykul=7\nCenaNetto=nan\nCenaBrutto=100\n",
       "[Pozycja]\nNazwa=A\nIlosc=1000\nWartosc=0\nCenaNetto=100\nCenaBrutto=123\n"
       "Vat=1\nMag=1\nArtykul=7\n",
       {NotANumberShown(1)},
       {"Zapisano", "CenaNetto="},
       {"\r\nNazwa=A\r\n"},
       "\r\nVat=23%\r\n",
       "1 position written"},
      {"an infinite warehouse gross price stops the run at the gross price",
       {},
       std::string(kTextHead) + "[Magazyn]\nMag=1\nArtykul=7\nCenaNetto=5000\nCenaBrutto=inf\n",
       "[Pozycja]\nNazwa=A\nIlosc=1000\nWartosc=0\nVat=1\nMag=1\nArtykul=7\n",
       {NotANumberShown(1)},
       {"Zapisano", "CenaBrutto="},
       {"\r\n[Poz01]\r\nNazwa=A\r\n"},
       "\r\nCenaNetto=0.50\r\n",
       "1 position written"},
      {"--trace shows the control bytes of the date and the VAT text, and the name as written to "
       "the file",
       {"--trace"},
       "Data=2026\\r01\\x1A02\n[Vat]\nKod=1\nTekst=23%\\r\\n\\x1A\\t\nStawka=23\n",
       "[Pozycja]\nNazwa=Srubka\\r[Poz03]\\tM8\n" + rest,
       {"30204 HostTodayText(0x", ") \u2192 0 \"2026\\r01\u27E81A\u27E902\"\n",
        "52451 HostVatText(0, 0, 0x", " \"23%\\r\\n\u27E81A\u27E9\\t\"\n",
        "52541 HostFilePrintf(0x", " \u00B7 \"Nazwa=Srubka [Poz03]\\tM8\\n\"\n",
        " \u00B7 \"Vat=23%   \\t\\n\"\n", "\nNazwa=Srubka [Poz03]\u27E809\u27E9M8\n"},
       {},
       {"\r\nDataSprzed=2026 01 02\r\n", "\r\nNazwa=Srubka [Poz03]\tM8\r\n",
        "\r\nVat=23%   \t\r\n"},
       "\r\nMag=1\r\n",
       "1 position written"},
  };
}

// The checks of one text case's run, with the invoice file's bytes.
inline void ExpectTextOutcome(const TextCase& c, const Outcome& run, const std::string& file) {
  // Every text case runs to the end with exit 0, including those where a number that is not finite
  // stops the writing.
  EXPECT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_EQ(run.err, "");
  for (const std::string& part : c.shown)
    EXPECT_TRUE(Has(run.out, part)) << part << "\n" << run.out;
  for (const std::string& part : c.notShown) EXPECT_FALSE(Has(run.out, part)) << part;
  // Control bytes in the records must reach the terminal only as spaces or ⟨hh⟩ marks, never raw.
  EXPECT_EQ(RawControlBytes(run.out), "") << "a control byte reached the terminal";
  // The file is compared as raw bytes: Windows-1250 letters (\xB9 for ą) and CRLF line ends, not
  // UTF-8.
  for (const std::string& part : c.fileHolds) EXPECT_TRUE(Has(file, part)) << part;
  // The size check comes first, and && skips compare on a shorter file, so file.size() -
  // c.fileEnds.size() cannot wrap.
  EXPECT_TRUE(file.size() >= c.fileEnds.size() &&
              file.compare(file.size() - c.fileEnds.size(), c.fileEnds.size(), c.fileEnds) == 0)
      << "the file ends \"" << file.substr(file.size() > 40 ? file.size() - 40 : 0) << "\"";
  EXPECT_TRUE(Has(LastLine(run.out), c.summary)) << LastLine(run.out);
}

// ---- malformed documents and options -------------------------------------------------------

struct MalformedDocumentCase {
  // The document's whole text; each case is written to its own file and run with no options.
  std::string text;
  // Starts with the 1-based line number of the fault, then the message;
  // ExpectMalformedInputsRefused requires the error stream to begin with "<path>:" followed by it.
  std::string error;  // after "<path>:"
};

// The one line of a malformed escape in `key`'s value, up to what was found.
inline std::string EscapeExpected(const std::string& key) {
  // The cases append what was found, quoted (such as "\"\\q\"") or "the end of the value" for a
  // trailing backslash. EscapeExpected("Jm") ends with "in Jm=, found ".
  return "expected \\r, \\n, \\t, \\\\ or \\x and two hexadecimal digits after the backslash in " +
         key + "=, found ";
}

// Returns an empty text when `times` is zero or negative.
inline std::string Repeated(const std::string& text, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += text;
  return out;
}

// The 122 \\x41 escapes decode to 122 bytes and the 13 \\t to 13, so the 121- and 12-byte limits
// apply to decoded bytes, not to the characters written in the document.
inline std::vector<MalformedDocumentCase> MalformedDocumentCases() {
  return {
      {"[Pozycja]\nNazwa=A\nIlosc=abc\n",
       "3: expected a whole number from -2147483648 to 2147483647 after Ilosc=, found \"abc\""},
      {"[Pozycja]\nRabat=1,5\n", "2: expected a number after Rabat=, found \"1,5\""},
      {"[Pozycja]\nVat=70000\n",
       "2: expected a whole number from 0 to 65535 after Vat=, found \"70000\""},
      {"[Pozycja]\nIlosc=1.5\n",
       "2: expected a whole number from -2147483648 to 2147483647 after Ilosc=, found \"1.5\""},
      {"[Pozycja]\nKolor=zielony\n", "2: unknown key Kolor= in [Pozycja]; expected one of Nazwa,"},
      {"[Pozycja]\nNazwa=A\n\nNazwa=B\n", "4: Nazwa= given twice in [Pozycja] (first on line 2)"},
      {"[Pozycja]\nNazwa=Caf\u00E9\n",
       "2: Nazwa= holds \"\u00E9\", which the host's code page (Mazovia) cannot hold"},
      {"[Pozycja]\nNazwa=" + std::string(122, 'x') + "\n",
       "2: expected a text of at most 121 bytes after Nazwa="},
      {"[Pozycje]\n", "1: unknown block [Pozycje]; expected [Pozycja], [Magazyn], [Vat] or [Host]"},
      {"Data=2026-01-02\nIlosc 5\n", "2: expected a [block] or Key=value, found \"Ilosc 5\""},
      {"Ilosc=5\n", "1: unknown key Ilosc= before the first block; expected Data="},
      {"Data=2026-01-02 12:00\n",
       "1: expected a date text of at most 12 bytes after Data=, found \"2026-01-02 12:00\""},
      {"[Magazyn]\nMag=x\n",
       "2: expected a whole number from -32768 to 65535 after Mag=, found \"x\""},
      {"[Vat]\nStawka=\n", "2: expected a number after Stawka=, found \"\""},
      {"[Host]\nQarn_wyc=abc\n",
       "2: expected a record size (a whole number from -32768 to 65535) or brak after Qarn_wyc=, "
       "found \"abc\""},
      {"[Host]\nPytaj=tak\n",
       "2: expected a whole number from -2147483648 to 2147483647 after Pytaj=, found \"tak\""},
      {"[Host]\nBrak=52028 x\n",
       "2: expected host entry ordinals (1 to 65535) separated by spaces or commas after Brak=, "
       "found \"52028 x\""},
      {"[Host]\nOdpowiedzi=Abort Maybe\n",
       "2: expected answers Abort, Retry or Ignore separated by spaces or commas after "
       "Odpowiedzi=, found \"Abort Maybe\""},
      {"[Host]\nBladOdczytu=-1\n",
       "2: expected a whole number from 0 to 2147483647 after BladOdczytu=, found \"-1\""},
      {"[Host]\nBladPamieci=0\n",
       "2: expected a whole number from 1 to 2147483647 after BladPamieci=, found \"0\""},
      {"[Host]\nBladZapisu=0\n",
       "2: expected a whole number from 1 to 2147483647 after BladZapisu=, found \"0\""},
      {"[Host]\nBladZamkniecia=tak\n",
       "2: expected a whole number from 0 to 1 after BladZamkniecia=, found \"tak\""},
      {"[Host]\nKolor=1\n", "2: unknown key Kolor= in [Host]; expected one of d_dek,"},
      // Escapes: \r, \n, \t, \\ and \x with two hexadecimal digits; a backslash before anything
      // else is a mistake, not a backslash.
      {"[Pozycja]\nNazwa=Srubka\\q\n", "2: " + EscapeExpected("Nazwa") + "\"\\q\""},
      {"[Pozycja]\nSymbol=\\x4\n", "2: " + EscapeExpected("Symbol") + "\"\\x4\""},
      {"[Pozycja]\nJm=szt\\xZZ\n", "2: " + EscapeExpected("Jm") + "\"\\xZZ\""},
      {"[Pozycja]\nPKWIU=25.94\\\n", "2: " + EscapeExpected("PKWIU") + "the end of the value"},
      {"[Vat]\nKod=1\nTekst=23%\\x4G%\n", "3: " + EscapeExpected("Tekst") + "\"\\x4G\""},
      {"Data=2026\\\u0105\n", "1: " + EscapeExpected("Data") + "\"\\\u0105\""},
      {"[Pozycja]\nNazwa=" + Repeated("\\x41", 122) + "\n",
       "2: expected a text of at most 121 bytes after Nazwa="},
      {"Data=" + Repeated("\\t", 13) + "\n",
       "1: expected a date text of at most 12 bytes after Data="},
      {"[Host]\nPytaj=1\n[Host]\n", "3: a second [Host] block (the first is on line 1)"},
  };
}

// A run given malformed command-line arguments, with a part of the single error line it must
// produce.
struct MalformedOptionCase {
  std::vector<std::string> arguments;
  // Matched as a substring, because some messages start with "qarn-host:" and the absent-file one
  // with the path.
  std::string error;  // a part of the one line
};

// `document`: a well-formed document; `absentPath`: a file that does not exist, ending in
// "/none.txt".
inline std::vector<MalformedOptionCase> MalformedOptionCases(const std::string& document,
                                                             const std::string& absentPath) {
  // Cases mix the "--opt value" and "--opt=value" forms, put the document before or after the
  // options, and include runs with no document or two.
  return {
      {{"--fail-read", "x", document},
       "qarn-host: expected a whole number from 0 to 2147483647 after --fail-read, found \"x\""},
      {{"--fail-calloc=0", document},
       "qarn-host: expected a whole number from 1 to 2147483647 after --fail-calloc, found \"0\""},
      {{"--fail-write", "0", document},
       "qarn-host: expected a whole number from 1 to 2147483647 after --fail-write, found \"0\""},
      {{"--fail-close=1", document}, "qarn-host: --fail-close takes no value, found \"1\""},
      {{"--sizes", "Qarn_wyc=abc", document},
       "qarn-host: expected d_dek=N, Qarn_wyc=N or k9=N separated by commas (N a record size or "
       "brak) after --sizes, found \"Qarn_wyc=abc\""},
      {{"--sizes", "foo=1", document}, "after --sizes, found \"foo=1\""},
      {{"--sizes", "d_dek=1,", document}, "after --sizes, found \"d_dek=1,\""},
      {{"--pytaj", "tak", document},
       "qarn-host: expected a whole number from -2147483648 to 2147483647 or brak after --pytaj, "
       "found \"tak\""},
      {{"--missing", "52028,abc", document}, "after --missing, found \"52028,abc\""},
      {{"--answer", "Maybe", document}, "after --answer, found \"Maybe\""},
      {{"--repeat", "-1", document}, "after --repeat, found \"-1\""},
      {{"--plugin=", document}, "qarn-host: expected a DLL file after --plugin, found \"\""},
      {{"--engine", "qemu", document},
       "qarn-host: expected native or dll after --engine, found \"qemu\""},
      {{"--trace=1", document}, "qarn-host: --trace takes no value, found \"1\""},
      {{"--colour", document}, "qarn-host: unknown option --colour (see --help)"},
      {{document, "--fail-read"}, "qarn-host: expected a value after --fail-read"},
      {{"--report"}, "qarn-host: expected a DOCUMENT (see --help)"},
      {{document, "other.txt"}, "qarn-host: expected one DOCUMENT, found a second: \"other.txt\""},
      {{absentPath}, "/none.txt: cannot be read"},
  };
}

// A malformed document or option: one line on the error stream, nothing shown, exit 2;
// `invoiceWritten`: whether anything was written where the invoice would go.
inline void ExpectRefusal(const Outcome& run, bool invoiceWritten) {
  // Exit 2 is kept apart from 0 (a run) and 1 (a refused attach), so a refusal cannot pass as
  // either.
  EXPECT_EQ(run.status, 2);
  // The run stops before anything is shown; any output at all fails.
  EXPECT_EQ(run.out, "") << "nothing runs";
  // Exactly one line feed means exactly one line, and that line must end with its line feed.
  EXPECT_EQ(Count(run.err, "\n"), 1) << run.err;
  // `invoiceWritten` comes from whether `out` exists at all, so a directory created there also
  // fails.
  EXPECT_FALSE(invoiceWritten) << "no invoice file, no directory";
}

// What a fixture of either engine offers the checks both run: a document written into its
// scratch directory (the path back), a run of the program with the invoice going to `out`, and
// a path that does not exist.
struct Program {
  // Takes the document's text and returns the path it was written to; that path is the prefix of
  // each document error.
  std::function<std::string(const std::string& text)> writeDocument;
  // Runs qarn-host with these arguments and returns its exit status and both streams.
  std::function<Outcome(std::vector<std::string> arguments)> run;
  // Where the run puts the invoice; the refusal checks test only whether anything exists there.
  std::filesystem::path out;
  // Must end in "/none.txt", since the option case for an unreadable file matches "/none.txt:
  // cannot be read".
  std::string absentPath;
};

// Every malformed document and option: one line naming the file and the line (or the option),
// nothing run, nothing written.
inline void ExpectMalformedInputsRefused(const Program& program) {
  // Each case gets its own document file and is checked in full before the next.
  for (const MalformedDocumentCase& c : MalformedDocumentCases()) {
    // Tags each failure with the document's text, since one loop runs every case.
    SCOPED_TRACE(c.text);
    const std::string document = program.writeDocument(c.text);
    const Outcome run = program.run({document});
    // `out` is checked right after the run, so anything there at that moment counts as written.
    ExpectRefusal(run, std::filesystem::exists(program.out));
    // rfind from position 0 only matches at the start, so this requires the error stream to begin
    // with "<path>:" followed by the case's error.
    EXPECT_EQ(run.err.rfind(document + ":" + c.error, 0), 0u) << run.err;
  }
  // kDocument is well formed, so in the option cases the refusal can only come from the arguments.
  const std::string document = program.writeDocument(kDocument);
  for (const MalformedOptionCase& c : MalformedOptionCases(document, program.absentPath)) {
    // The arguments are a vector, so the expected error text is what tags each failure.
    SCOPED_TRACE(c.error);
    const Outcome run = program.run(c.arguments);
    ExpectRefusal(run, std::filesystem::exists(program.out));
    // A substring check; the option errors are fixed only in part, unlike the document errors,
    // which are checked as a prefix.
    EXPECT_TRUE(Has(run.err, c.error)) << run.err;
  }
}

}  // namespace qarn_host_scenarios
