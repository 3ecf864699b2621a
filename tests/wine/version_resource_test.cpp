// The DLL's version resource, read back with the platform's version services as the file's
// properties show it: the fixed part carries the project's version as a DLL for 32-bit Windows,
// every text is there in both languages the translation list names, and the product version
// names the commit the DLL was built from.
#include <gtest/gtest.h>
#include <windows.h>
#include <winver.h>

#include <regex>
#include <string>
#include <vector>

#include "build_commit.h"  // QARN_PRODUCT_VERSION, as the build wrote it for this DLL
#include "tests/wine/frame_test_support.h"

namespace {

class VersionResource : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string path = frame_test::PluginPath();
    DWORD handle = 0;
    const DWORD size = GetFileVersionInfoSizeA(path.c_str(), &handle);
    ASSERT_NE(size, 0u) << "no version resource in " << path << " (error " << GetLastError() << ")";
    data_.resize(size);
    ASSERT_TRUE(GetFileVersionInfoA(path.c_str(), 0, size, data_.data()));
  }

  // VerQueryValueA of `block`; null when the resource lacks it.
  const void* Query(const std::string& block, UINT* length) {
    void* value = nullptr;
    *length = 0;
    if (!VerQueryValueA(data_.data(), block.c_str(), &value, length)) return nullptr;
    return value;
  }

  std::vector<char> data_;
};

TEST_F(VersionResource, FixedPartCarriesTheProjectVersionOfADll) {
  UINT length = 0;
  const auto* fixed = static_cast<const VS_FIXEDFILEINFO*>(Query("\\", &length));
  ASSERT_NE(fixed, nullptr);
  ASSERT_GE(length, sizeof(VS_FIXEDFILEINFO));
  EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
  const DWORD high = (QARN_VERSION_MAJOR << 16) | QARN_VERSION_MINOR;
  const DWORD low = QARN_VERSION_PATCH << 16;
  EXPECT_EQ(fixed->dwFileVersionMS, high);
  EXPECT_EQ(fixed->dwFileVersionLS, low);
  EXPECT_EQ(fixed->dwProductVersionMS, high);
  EXPECT_EQ(fixed->dwProductVersionLS, low);
  EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_DLL));
  EXPECT_EQ(fixed->dwFileOS, static_cast<DWORD>(VOS_NT_WINDOWS32));
  EXPECT_EQ(fixed->dwFileFlags & fixed->dwFileFlagsMask, 0u) << "no debug or pre-release flag";
}

TEST_F(VersionResource, TranslationsArePolishAndEnglish) {
  struct Translation {
    WORD language;
    WORD codePage;
  };
  UINT length = 0;
  const auto* list = static_cast<const Translation*>(Query("\\VarFileInfo\\Translation", &length));
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(length, 2 * sizeof(Translation));
  EXPECT_EQ(list[0].language, 0x0415);  // Polish
  EXPECT_EQ(list[0].codePage, 1250);
  EXPECT_EQ(list[1].language, 0x0409);  // English (United States)
  EXPECT_EQ(list[1].codePage, 1252);
}

TEST_F(VersionResource, EveryTextInBothLanguages) {
  const std::string version = QARN_VERSION_TEXT;
  struct Case {
    const char* block;  // language and code page, as the translation list gives them
    const char* key;
    std::string value;
  } cases[] = {
      {"041504E2", "FileDescription", "Eksport faktury zbiorczej"},
      {"040904E4", "FileDescription", "Collective invoice export"},
      {"041504E2", "ProductName", "Qarn_tzak_fakt_zbiorcza"},
      {"040904E4", "ProductName", "Qarn_tzak_fakt_zbiorcza"},
      {"041504E2", "OriginalFilename", "qarn_zak_fakt_zbiorcza.dll"},
      {"040904E4", "OriginalFilename", "qarn_zak_fakt_zbiorcza.dll"},
      {"041504E2", "InternalName", "qarn_zak_fakt_zbiorcza"},
      {"040904E4", "InternalName", "qarn_zak_fakt_zbiorcza"},
      {"041504E2", "FileVersion", version},
      {"040904E4", "FileVersion", version},
      {"041504E2", "ProductVersion", QARN_PRODUCT_VERSION},
      {"040904E4", "ProductVersion", QARN_PRODUCT_VERSION},
  };
  for (const Case& c : cases) {
    const std::string block = std::string("\\StringFileInfo\\") + c.block + "\\" + c.key;
    SCOPED_TRACE(block);
    UINT length = 0;
    const char* value = static_cast<const char*>(Query(block, &length));
    ASSERT_NE(value, nullptr);
    // The length counts the terminator.
    EXPECT_EQ(std::string(value, length > 0 ? length - 1 : 0), c.value);
  }
}

// "1.0.0+abcdef0": the project's version, "+", the commit's short hash in lower case, ".dirty"
// after it when the tree held changes not committed; "+unknown" outside a git work tree. A
// program that reads the version (the file's properties, a support tool) splits it at "+".
TEST_F(VersionResource, ProductVersionIsTheProjectVersionAndTheCommit) {
  const std::regex form(R"(([0-9]+)\.([0-9]+)\.([0-9]+)\+([0-9a-f]{7,40}(\.dirty)?|unknown))");
  for (const char* block : {"041504E2", "040904E4"}) {
    SCOPED_TRACE(block);
    UINT length = 0;
    const char* value = static_cast<const char*>(
        Query(std::string("\\StringFileInfo\\") + block + "\\ProductVersion", &length));
    ASSERT_NE(value, nullptr);
    const std::string text(value, length > 0 ? length - 1 : 0);
    std::smatch parts;
    ASSERT_TRUE(std::regex_match(text, parts, form)) << text;
    EXPECT_EQ(std::stoul(parts[1]), QARN_VERSION_MAJOR);
    EXPECT_EQ(std::stoul(parts[2]), QARN_VERSION_MINOR);
    EXPECT_EQ(std::stoul(parts[3]), QARN_VERSION_PATCH);
  }
}

TEST_F(VersionResource, AbsentTextIsNotFound) {
  UINT length = 0;
  EXPECT_EQ(Query("\\StringFileInfo\\041504E2\\NoSuchKey", &length), nullptr);
  EXPECT_EQ(Query("\\StringFileInfo\\041904E3\\FileDescription", &length), nullptr)
      << "no Russian block";
}

}  // namespace
