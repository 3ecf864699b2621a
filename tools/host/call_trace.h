// One line per host call for qarn-host --trace: the entry's ordinal and name, its arguments and
// its answer. Texts are shown in UTF-8 between quotes, with the host's markup bytes as ⟨01⟩ and
// ⟨02⟩, other control bytes as ⟨hh⟩, and line feeds, tabs, quotes and backslashes escaped as in
// C. Addresses are shown in hexadecimal (null for 0).
//
//   52028 HostMessage("Uwaga", "Zapisano fakturę do pliku qarn_zak_fakt_zbiorcza.txt", 0x5001) → 0
#pragma once

#include <string>

#include "sim/host_model.h"

namespace qarn_host {

std::string TraceLine(const sim::Call& call);

// A 32-bit flag word in hexadecimal as its own width shows it: -1 is 0xFFFFFFFF.
std::string HexNumber(int64_t value);

// The host entry's name for an ordinal ("HostMessage"); "entry <ordinal>" when unknown.
std::string EntryName(unsigned ordinal);

}  // namespace qarn_host
