// qarn-host's DLL engine: the Win32 program qarn-host.exe, run as a person runs it, one process
// per scenario, so that every run loads the real DLL afresh. The scenarios and their checks are
// the native engine's (host settings, failing writes and closes among them, escaped texts,
// numbers that are not finite); the DLL engine adds what only loading the DLL can show: host
// entries the host lacks and the answers of the missing-entry dialog.
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/common/qarn_host_scenarios.h"
#include "tests/wine/frame_test_support.h"

namespace {

namespace fs = std::filesystem;
using namespace qarn_host_scenarios;

constexpr DWORD kRunTimeoutMs = 120000;
constexpr char kInvoice[] = "qarn_zak_fakt_zbiorcza.txt";

// One argument on a Windows command line, quoted as the C runtime splits it again.
std::string Quoted(const std::string& argument) {
  if (!argument.empty() && argument.find_first_of(" \t\"") == std::string::npos) return argument;
  std::string quoted = "\"";
  size_t backslashes = 0;
  for (char c : argument) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    quoted.append(c == '"' ? 2 * backslashes + 1 : backslashes, '\\');
    backslashes = 0;
    quoted += c;
  }
  quoted.append(2 * backslashes, '\\');
  return quoted + "\"";
}

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

class QarnHostDll : public ::testing::Test {
 protected:
  void SetUp() override {
    char temp[MAX_PATH];
    ASSERT_NE(GetTempPathA(sizeof temp, temp), 0u);
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    directory_ = fs::path(temp) / ("qarn_host_dll_" + std::string(test->name()) + "_" +
                                   std::to_string(GetCurrentProcessId()));
    fs::remove_all(directory_);
    fs::create_directories(directory_);
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(directory_, ignored);
  }

  std::string WriteDocument(const std::string& text) {
    const fs::path path = directory_ / "doc.txt";
    std::ofstream(path, std::ios::binary) << text;
    return path.string();
  }

  fs::path Out() const { return directory_ / "out"; }

