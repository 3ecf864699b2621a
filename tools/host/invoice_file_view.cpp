#include "tools/host/invoice_file_view.h"

#include <filesystem>
#include <fstream>
#include <system_error>

#include "export/invoice_writer.h"
#include "tools/host/host_screen.h"

namespace qarn_host {
namespace {

constexpr char kPositionHeader[] = "[Poz";

// A path as a person would type it here: relative to the current directory when it lies below
// it, whole otherwise.
std::string ShownPath(const std::string& path) {
  std::error_code failure;
  const std::filesystem::path whole = std::filesystem::absolute(path, failure).lexically_normal();
  const std::filesystem::path here = std::filesystem::current_path(failure);
  if (failure) return path;
  const std::filesystem::path relative = whole.lexically_proximate(here);
  const std::string shown = relative.generic_string();
  return shown.empty() || shown.compare(0, 2, "..") == 0 ? whole.generic_string() : shown;
}

}  // namespace

std::string ShownFileLine(const std::string& windows1250) {
  return Render(Windows1250Cells(windows1250), false);
}

int ShowInvoiceFile(std::ostream& out, const std::string& path, bool show) {
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    out << "(no invoice file was written)\n";
    return 0;
  }
  std::error_code ignored;
  const uintmax_t size = std::filesystem::file_size(path, ignored);
  if (show) {
    out << "\u2500\u2500 " << kInvoiceFileName << ": " << size
        << " bytes, Windows-1250 with CRLF line ends, shown here in UTF-8 (" << ShownPath(path)
        << ") \u2500\u2500\n";
  }
  int positions = 0;
  auto takeLine = [&](const std::string& line) {
    if (line.compare(0, sizeof kPositionHeader - 1, kPositionHeader) == 0) ++positions;
    if (show) out << ShownFileLine(line) << '\n';
  };
  // A line feed without a CR before it ends no line of the file: it stays in the line, shown.
  std::string line;
  std::string piece;
  while (std::getline(file, piece)) {
    const bool atLineFeed = !file.eof();
    line += piece;
    if (atLineFeed && !line.empty() && line.back() == '\r') {
      line.pop_back();
      takeLine(line);
      line.clear();
    } else if (atLineFeed) {
      line += '\n';
    }
  }
  if (!line.empty()) takeLine(line);  // the file's last bytes, without a CRLF
  if (show) out << "\u2500\u2500 end of " << kInvoiceFileName << " \u2500\u2500\n";
  return positions;
}

}  // namespace qarn_host
