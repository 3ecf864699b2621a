// qarn-host through its library entry, RunQarnHost: each host setting, from the document's
// [Host] block and from the command line, drives the behaviour it names; malformed documents
// and options stop with one line and no file; a long generated document runs with the host's
// blocks balanced and no call log. A couple of runs of the built program close the loop.
#include "tools/host/qarn_host.h"

#include <gtest/gtest.h>
#include <unistd.h>
#if defined(QARN_HOST_PROGRAM)
#include <sys/wait.h>
#endif

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "export/invoice_writer.h"
#include "sim/host_model.h"
#include "tests/common/qarn_host_scenarios.h"
#include "tools/host/invoice_file_view.h"

namespace {

namespace fs = std::filesystem;
using namespace qarn_host_scenarios;

// Fixture for the qarn-host tests. Each test gets its own scratch directory, and the shared
// simulated host is reset after each test, so no run sees the files, counters or call log of
// another.
class QarnHostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    // The directory name joins the test's name and the process id, so two tests, or two processes
    // running the same test, never share a path; remove_all first clears anything already at that
    // path.
    directory_ = fs::temp_directory_path() /
                 ("qarn_host_" + std::string(test->name()) + "_" + std::to_string(::getpid()));
    fs::remove_all(directory_);
    fs::create_directories(directory_);
  }
  void TearDown() override {
    std::error_code ignored;
    // The error_code overload keeps teardown from throwing when the directory cannot be removed.
    fs::remove_all(directory_, ignored);
    // RunQarnHost works on the process-wide sim::Host(), so its blocks, scripted tables and any
    // call log would otherwise carry into the next test.
    sim::Host().Reset();
  }

  // Writes the text unchanged (binary, so no line-end translation) and returns its path for use as
  // the document argument; the temporary stream is closed at the end of the statement, before
  // anything reads the file.
  std::string WriteDocument(const std::string& text, const std::string& name = "doc.txt") {
    const fs::path path = directory_ / name;
    std::ofstream(path, std::ios::binary) << text;
    return path.string();
  }

  // qarn-host with the invoice going to the scratch directory's "out".
  Outcome Run(std::vector<std::string> arguments) {
    // "--out" and the scratch "out" directory go ahead of the caller's options, so every run
    // writes its invoice where Invoice() looks; both streams are captured whole for the checks.
    arguments.insert(arguments.begin(), {"--out", Out().string()});
    std::ostringstream out;
    std::ostringstream err;
    Outcome outcome;
    outcome.status = qarn_host::RunQarnHost(arguments, out, err, false);
    outcome.out = out.str();
    outcome.err = err.str();
    return outcome;
  }

  fs::path Out() const { return directory_ / "out"; }
  // The invoice path the host writes under --out; InvoiceBytes reads it in binary so CR LF pairs
  // stay visible, and a missing file reads as an empty string.
  fs::path Invoice() const { return Out() / kInvoiceFileName; }
  std::string InvoiceBytes() const {
    std::ifstream in(Invoice(), std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
  }

  fs::path directory_;
};

// ---- host settings, from the document and from the command line ----------------------------

TEST_F(QarnHostTest, EachHostSettingDrivesTheBehaviourItNames) {
  // Each case starts with no "out" directory, so whether the invoice exists reflects this run
  // alone; the case's [Host] block is appended after the shared document, and its options come
  // before the document path.
  for (const SettingCase& c : SettingCases()) {
    SCOPED_TRACE(c.name);
    fs::remove_all(Out());
    std::vector<std::string> arguments = c.options;
    arguments.push_back(WriteDocument(std::string(kDocument) + c.hostBlock));
    const Outcome run = Run(arguments);
    ExpectSettingOutcome(c, run, fs::exists(Invoice()));
  }
}

