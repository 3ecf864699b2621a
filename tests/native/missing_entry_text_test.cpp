/*
 * Tests the missing-entry message builder. The template and title constants are checked against
 * their expected Mazovia bytes. ComposeMissingEntryText must fill a caller's buffer with module,
 * entry and plug-in name in order and cut the text at the buffer end. MissingEntryModuleName
 * chooses between the caller's name, the platform path and the unknown name, and FormatEntryText
 * writes an ordinal in decimal or passes a name through. Expected texts are written once in UTF-8
 * with their markup bytes and converted through the simulator, so every comparison is byte for
 * byte. The platform source is a function-pointer stub driven by two globals, which each case
 * resets first.
 */
#include "frame/missing_entry_text.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "host/host_types.h"
#include "host/module_record.h"
#include "sim/host_model.h"

namespace {

// Goes through the simulator's converter so expected texts use the same single-byte encoding as
// the code under test, which keeps every length check a count of bytes.
std::string Mazovia(const std::string& utf8) { return sim::Utf8ToMazovia(utf8); }

// The message as the user reads it, markup written out, in UTF-8.
std::string ExpectedMessage(const std::string& module, const std::string& entry,
                            const std::string& plugin = "Qarn_tzak_fakt_zbiorcza") {
  // Each insert sits between a \x02 before it and a \x01 after it; passing "%s" for all three
  // rebuilds the template itself, and the default plug-in name must agree with kPluginName, which
  // Compose passes.
  return "W module \x02" + module + "\x01\nbrak wpisu \x02" + entry +
         "\x01\nWywołano z wtyczki \x02" + plugin +
         "\x01.\n\n"
         "Błąd ten można zignorować lecz dalsza praca\n"
         "programu w tych warunkach może być niebezpieczna.\n\n"
         "Konieczna jest aktualizacja programu!";
}

// Returns exactly the bytes the composer reports as written, no more.
std::string Compose(const std::string& module, const std::string& entry, size_t size) {
  // An exact-size block, so that a write past its end is caught.
  std::unique_ptr<char[]> buffer(new char[size]);
  const size_t length =
      ComposeMissingEntryText(buffer.get(), size, module.c_str(), entry.c_str(), kPluginName);
  // The returned length must equal the terminated text's length, so the composer terminates inside
  // the block and counts without the terminator.
  EXPECT_EQ(length, std::strlen(buffer.get()));
  return std::string(buffer.get(), length);
}

TEST(MissingEntryText, TemplateAndTitleAreTheSystemsTexts) {
  EXPECT_EQ(kMissingEntryTemplate, Mazovia(ExpectedMessage("%s", "%s", "%s")));
  // Lengths are bytes after conversion, and the fixed buffer sizes below depend on them.
  EXPECT_EQ(std::strlen(kMissingEntryTemplate), 188u);
  EXPECT_EQ(kMissingEntryTitle, Mazovia("POWAŻNY BŁĄD WTYCZKI"));
  EXPECT_EQ(std::strlen(kMissingEntryTitle), 20u);
  // The title and its terminator must fit the title buffer.
  EXPECT_LE(std::strlen(kMissingEntryTitle) + 1, kMissingEntryTitleSize);
}

// One input set for the composer; behaviour only labels a failure.
struct ComposeCase {
  const char* behaviour;
  std::string module;
  std::string entry;
};

// A module name already in Mazovia passes through unconverted, and empty inserts leave just the
// template text with its markup.
TEST(MissingEntryText, PutsModuleEntryAndPluginNameInOrder) {
  const ComposeCase cases[] = {
      {"a module path and an ordinal", "C:\\Program\\qarn_zak_fakt_zbiorcza.dll", "52028"},
      {"the unknown module", kUnknownModuleName, "38417"},
      {"an entry name", "C:\\x.dll", "_HostMessage@12"},
      {"a module path with Polish letters stays Mazovia", Mazovia("C:\\Księgowość\\q.dll"),
       "52158"},
      {"empty texts", "", ""},
  };
  for (const ComposeCase& c : cases) {
    EXPECT_EQ(Compose(c.module, c.entry, kMissingEntryTextSize),
              Mazovia(ExpectedMessage(c.module, c.entry)))
        << c.behaviour;
  }
}

// A module path one byte short of kModulePathSize plus a five-digit ordinal fills
// kMissingEntryTextSize with only the terminator left over.
TEST(MissingEntryText, LongestModulePathAndOrdinalFitExactly) {
  const std::string module(kModulePathSize - 1, 'm');
  const std::string text = Compose(module, "65535", kMissingEntryTextSize);
  EXPECT_EQ(text.size(), kMissingEntryTextSize - 1);
  EXPECT_EQ(text, Mazovia(ExpectedMessage(module, "65535")));
}

TEST(MissingEntryText, LongerTextIsCutAtTheBufferEnd) {
  const std::string module(kModulePathSize - 1, 'm');
  const std::string longName(100, 'n');
  const std::string full = Mazovia(ExpectedMessage(module, longName));
  // Each size keeps the first size−1 bytes of the full text: size 1 gives an empty string, size 9
  // the first 8 bytes, so the cut lands mid-template or mid-insert alike.
  for (size_t size : {kMissingEntryTextSize, size_t{1}, size_t{9}, size_t{200}}) {
    const std::string text = Compose(module, longName, size);
    EXPECT_EQ(text, full.substr(0, size - 1)) << "buffer of " << size;
  }
  // A zero-size buffer gets not even a terminator: the byte keeps 'x' and the count is 0.
  char untouched = 'x';
  EXPECT_EQ(ComposeMissingEntryText(&untouched, 0, "m", "e", kPluginName), 0u);
  EXPECT_EQ(untouched, 'x');
}

// What the platform gives as the plug-in's file name in the case at hand, written the way
// GetModuleFileNameA writes it: cut at the buffer's end without a terminator, else terminated.
std::string g_platformPath;
// Counts calls so a case can tell whether the platform was asked at all.
int g_sourceCalls = 0;
size_t PlatformPath(char* buffer, size_t size) {
  ++g_sourceCalls;
  // A 3-byte path into a 10-byte buffer copies 3 bytes and terminates at index 3; a path at least
  // as long as the buffer fills it and leaves no terminator.
  const size_t length = g_platformPath.size() < size ? g_platformPath.size() : size;
  std::memcpy(buffer, g_platformPath.data(), length);
  if (length < size) buffer[length] = '\0';
  return length;
}

// For the longer path the stub fills the whole buffer unterminated; the name must still come back
// terminated, one byte shorter, equal to the longest path.
TEST(MissingEntryText, ModuleNameIsThePluginsFileOrUnknownWhenThePlatformGivesNone) {
  const std::string longest(kModulePathSize - 1, 'p');
  const struct {
    const char* behaviour;
    const char* given;  // the caller's module name, or null
    std::string platformPath;
    std::string shown;
    int sourceCalls;
  } cases[] = {
      {"the platform's path", nullptr, "C:\\Qarn\\qarn_zak_fakt_zbiorcza.dll",
       "C:\\Qarn\\qarn_zak_fakt_zbiorcza.dll", 1},
      {"no path from the platform", nullptr, "", "<nieznany>", 1},
      {"the longest path fits", nullptr, longest, longest, 1},
      {"a longer path is cut and terminated", nullptr, longest + "xyz", longest, 1},
      {"a name the caller gives wins; the platform is not asked", "inny.dll", "C:\\x.dll",
       "inny.dll", 0},
  };
  for (const auto& c : cases) {
    g_platformPath = c.platformPath;
    g_sourceCalls = 0;
    char buffer[kModulePathSize];
    // Pre-filling with 'x' makes a missing terminator show as trailing x's in the name read back.
    std::memset(buffer, 'x', sizeof buffer);
    const char* name = MissingEntryModuleName(c.given, &PlatformPath, buffer, sizeof buffer);
    EXPECT_EQ(std::string(name), c.shown) << c.behaviour;
    EXPECT_EQ(g_sourceCalls, c.sourceCalls) << c.behaviour;
  }
}

TEST(MissingEntryText, UnknownModuleReadsNieznanyInTheMessage) {
  g_platformPath.clear();
  char buffer[kModulePathSize];
  const char* module = MissingEntryModuleName(nullptr, &PlatformPath, buffer, sizeof buffer);
  std::string text = Compose(module, "52028", kMissingEntryTextSize);
  EXPECT_EQ(text, Mazovia(ExpectedMessage("<nieznany>", "52028")));
  // The markup around "<nieznany>" becomes spaces, hence two spaces after "W module" and one after
  // the name.
  ReplaceMarkupBytes(text.data());
  EXPECT_EQ(text.substr(0, text.find('\n')), "W module  <nieznany> ");
}

// Values such as 0, 7 and 65535 are ordinals written in decimal; a pointer to a name copies the
// name instead.
TEST(MissingEntryText, EntryTextIsDecimalOrdinalOrTheNameUnchanged) {
  struct {
    uintptr_t entry;
    const char* text;
  } const ordinals[] = {{52028, "52028"}, {0, "0"}, {7, "7"}, {30204, "30204"}, {65535, "65535"}};
  for (const auto& c : ordinals) {
    char buffer[16];
    EXPECT_EQ(FormatEntryText(buffer, sizeof buffer, c.entry), std::strlen(c.text));
    EXPECT_STREQ(buffer, c.text);
  }
  const std::string name = "_HostFilePrintf";
  char buffer[32];
  FormatEntryText(buffer, sizeof buffer, reinterpret_cast<uintptr_t>(name.c_str()));
  EXPECT_EQ(std::string(buffer), name);

  char small[4];
  // A 4-byte buffer holds "520" and the terminator, and the return counts the 3 digits written.
  EXPECT_EQ(FormatEntryText(small, sizeof small, 52028), 3u);
  EXPECT_STREQ(small, "520");
}

// Markup bytes inside an insert are replaced as well as the template's own.
TEST(MissingEntryText, MarkupBytesBecomeSpacesInsertsIncluded) {
  std::string text = Compose(
      "a\x01"
      "b\x02"
      "c",
      "52028", kMissingEntryTextSize);
  ReplaceMarkupBytes(text.data());
  EXPECT_EQ(text.find('\x01'), std::string::npos);
  EXPECT_EQ(text.find('\x02'), std::string::npos);
  // The first line: "W module", two spaces, the module name and one space.
  EXPECT_EQ(text.substr(0, text.find('\n')), "W module  a b c ");
  // 19 bytes: ten of "brak wpisu", the template's space, the markup turned space, five digits,
  // another space and the newline.
  EXPECT_EQ(text.substr(text.find('\n') + 1, 19), "brak wpisu  52028 \n");
  // Replacement works in place, one byte for one, so the length is unchanged.
  EXPECT_EQ(text.size(), Compose("a\x01"
                                 "b\x02"
                                 "c",
                                 "52028", kMissingEntryTextSize)
                             .size());
}

}  // namespace
