// The invoice file as qarn-host shows it after the run: a header line with its size and path,
// the file's lines in UTF-8, an end line. The file's lines are the ones its CRLF line ends make;
// every other byte below 0x20 (a bare CR or line feed, a tab, 0x1A) and 0x7F is shown as ⟨hh⟩,
// as the trace shows the host's markup bytes, so that whatever the file holds is seen and no
// control byte reaches the terminal.
#pragma once

#include <ostream>
#include <string>

namespace qarn_host {

// One line of the file (Windows-1250, without its CRLF) as it is shown.
std::string ShownFileLine(const std::string& windows1250);

// Shows the invoice file at `path` line by line (when `show`), or says that none was written,
// and answers the number of its position headers ([PozNN] at the start of a line). Reads the
// file as it goes: a long file costs no memory.
int ShowInvoiceFile(std::ostream& out, const std::string& path, bool show);

}  // namespace qarn_host
