// A second reading of the collective invoice file "qarn_zak_fakt_zbiorcza.txt", written apart
// from the plug-in's writer: every line, key, number form, line end and byte as the writer
// produces them. What the writer can write is accepted, some of it with a warning where the
// importing program may misread it (a byte that is not a Polish letter, a date that is empty or
// not YYYY-MM-DD, a gross price below zero beside a net one above); what it never writes is
// refused. Used by the qarn-check tool and by the tests that read back what the plug-in wrote.
// Tool code: it uses the standard library freely.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace invoice_check {

// One [PozNN] block. Texts are UTF-8 (the file's Windows-1250 decoded as Windows1250ToUtf8
// shows it); numbers are kept exactly as written, with their decimals and sign ("-0.00" too).
struct Position {
  int line = 0;                // the line of its [PozNN]
  std::string name;            // Nazwa
  std::string symbol;          // Symbol
  std::string unit;            // Jm
  std::string quantity;        // Ilosc, three decimals: "250.000"
  std::string classification;  // PKWIU
  std::string discount;        // Rabat, two decimals
  std::string vat;             // Vat, the host's VAT text: "23%", "zw"
  std::string netPrice;        // CenaNetto, two decimals
  std::string grossPrice;      // CenaBrutto, two decimals
  std::string warehouse;       // Mag, a whole number
};

struct Invoice {
  std::string date;  // DataSprzed, which DataWyst repeats; empty when the host gave none
  std::vector<Position> positions;
};

// The first rule the file breaks: its line (1-based) and what was expected there, as
// "expected \"Jm=\" (third key of [Poz01]), found \"Ilosc=1.000\"".
struct Error {
  int line = 0;
  std::string message;
};

// Something the writer can write but the importing program may take otherwise: its line and
// what is odd there, as "byte 0xE9 (column 10) after \"Nazwa=\" (first key of [Poz02]) is
// neither a Polish letter nor printable ASCII: ...". It does not make the file broken.
struct Warning {
  int line = 0;
  std::string message;
};

struct Reading {
  bool ok = false;
  Invoice invoice;                // when ok
  Error error;                    // when not ok
  std::vector<Warning> warnings;  // in line order; when not ok, those of the lines before
};

// Reads the file's bytes as they are on disk (Windows-1250, CRLF line ends).
Reading ReadInvoice(std::string_view bytes);

// Windows-1250 text as UTF-8: printable ASCII and the 18 Polish letters as themselves, any
// other byte (tab, a control byte, 0x7F, a byte above 0x7F that is not a Polish letter) as its
// value in hex between angle brackets, "⟨C4⟩" (U+27E8, U+27E9), as the simulated host shows a
// byte it cannot convert. The text stays visible and keeps one character per column in a table.
std::string Windows1250ToUtf8(std::string_view text);

}  // namespace invoice_check
