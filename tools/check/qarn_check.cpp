// qarn-check FILE: reads a collective invoice file ("qarn_zak_fakt_zbiorcza.txt", Windows-1250,
// CRLF) and checks it line by line. A good file is printed as a table of its positions with
// their values and the totals per VAT text (UTF-8), exit 0. The first rule the file breaks is
// printed as "FILE:LINE: expected ...", exit 1. No file or an unreadable one: exit 2. What the
// writer can write but the importing program may misread is printed as "FILE:LINE: warning:
// ..." before the table or the error, on standard output with them; it leaves the exit status
// as it is.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "tools/check/invoice_check.h"
#include "tools/check/invoice_report.h"

namespace {

constexpr int kExitGood = 0;
constexpr int kExitBroken = 1;
constexpr int kExitUsage = 2;

// The whole file as bytes; on failure the reason, as the system words it.
bool ReadWholeFile(const std::string& path, std::string* bytes, std::string* reason) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) {
    *reason = std::strerror(errno);
    return false;
  }
  char buffer[1 << 16];
  size_t count = 0;
  while ((count = std::fread(buffer, 1, sizeof buffer, file)) > 0) bytes->append(buffer, count);
  const bool failed = std::ferror(file) != 0;
  const int error = errno;
  std::fclose(file);
  if (failed) *reason = std::strerror(error);
  return !failed;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: qarn-check FILE\n");
    return kExitUsage;
  }
  const std::string path = argv[1];
  std::string bytes;
  std::string reason;
  if (!ReadWholeFile(path, &bytes, &reason)) {
    std::fprintf(stderr, "qarn-check: cannot read %s: %s\n", path.c_str(), reason.c_str());
    return kExitUsage;
  }

  const invoice_check::Reading reading = invoice_check::ReadInvoice(bytes);
  for (const invoice_check::Warning& warning : reading.warnings) {
    std::printf("%s:%d: warning: %s\n", path.c_str(), warning.line, warning.message.c_str());
  }
  if (!reading.ok) {
    std::printf("%s:%d: %s\n", path.c_str(), reading.error.line, reading.error.message.c_str());
    return kExitBroken;
  }
  const invoice_check::Invoice& invoice = reading.invoice;
  const size_t count = invoice.positions.size();
  const std::string dated = invoice.date.empty() ? "without a date" : "dated " + invoice.date;
  std::printf("%s: %zu position%s, %s\n", path.c_str(), count, count == 1 ? "" : "s",
              dated.c_str());
  std::fputs(invoice_check::FormatTable(invoice).c_str(), stdout);
  return kExitGood;
}