  // qarn-host.exe with the invoice going to the scratch directory's "out"; its output through
  // files, as from a pipe, so that it draws no bold.
  Outcome Run(const std::vector<std::string>& arguments) {
    std::string command =
        Quoted(frame_test::BesideTestProgram("qarn-host.exe")) + " --out " + Quoted(Out().string());
    for (const std::string& argument : arguments) command += " " + Quoted(argument);
    const fs::path outPath = directory_ / "stdout.txt";
    const fs::path errPath = directory_ / "stderr.txt";
    SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
    HANDLE out = CreateFileA(outPath.string().c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit,
                             CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    HANDLE err = CreateFileA(errPath.string().c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit,
                             CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    Outcome outcome;
    if (out == INVALID_HANDLE_VALUE || err == INVALID_HANDLE_VALUE) {
      ADD_FAILURE() << "cannot create the output files in " << directory_.string();
      return outcome;
    }
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = out;
    startup.hStdError = err;
    PROCESS_INFORMATION process = {};
    std::vector<char> line(command.begin(), command.end());
    line.push_back('\0');
    const BOOL started = CreateProcessA(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                        nullptr, &startup, &process);
    CloseHandle(out);
    CloseHandle(err);
    if (!started) {
      ADD_FAILURE() << "cannot start " << command << " (error " << GetLastError() << ")";
      return outcome;
    }
    if (WaitForSingleObject(process.hProcess, kRunTimeoutMs) != WAIT_OBJECT_0) {
      TerminateProcess(process.hProcess, 99);
      ADD_FAILURE() << command << " did not end within " << kRunTimeoutMs / 1000 << " s";
    }
    DWORD status = 0;
    GetExitCodeProcess(process.hProcess, &status);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    outcome.status = static_cast<int>(status);
    outcome.out = ReadFile(outPath);
    outcome.err = ReadFile(errPath);
    return outcome;
  }

  // Each scenario of `cases` on the small document with its [Host] block.
  void RunSettingCases(const std::vector<SettingCase>& cases) {
    for (const SettingCase& c : cases) {
      SCOPED_TRACE(c.name);
      fs::remove_all(Out());
      std::vector<std::string> arguments = c.options;
      arguments.push_back(WriteDocument(std::string(kDocument) + c.hostBlock));
      const Outcome run = Run(arguments);
      EXPECT_EQ(run.out.rfind("engine dll: ", 0), 0u) << run.out;
      ExpectSettingOutcome(c, run, fs::exists(Out() / kInvoice));
    }
  }

  fs::path directory_;
};

TEST_F(QarnHostDll, EachHostSettingDrivesTheBehaviourItNames) { RunSettingCases(SettingCases()); }

// The stub for 30204 takes its one argument word off the stack as the entry would, and answers
// 0 without writing the date: the file's dates stay empty.
TEST_F(QarnHostDll, MissingEntriesAndTheDialogsAnswers) {
  const std::string stub =
      "\n[Dokument]\nRejestr=FakturySpr\nSymbolKontrahenta=Import\nTypDok=1\n"
      "DataSprzed=\nDataWyst=\n";
  const char* notLoaded = "not loaded: qarn_zak_fakt_zbiorcza.dll did not load";
  RunSettingCases({
      {"Brak= answered Ignore by Odpowiedzi=: the entry's stub stands in",
       "[Host]\nBrak=30204\nOdpowiedzi=Ignore\n",
       {},
       0,
       {"\u2500 POWA\u017BNY B\u0141\u0104D WTYCZKI \u2500", "\u2502 brak wpisu  30204 ",
        "\u2502 Wywo\u0142ano z wtyczki  Qarn_tzak_fakt_zbiorcza . ",
        "[ Abort ]   [ Retry ]   [ Ignore ]", "\u2500 MessageBoxA 0x2012 \u2192 Ignore \u2500",
        stub, "dialog 1194"},
       {"\u2192 Abort"},
       "attach 0 \u00B7 action 23 \u2192 0 \u00B7 2 positions written \u00B7 3 messages shown"},
      {"--missing without an answer: Abort, the DLL does not load",
       "",
       {"--missing", "30204"},
       1,
       {"\u2502 brak wpisu  30204 ", "MessageBoxA 0x2012 \u2192 Abort",
        "(no invoice file was written)"},
       {"dialog 1194", "Zapisano"},
       notLoaded},
      {"--answer Retry,Ignore: the dialog once more, then the stub",
       "[Host]\nPytaj=1\n",
       {"--missing", "30204", "--answer", "Retry,Ignore"},
       0,
       {"MessageBoxA 0x2012 \u2192 Retry \u2500", "MessageBoxA 0x2012 \u2192 Ignore \u2500", stub},
       {"\u2192 Abort"},
       "attach 0 \u00B7 action 23 \u2192 0 \u00B7 2 positions written \u00B7 3 messages shown"},
      {"--answer replaces Odpowiedzi=",
       "[Host]\nBrak=30204\nOdpowiedzi=Ignore\n",
       {"--answer", "Abort"},
       1,
       {"MessageBoxA 0x2012 \u2192 Abort"},
       {"\u2192 Ignore"},
       notLoaded},
      {"--missing replaces Brak=",
       "[Host]\nBrak=52030\nPytaj=1\n",
       {"--missing", "30204", "--answer", "Ignore"},
       0,
       {"brak wpisu  30204", stub},
       {"brak wpisu  52030"},
       "attach 0"},
      // Stubs whose number the fallback rule picks for a different word count: the stub placed
      // removes what the entry removes, so the plug-in goes on where it would crash.
      {"52028 answered Ignore: no message is shown, the file is written in full",
       "[Host]\nBrak=52028\nOdpowiedzi=Ignore\n",
       {},
       0,
       {"\u2502 brak wpisu  52028 ", "MessageBoxA 0x2012 \u2192 Ignore", "[Poz02]"},
       {"Zapisano", "crashed"},
       "attach 0 \u00B7 action 23 \u2192 0 \u00B7 2 positions written \u00B7 2 messages shown"},
      {"52256 answered Ignore: the size handshake reads 0 and refuses the attach",
       "",
       {"--missing", "52256", "--answer", "Ignore"},
       1,
       {"\u2502 brak wpisu  52256 ", "Program wymaga nowszej wtyczki!"},
       {"crashed", "Zapisano"},
       "attach -1 (refused)"},
      {"an entry without a stub answered Ignore: the DLL does not load",
       "",
       {"--missing", "52030", "--answer", "Ignore"},
       1,
       {"\u2502 brak wpisu  52030 ", "MessageBoxA 0x2012 \u2192 Ignore"},
       {"Zapisano"},
       notLoaded},
  });
}

// Escaped texts and numbers that are not finite, through the real DLL: the same bytes in the
// file and the same screen as the core's, no control byte reaching the terminal.
TEST_F(QarnHostDll, EscapedTextsAndNonFiniteNumbersReachTheFileAsThePluginWritesThem) {
  for (const TextCase& c : TextCases()) {
    SCOPED_TRACE(c.name);
    fs::remove_all(Out());
    std::vector<std::string> arguments = c.options;
    arguments.push_back(WriteDocument(c.head + c.positions));
    const Outcome run = Run(arguments);
    EXPECT_EQ(run.out.rfind("engine dll: ", 0), 0u) << run.out;
    ExpectTextOutcome(c, run, ReadFile(Out() / kInvoice));
  }
}

TEST_F(QarnHostDll, MalformedDocumentOrOptionGivesOneLine) {
  ExpectMalformedInputsRefused(
      {[this](const std::string& text) { return WriteDocument(text); },
       [this](std::vector<std::string> arguments) { return Run(arguments); }, Out(),
       directory_.string() + "/none.txt"});
}

// --plugin runs another DLL in the plug-in's place; one that crashes ends the run with a line
// that names the step, the fault and where it happened, and exit 1.
TEST_F(QarnHostDll, AnotherPluginAndACrashInIt) {
  RunSettingCases({
      {"a plug-in that crashes in its attach",
       "",
       {"--plugin", "qarn_host_crashing_plugin.dll"},
       1,
       {"(here qarn_host_crashing_plugin.dll in its place)",
        ", in qarn_host_crashing_plugin.dll+0x"},
       {"Unhandled exception", "Zapisano", "dialog 1194"},
       "engine dll \u00B7 crashed in the attach (30001): 0xC0000005 (access violation: write to "
       "0x00000000) at 0x"},
      {"a DLL that is not there",
       "",
       {"--plugin", "nothing.dll"},
       1,
       {"(here nothing.dll in its place)", "(no invoice file was written)"},
       {},
       "engine dll \u00B7 not loaded: nothing.dll did not load (error 126)"},
      {"the plug-in's own DLL by name",
       "[Host]\nPytaj=1\n",
       {"--plugin", "qarn_zak_fakt_zbiorcza.dll"},
       0,
       {"Zapisano"},
       {},
       "attach 0 \u00B7 action 23 \u2192 0 \u00B7 2 positions written"},
  });
}

TEST_F(QarnHostDll, TheNativeEngineAskedOfTheDllProgramIsRefused) {
  const Outcome run = Run({"--engine", "native", WriteDocument(kDocument)});
  ExpectRefusal(run, fs::exists(Out()));
  EXPECT_EQ(run.err,
            "qarn-host: this program is engine dll; tools/qarn-host --engine native runs engine "
            "native\n");
}

}  // namespace