TEST_F(QarnHostTest, FailedConversionBlockEndsTheFileAtThatLine) {
  // With "--fail-calloc 2" the run still ends with status 0, but the file must stop right after
  // the first position's header.
  const Outcome run = Run({"--fail-calloc", "2", WriteDocument(kDocument)});
  ASSERT_EQ(run.status, 0) << run.out;
  const std::string file = InvoiceBytes();
  EXPECT_FALSE(Has(file, "Nazwa=\x8Cruba")) << "the first position's name line is missing";
  EXPECT_TRUE(Has(file, "[ZawartoscDokumentu]\r\n[Poz01]\r\n"));
  // The distance from the last "[Poz01]" CRLF to the file's end equals that header's length only
  // when the header is the last thing written.
  EXPECT_EQ(file.size() - file.rfind("[Poz01]\r\n"), std::string("[Poz01]\r\n").size())
      << "nothing after the header of the position whose line failed";
  EXPECT_FALSE(Has(file, "Nazwa=\xA3o\xBFysko")) << "no later record was written";
}

TEST_F(QarnHostTest, SampleRunShowsTheExpectedFileInUtf8AndWritesItWithCrLf) {
  const Outcome run = Run({QARN_SAMPLES_DIR "/dokument_zbiorczy.txt"});
  ASSERT_EQ(run.status, 0) << run.err;
  std::ifstream in(QARN_SAMPLES_DIR "/dokument_zbiorczy.expected.txt", std::ios::binary);
  std::ostringstream expected;
  expected << in.rdbuf();
  std::string withCrLf;
  // The expected file is stored with bare line feeds; each becomes CR LF here, because the invoice
  // on disk carries CR LF for every line.
  for (char c : expected.str()) withCrLf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  EXPECT_EQ(InvoiceBytes(), withCrLf) << "Windows-1250 with CRLF, as the host's platform stores it";
  EXPECT_TRUE(Has(run.out, "\nNazwa=\u015Aruba M8x40 ocynkowana\n")) << "shown in UTF-8";
  EXPECT_TRUE(Has(run.out, "\nNazwa=Us\u0142uga monta\u017Cu - 100% sprawdzone\n"));
  // The shown copy is converted for the terminal, so it keeps plain line feeds and no CR at all.
  EXPECT_FALSE(Has(run.out, "\r"));
  EXPECT_TRUE(Has(run.out.substr(0, run.out.find('\n')), "The DLL itself was not run"));
  // The summary line: engine, attach result, action 23 and its result, positions written, messages
  // shown and host blocks still held.
  EXPECT_EQ(LastLine(run.out),
            "engine native \u00B7 attach 0 \u00B7 action 23 \u2192 0 \u00B7 10 positions written "
            "\u00B7 2 messages shown \u00B7 0 host blocks outstanding");
}

TEST_F(QarnHostTest, OutDirectoryIsCreatedAndNoFileIsShownWithNoFile) {
  const fs::path nested = directory_ / "a" / "b";
  std::ostringstream out;
  std::ostringstream err;
  // RunQarnHost is called directly because Run would put the scratch "out" first; the nested
  // directory a/b does not exist yet and must be created, and --no-file still writes the file
  // while keeping it off stdout.
  const int status = qarn_host::RunQarnHost(
      {"--no-file", "--out", nested.string(), WriteDocument(kDocument)}, out, err, false);
  EXPECT_EQ(status, 0) << err.str();
  EXPECT_TRUE(fs::exists(nested / kInvoiceFileName));
  EXPECT_FALSE(Has(out.str(), "[Poz01]")) << "--no-file";
  EXPECT_TRUE(Has(LastLine(out.str()), "2 positions written"));
}

// ---- texts and numbers the host's records may hold ------------------------------------------

TEST_F(QarnHostTest, EscapedTextsAndNonFiniteNumbersReachTheFileAsThePluginWritesThem) {
  // Same shape as the settings loop: a fresh "out" directory for each case, the case's head and
  // positions as the document, and the invoice bytes handed to the case's checker.
  for (const TextCase& c : TextCases()) {
    SCOPED_TRACE(c.name);
    fs::remove_all(Out());
    std::vector<std::string> arguments = c.options;
    arguments.push_back(WriteDocument(c.head + c.positions));
    const Outcome run = Run(arguments);
    ExpectTextOutcome(c, run, InvoiceBytes());
  }
}

