// A second reading of the collective invoice file "qarn_zak_fakt_zbiorcza.txt", written apart
// from the plug-in's writer: every line, key, number form, line end and byte as the writer
// produces them. Used by the qarn-check tool and by the tests that read back what the plug-in
// wrote. Tool code: it uses the standard library freely.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace invoice_check {

// One [PozNN] block. Texts are UTF-8 (the file's Windows-1250 decoded); numbers are kept exactly
// as written, with their decimals.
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
  std::string date;  // DataSprzed, which DataWyst repeats
  std::vector<Position> positions;
};

// The first rule the file breaks: its line (1-based) and what was expected there, as
// "expected \"Jm=\" (third key of [Poz01]), found \"Ilosc=1.000\"".
struct Error {
  int line = 0;
  std::string message;
};

struct Reading {
  bool ok = false;
  Invoice invoice;  // when ok
  Error error;      // when not ok
};

// Reads the file's bytes as they are on disk (Windows-1250, CRLF line ends).
Reading ReadInvoice(std::string_view bytes);

// Windows-1250 text whose bytes are printable ASCII or the 18 Polish letters, as UTF-8; any other
// byte becomes U+FFFD.
std::string Windows1250ToUtf8(std::string_view text);

}  // namespace invoice_check
