// The qarn-check program as a maintainer runs it: its output and exit code for a good file, one
// with warnings, a broken one and a file it cannot read. Built natively only, where the program
// is.
#ifdef QARN_CHECK_PROGRAM

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/native/invoice_check_fixture.h"
#include "tools/check/invoice_check.h"
#include "tools/check/invoice_report.h"

namespace {

// These are the exit codes the program must return: 0 for a readable file with no errors, 1 for
// the first broken line, and 2 for a bad command line or an unreadable file.
constexpr int kExitGood = 0;
constexpr int kExitBroken = 1;
constexpr int kExitUsage = 2;

struct ProgramRun {
  // Stays at -1 when popen fails or the child did not exit normally, so the exit-code checks fail.
  int exitCode = -1;
  std::string output;  // stdout and stderr
};

// Runs the program through the shell with "2>&1", so `output` holds stderr and stdout in the order
// they were written. The arguments are not quoted: "a b" gives two arguments, and "" gives none.
ProgramRun RunCheck(const std::string& arguments) {
  ProgramRun run;
  const std::string command = std::string(QARN_CHECK_PROGRAM) + " " + arguments + " 2>&1";
  std::FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return run;
  char buffer[4096];
  size_t count = 0;
  while ((count = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) run.output.append(buffer, count);
  const int status = pclose(pipe);
  // pclose returns a wait status, and WEXITSTATUS is meaningful only after a normal exit.
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

class QarnCheckProgram : public ::testing::Test {
 protected:
  // The directory name carries the process id, so parallel test processes do not share files.
  // SetUp clears anything left from an earlier run.
  void SetUp() override {
    std::filesystem::remove_all(directory_);
    std::filesystem::create_directories(directory_);
  }
  void TearDown() override {
    // The error_code overload keeps a failed cleanup from throwing out of TearDown.
    std::error_code ignored;
    std::filesystem::remove_all(directory_, ignored);
  }

  std::string Write(const std::string& name, const std::string& bytes) {
    const std::filesystem::path path = directory_ / name;
    // Written in binary mode, so the CRLF endings from Join reach the file unchanged.
    std::ofstream(path, std::ios::binary) << bytes;
    return path.string();
  }

  std::filesystem::path directory_ =
      std::filesystem::temp_directory_path() / ("qarn_check_program_" + std::to_string(::getpid()));
};

TEST_F(QarnCheckProgram, GoodFilePrintsItsPositionsAndTotals) {
  const std::string path = Write("qarn_zak_fakt_zbiorcza.txt", check_fixture::BaseFile());
  const ProgramRun run = RunCheck(path);
  EXPECT_EQ(run.exitCode, kExitGood);
  // A heading line, then the table whose layout the library's tests pin down.
  const invoice_check::Reading reading = invoice_check::ReadInvoice(check_fixture::BaseFile());
  ASSERT_TRUE(reading.ok);
  EXPECT_EQ(run.output, path + ": 3 positions, dated 2026-12-11\n" +
                            invoice_check::FormatTable(reading.invoice));
  // The overall totals, by hand: 3.30 - 3.38 + 0.03 and 4.05 - 3.65 + 0.08.
  const std::string totalLine = "-0.05         0.48\n";
  // Checked first, because the substr below needs the output to be longer than the total line.
  ASSERT_GT(run.output.size(), totalLine.size());
  EXPECT_EQ(run.output.substr(run.output.size() - totalLine.size()), totalLine) << run.output;
}

TEST_F(QarnCheckProgram, BrokenFileNamesItsFirstBrokenLine) {
  std::vector<std::string> lines = check_fixture::BaseLines();
  std::swap(lines.at(14), lines.at(15));  // Jm and Ilosc of [Poz01]: lines 15 and 16
  lines.at(30) = "CenaNetto=10,15";       // a later error, not reported
  const std::string path = Write("qarn_zak_fakt_zbiorcza.txt", check_fixture::Join(lines));
  const ProgramRun run = RunCheck(path);
  EXPECT_EQ(run.exitCode, kExitBroken);
  EXPECT_EQ(run.output,
            path + ":15: expected \"Jm=\" (third key of [Poz01]), found \"Ilosc=3.000\"\n");
}

// Warnings come first, each at its line, and leave the file good: the table follows, exit 0.
TEST_F(QarnCheckProgram, WarningsPrecedeTheTableOfAGoodFile) {
  std::vector<std::string> lines = check_fixture::BaseLines();
  lines.at(7) = "DataSprzed=";  // lines 8 and 9: a host without its date entry
  lines.at(8) = "DataWyst=";
  lines.at(23) = "Nazwa=Caf\xE9";  // line 24
  const std::string bytes = check_fixture::Join(lines);
  const std::string path = Write("qarn_zak_fakt_zbiorcza.txt", bytes);
  const ProgramRun run = RunCheck(path);
  EXPECT_EQ(run.exitCode, kExitGood);
  const invoice_check::Reading reading = invoice_check::ReadInvoice(bytes);
  ASSERT_TRUE(reading.ok);
  EXPECT_EQ(run.output,
            path +
                ":8: warning: an empty date after \"DataSprzed=\" (the host gave none): the "
                "importing program may refuse the invoice or date it wrongly\n" +
                path +
                ":24: warning: byte 0xE9 (column 10) after \"Nazwa=\" (first key of [Poz02]) is "
                "neither a Polish letter nor printable ASCII: the importing program may read it "
                "as another character\n" +
                path + ": 3 positions, without a date\n" +
                invoice_check::FormatTable(reading.invoice));
  // The table shows the unmapped byte 0xE9 as "⟨E9⟩" in the name column of position 02.
  EXPECT_NE(run.output.find("\n02  Caf⟨E9⟩ "), std::string::npos) << run.output;
}

TEST_F(QarnCheckProgram, WarningsBeforeTheFirstBrokenLineArePrintedWithIt) {
  std::vector<std::string> lines = check_fixture::BaseLines();
  lines.at(13) = "Symbol=SR\x80";    // line 14
  lines.at(30) = "CenaNetto=10,15";  // line 31
  const std::string path = Write("qarn_zak_fakt_zbiorcza.txt", check_fixture::Join(lines));
  const ProgramRun run = RunCheck(path);
  EXPECT_EQ(run.exitCode, kExitBroken);
  EXPECT_EQ(run.output,
            path +
                ":14: warning: byte 0x80 (column 10) after \"Symbol=\" (second key of "
                "[Poz01]) is neither a Polish letter nor printable ASCII: the importing "
                "program may read it as another character\n" +
                path +
                ":31: expected a number with exactly two decimals after "
                "\"CenaNetto=\" (eighth key of [Poz02]), found \"CenaNetto=10,15\"\n");
}

TEST_F(QarnCheckProgram, UnreadableFileOrNoneIsAUsageError) {
  // A missing file gives the system's error text after the path, with exit code 2.
  const ProgramRun missing = RunCheck((directory_ / "missing.txt").string());
  EXPECT_EQ(missing.exitCode, kExitUsage);
  EXPECT_EQ(missing.output, "qarn-check: cannot read " + (directory_ / "missing.txt").string() +
                                ": No such file or directory\n");

  // A directory cannot be read as a file. Only the prefix is checked, since the reason text after
  // it is not pinned down here.
  const ProgramRun folder = RunCheck(directory_.string());
  EXPECT_EQ(folder.exitCode, kExitUsage);
  EXPECT_NE(folder.output.find("qarn-check: cannot read"), std::string::npos) << folder.output;

  // An empty argument string gives the program no arguments at all, so it prints the usage line.
  const ProgramRun none = RunCheck("");
  EXPECT_EQ(none.exitCode, kExitUsage);
  EXPECT_EQ(none.output, "usage: qarn-check FILE\n");

  // The two words reach the program as two separate arguments, which is also a usage error.
  const ProgramRun two = RunCheck("a b");
  EXPECT_EQ(two.exitCode, kExitUsage);
}

}  // namespace

#endif  // QARN_CHECK_PROGRAM