// ---- the file view -------------------------------------------------------------------------

// The file view on files the plug-in would not write: every byte below 0x20 but the CRLF line
// ends is shown as ⟨hh⟩, so no control byte reaches the terminal, and only CRLF ends a line.
TEST_F(QarnHostTest, FileViewShowsEveryControlByteButTheCrLfLineEnds) {
  // positions is what ShowInvoiceFile returns: per these cases, only a "[Poz" that starts a
  // CRLF-ended line is counted. A bare CR or line feed keeps "[Poz02]" inside the previous line,
  // so it is not counted.
  struct Case {
    const char* name;
    std::string bytes;  // the file
    std::string shown;  // between the header line and the end line
    int positions;
  } cases[] = {
      {"CRLF lines", "[Poz01]\r\nNazwa=A\r\n", "[Poz01]\nNazwa=A\n", 1},
      {"a bare CR stays in its line", "[Poz01]\r\nNazwa=A\r[Poz02]\r\n",
       "[Poz01]\nNazwa=A\u27E80D\u27E9[Poz02]\n", 1},
      {"a bare line feed stays in its line", "Nazwa=A\n[Poz02]\r\n",
       "Nazwa=A\u27E80A\u27E9[Poz02]\n", 0},
      {"a line feed after a CRLF", "A\r\n\nB\r\n", "A\n\u27E80A\u27E9B\n", 0},
      {"CR CR LF: the first CR shown", "A\r\r\nB\r\n", "A\u27E80D\u27E9\nB\n", 0},
      {"tab, 0x1A, NUL, ESC and 0x7F",
       std::string("A\tB\x1A"
                   "C\0D\x1B[1mE\x7F\r\n",
                   15),
       "A\u27E809\u27E9B\u27E81A\u27E9C\u27E800\u27E9D\u27E81B\u27E9[1mE\u27E87F\u27E9\n", 0},
      {"Windows-1250 letters in UTF-8, other bytes from 0x80 as ⟨hh⟩", "Nazwa=\xA3\xB9ka\x81\r\n",
       "Nazwa=\u0141\u0105ka\u27E881\u27E9\n", 0},
      {"the last line without its CRLF, ending in a line feed", "A\r\nB\n", "A\nB\u27E80A\u27E9\n",
       0},
      {"the last line without its CRLF, ending in a CR", "A\r\nB\r", "A\nB\u27E80D\u27E9\n", 0},
      {"an empty file", "", "", 0},
  };
  // Every case overwrites the same file; the temporary stream closes before ShowInvoiceFile opens
  // it.
  const fs::path path = directory_ / kInvoiceFileName;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::ofstream(path, std::ios::binary) << c.bytes;
    std::ostringstream out;
    const int positions = qarn_host::ShowInvoiceFile(out, path.string(), true);
    const std::string shown = out.str();
    // The body runs from after the first line (the view's header) up to the end marker, so only
    // the file's own lines are compared.
    const size_t start = shown.find('\n') + 1;
    const size_t end = shown.rfind("\u2500\u2500 end of ");
    ASSERT_NE(end, std::string::npos) << shown;
    EXPECT_EQ(shown.substr(start, end - start), c.shown);
    // The whole output, header and end line included, must hold no raw control byte.
    EXPECT_EQ(RawControlBytes(shown), "");
    EXPECT_EQ(positions, c.positions);
    std::ostringstream hidden;
    // Passing false must show nothing yet return the same count, which is how --no-file still
    // reports its positions.
    EXPECT_EQ(qarn_host::ShowInvoiceFile(hidden, path.string(), false), c.positions);
    EXPECT_EQ(hidden.str(), "") << "--no-file shows nothing and counts the same";
  }
}

// ---- the trace ---------------------------------------------------------------------------

std::vector<std::string> Lines(const std::string& text) {
  // Splits on line feeds with getline: a last line without a line feed is kept, and a trailing
  // line feed adds no empty entry.
  std::vector<std::string> lines;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) lines.push_back(line);
  return lines;
}

