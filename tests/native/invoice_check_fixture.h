// A small collective invoice file that keeps every rule of the invoice checker, for tests that
// break one rule at a time, and its values worked out by hand.
#pragma once

#include <string>
#include <vector>

#include "sim/host_model.h"

namespace check_fixture {

// The file's lines in Windows-1250, without their CRLF; line n of the file is element n - 1.
inline std::vector<std::string> BaseLines() {
  std::vector<std::string> lines = {
      "[Info]",                                  // 1
      "Program=KORVANT QARN_ZAK_FAKT_ZBIORCZA",  // 2
      "Kodowanie=Windows 1250",                  // 3
      "[Dokument]",                              // 4
      "Rejestr=FakturySpr",                      // 5
      "SymbolKontrahenta=Import",                // 6
      "TypDok=1",                                // 7
      "DataSprzed=2026-12-11",                   // 8
      "DataWyst=2026-12-11",                     // 9
      "",                                        // 10
      "[ZawartoscDokumentu]",                    // 11
      "[Poz01]",                                 // 12
      "Nazwa=Śruba M8",                          // 13
      "Symbol=SR-8",                             // 14
      "Jm=szt.",                                 // 15
      "Ilosc=3.000",                             // 16
      "PKWIU=25.94.11.0",                        // 17
      "Rabat=0.00",                              // 18
      "Vat=23%",                                 // 19
      "CenaNetto=1.10",                          // 20
      "CenaBrutto=1.35",                         // 21
      "Mag=1",                                   // 22
      "[Poz02]",                                 // 23
      "Nazwa=Łożysko kulkowe",                   // 24
      "Symbol=LOZ-6204",                         // 25
      "Jm=szt.",                                 // 26
      "Ilosc=-0.333",                            // 27
      "PKWIU=28.15.10.0",                        // 28
      "Rabat=5.00",                              // 29
      "Vat=8%",                                  // 30
      "CenaNetto=10.15",                         // 31
      "CenaBrutto=10.96",                        // 32
      "Mag=-1",                                  // 33
      "[Poz03]",                                 // 34
      "Nazwa=Usługa (próbka)",                   // 35
      "Symbol=",                                 // 36
      "Jm=godz.",                                // 37
      "Ilosc=2.500",                             // 38
      "PKWIU=",                                  // 39
      "Rabat=-2.50",                             // 40
      "Vat=23%",                                 // 41
      "CenaNetto=0.01",                          // 42
      "CenaBrutto=0.03",                         // 43
      "Mag=0",                                   // 44
  };
  for (std::string& line : lines) line = sim::Utf8ToWindows1250(line);
  return lines;
}

// Values by hand: 3 x 1.10 = 3.30 and 3 x 1.35 = 4.05; -0.333 x 10.15 = -3.37995 -> -3.38 and
// -0.333 x 10.96 = -3.64968 -> -3.65; 2.5 x 0.01 = 0.025 -> 0.03 and 2.5 x 0.03 = 0.075 -> 0.08
// (half away from zero). VAT 23%: 3.33 and 4.13; VAT 8%: -3.38 and -3.65; in all -0.05 and 0.48.
constexpr int kBasePositions = 3;

inline std::string Join(const std::vector<std::string>& lines) {
  std::string bytes;
  for (const std::string& line : lines) bytes += line + "\r\n";
  return bytes;
}

inline std::string BaseFile() { return Join(BaseLines()); }

}  // namespace check_fixture