TEST_F(QarnHostTest, TraceShowsEveryHostCallAsItHappens) {
  // "--sizes k9=brak" makes the host's lookup of the third table return null, which the attach
  // trace below shows; --no-file keeps the file view out of stdout, leaving only trace lines,
  // message boxes and the summary.
  const Outcome run = Run({"--trace", "--no-file", "--sizes", "k9=brak", WriteDocument(kDocument)});
  ASSERT_EQ(run.status, 0) << run.err;
  // Only hex of six or more digits is replaced with @, so the flags 0x1 and 0x5001 in the message
  // lines stay as written.
  const std::regex address("0x[0-9a-f]{6,}");  // addresses, not flags
  std::vector<std::string> trace;
  for (const std::string& line : Lines(run.out)) {
    // A trace line is optional spaces, a number, a name of letters, spaces or hyphens, then an
    // open parenthesis; box and summary lines fail the match and are skipped.
    if (std::regex_match(line, std::regex(" *[0-9]+ [A-Za-z -]+\\(.*"))) {
      trace.push_back(std::regex_replace(line, address, "@"));
    }
  }
  // At least ten traced calls are needed before the first six are sliced off as the attach
  // sequence.
  ASSERT_GE(trace.size(), 10u);
  // The attach: four table lookups, a profile read, then the install dialog.
  const std::vector<std::string> attach(trace.begin(), trace.begin() + 6);
  EXPECT_EQ(attach, (std::vector<std::string>{
                        "52256 HostTableByNumber(59) \u2192 @",
                        "52256 HostTableByNumber(112) \u2192 @",
                        "52256 HostTableByNumber(49) \u2192 null",
                        "52256 HostTableByNumber(112) \u2192 @",
                        "52224 HostProfile(1, \"Qarn_tzak_fakt_zbiorcza\", \"Pytaj\", \"%d\", @) "
                        "\u2192 1",
                        "52023 HostShowDialog(1194, @ [=0], 0, \"Zainstalowano "
                        "wtyczk\u0119:\\nQarn_tzak_fakt_zbiorcza\") \u2192 0",
                    }));
  // Exact match against a whole traced line, after address replacement.
  auto has = [&](const std::string& line) {
    for (const std::string& traced : trace) {
      if (traced == line) return true;
    }
    return false;
  };
  EXPECT_TRUE(
      has("52534 HostFileOpen(\"qarn_zak_fakt_zbiorcza.txt\", \"wt\", 64, 0, -1) \u2192 @"));
  EXPECT_TRUE(has("30204 HostTodayText(@) \u2192 0 \"2026-01-02\""));
  EXPECT_TRUE(
      has("52541 HostFilePrintf(@, \"[Poz%02d]\\n\", \u2026) \u2192 8 \u00B7 \"[Poz02]\\n\""));
  EXPECT_TRUE(has("52158 HostConvertText(@, \"Nazwa=\u0141o\u017Cysko\\n\", 1, 3) \u2192 14"));
  EXPECT_TRUE(has(
      "52541 HostFilePrintf(@, \"%s\", \u2026) \u2192 14 \u00B7 \"Nazwa=\u0141o\u017Cysko\\n\""));
  EXPECT_TRUE(has("52451 HostVatText(0, 0, @ [=1], 83 'S') \u2192 @ \"23%\""));
  EXPECT_TRUE(has("21285 HostCalloc(1, 205825) \u2192 @"));
  EXPECT_TRUE(has("21287 HostFree(@)"));
  EXPECT_TRUE(
      has("52028 HostMessage(\"Uwaga\", \"\u27E801\u27E9cB\u0142\u0105d nr 2 operacji "
          "dyskowej w _ZewMagazynWprowadz!\\nOperacja niekompletna!\u27E801\u27E9\", 0x1) "
          "\u2192 0"));
  EXPECT_TRUE(
      has("52028 HostMessage(\"Uwaga\", \"Zapisano faktur\u0119 do pliku "
          "qarn_zak_fakt_zbiorcza.txt\", 0x5001) \u2192 0"));
  // Streamed: the message's box follows its trace line at once.
  const size_t traced = run.out.find("52028 HostMessage(\"Uwaga\", \"Zapisano");
  ASSERT_NE(traced, std::string::npos);
  // The bytes right after the trace line's own line feed must be the top of the message box.
  EXPECT_EQ(run.out.compare(run.out.find('\n', traced) + 1,
                            std::string("\u250C\u2500 Uwaga").size(), "\u250C\u2500 Uwaga"),
            0);
  // Every call of a position: one read, eleven lines, ten of them through fprintfWin.
  EXPECT_EQ(std::count_if(trace.begin(), trace.end(),
                          [](const std::string& l) { return l.rfind("52286 ", 0) == 0; }),
            3);
  // The document has two positions, and each yields ten conversion calls, so 20 in all.
  EXPECT_EQ(std::count_if(trace.begin(), trace.end(),
                          [](const std::string& l) { return l.rfind("52158 ", 0) == 0; }),
            20);
}

// ---- engines -------------------------------------------------------------------------------

TEST_F(QarnHostTest, SettingsOfTheDllsOwnLoadingStopTheNativeEngine) {
  // An error starting with ':' comes from the document's [Host] block and must be prefixed by the
  // document's own path; the others begin with the program name.
  struct Case {
    const char* name;
    const char* hostBlock;
    std::vector<std::string> options;
    std::string error;  // "" for the document's path
  } cases[] = {
      {"--missing",
       "",
       {"--missing", "52028"},
       "qarn-host: --missing needs engine dll: the native engine loads no DLL"},
      {"--answer",
       "",
       {"--answer", "Ignore"},
       "qarn-host: --answer needs engine dll: the native engine loads no DLL"},
      {"--plugin",
       "",
       {"--plugin", "other.dll"},
       "qarn-host: --plugin needs engine dll: the native engine loads no DLL"},
      {"Brak=", "[Host]\nBrak=52028 52256\n", {}, ":32: Brak= needs engine dll"},
      {"Odpowiedzi=", "[Host]\nOdpowiedzi=Retry,Ignore\n", {}, ":32: Odpowiedzi= needs engine dll"},
      {"--engine dll given to the native program",
       "",
       {"--engine", "dll"},
       "qarn-host: this program is engine native; tools/qarn-host --engine dll runs engine dll"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> arguments = c.options;
    const std::string document = WriteDocument(std::string(kDocument) + c.hostBlock);
    arguments.push_back(document);
    const Outcome run = Run(arguments);
    // A refusal happens before any output: status 2, empty stdout, exactly one line on stderr and
    // no "out" directory.
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(Count(run.err, "\n"), 1) << run.err;
    EXPECT_TRUE(Has(run.err, c.error)) << run.err;
    if (c.error[0] == ':') {
      EXPECT_EQ(run.err.rfind(document + ":", 0), 0u) << run.err;
    }
    EXPECT_FALSE(fs::exists(Out()));
  }
}

// ---- malformed documents and options -------------------------------------------------------

TEST_F(QarnHostTest, MalformedDocumentOrOptionGivesOneLine) {
  // The shared helper gets a document writer, a runner, the out directory to check, and a path in
  // the scratch directory that is never created.
  ExpectMalformedInputsRefused(
      {[this](const std::string& text) { return WriteDocument(text); },
       [this](std::vector<std::string> arguments) { return Run(arguments); }, Out(),
       directory_.string() + "/none.txt"});
}

// ---- long documents ------------------------------------------------------------------------

TEST_F(QarnHostTest, RepeatCyclesTheRecordsToExactlyThatManyPositions) {
  // 25 positions from a two-record document: the records are reused in turn until exactly that
  // many positions are written.
  const Outcome run = Run({"--repeat", "25", WriteDocument(kDocument)});
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string file = InvoiceBytes();
  EXPECT_EQ(Count(file, "[Poz"), 25);
  EXPECT_TRUE(Has(file, "[Poz25]\r\nNazwa=\x8Cruba\r\n")) << "positions alternate: 25 is odd";
  // No "[Poz26]" shows that cycling stops at the requested count.
  EXPECT_EQ(file.find("[Poz26]"), std::string::npos);
  EXPECT_TRUE(Has(LastLine(run.out), "25 positions written"));

  // Under --repeat, a document whose only record is a [Pozycja] with an empty Nazwa is refused
  // with status 2.
  const Outcome none = Run({"--repeat", "3", WriteDocument("Data=x\n[Pozycja]\nNazwa=\n")});
  EXPECT_EQ(none.status, 2);
  EXPECT_TRUE(Has(none.err, "--repeat needs a document with a position")) << none.err;
}

// Under the sanitizers every 205825-byte block of fprintfWin costs a fresh mapping, so this run
// stays at 2,000 positions (20,000 such blocks); that is enough to show that nothing of the
// host's grows per call: no call log, every block returned. The README gives the memory of
// 100,000 positions, measured with the optimised program.
TEST_F(QarnHostTest, LongGeneratedRunKeepsNoCallLogAndBalancesTheHostsBlocks) {
  // Fewer under Wine: every line zero-fills the host's 205,825-byte block, and the i686 run may
  // be inside the emulated machine.
#if defined(_WIN32)
  const int positions = 300;
#else
  const int positions = 2000;
#endif
  // The same text is both the option's value and what the summary must report.
  const std::string count = std::to_string(positions);
  // --no-file keeps the long file off stdout; it is still written and counted below.
  const Outcome run = Run({"--no-file", "--repeat", count, WriteDocument(kDocument)});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(Has(LastLine(run.out), count + " positions written")) << LastLine(run.out);
  EXPECT_TRUE(Has(LastLine(run.out), "0 host blocks outstanding"));
  // These checks read the shared host before TearDown resets it. Zero outstanding blocks means
  // every allocation was freed, and the empty log with recording off means no per-call record grew
  // with the run.
  EXPECT_EQ(sim::Host().OutstandingBlocks(), 0);
  EXPECT_FALSE(sim::Host().RecordingCalls());
  EXPECT_TRUE(sim::Host().Calls().empty()) << "the run kept a call log";
  EXPECT_EQ(Count(InvoiceBytes(), "[Poz"), positions);
}

// ---- the built program ---------------------------------------------------------------------

// Natively only: on Win32 these tests run inside the core's test program under Wine.
#if defined(QARN_HOST_PROGRAM)
TEST_F(QarnHostTest, BuiltProgramRunsTheSampleAndRefusesAMalformedOption) {
  // The built program's stdout and stderr are sent to files in the scratch directory and read back
  // whole.
  const fs::path out = directory_ / "stdout.txt";
  const fs::path err = directory_ / "stderr.txt";
  auto run = [&](const std::string& arguments) {
    const std::string command = std::string(QARN_HOST_PROGRAM) + " --out " + Out().string() + " " +
                                arguments + " >" + out.string() + " 2>" + err.string();
    const int status = std::system(command.c_str());
    // The exit code when the shell exited normally, otherwise -1, so a crash never matches 0 or 2.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  };
  auto read = [](const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  };
  EXPECT_EQ(run(QARN_SAMPLES_DIR "/dokument_zbiorczy.txt"), 0) << read(err);
  EXPECT_EQ(read(err), "");
  EXPECT_EQ(read(out).rfind("engine native: ", 0), 0u);
  EXPECT_FALSE(Has(read(out), "\x1b[")) << "no bold escapes into a file";
  EXPECT_EQ(Count(InvoiceBytes(), "[Poz"), 10);

  // The sample's invoice is removed so that the check that no file exists belongs to the refused
  // run alone.
  fs::remove_all(Out());
  // A non-numeric value after --fail-read is refused before any work: status 2, nothing on stdout,
  // one exact line on stderr, no invoice.
  EXPECT_EQ(run("--fail-read x " QARN_SAMPLES_DIR "/dokument_zbiorczy.txt"), 2);
  EXPECT_EQ(read(out), "");
  EXPECT_EQ(read(err),
            "qarn-host: expected a whole number from 0 to 2147483647 after --fail-read, found "
            "\"x\"\n");
  EXPECT_FALSE(fs::exists(Invoice()));
}

#endif

}  // namespace
