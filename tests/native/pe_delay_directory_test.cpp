/*
 * Tests pe_delay's SetDelayImportDirectory and ImageChecksum on a hand-built PE32 image. Image
 * lays out a DOS header, PE signature, file and optional headers, two section headers, a COFF
 * symbol table and its string table in a 0x401-byte buffer. Its Put and Get helpers let a case
 * spoil one field before the call. A successful run must write the delay-import entry's RVA and
 * size from two symbols' addresses and renew a nonzero checksum. A refused run must leave every
 * byte unchanged and give its reason in the error string.
 */
#include "tools/pe-delay-directory/pe_delay_directory.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace pe_delay;

// A small PE32 image with two sections and a COFF symbol table, as GNU ld leaves one: a file
// symbol with an auxiliary record, short names held in the record, a long name in the string
// table, a symbol of another section and an undefined one.
class Image {
 public:
  // Offset of the PE signature, stored at kDosNewHeaderOffset in the DOS header.
  static constexpr size_t kPe = 0x40;
  // The optional header follows the signature and the file header.
  static constexpr size_t kOptional = kPe + kFileHeaderOffset + kFileHeaderSize;
  // Sized for 16 data directories, which the constructor also declares.
  static constexpr size_t kOptionalSize = kDataDirectories + 16 * kDataDirectorySize;
  // Section headers follow the optional header directly.
  static constexpr size_t kSections = kOptional + kOptionalSize;
  static constexpr size_t kSymbols = 0x200;
  // Symbol values in section 2 are offsets from this RVA.
  static constexpr uint32_t kRdata = 0x2000;  // RVA of section 2
  static constexpr uint32_t kRdataSize = 0x100;

  // Bytes the constructor never writes read 0xCC, so a field read without being set is not a quiet
  // zero; the odd length also gives the checksum a lone last byte.
  Image() : bytes(0x401, 0xCC) {
    Put16(0, kDosMagic);
    Put32(kDosNewHeaderOffset, kPe);
    Put32(kPe, kPeSignature);
    const size_t file = kPe + kFileHeaderOffset;
    Put16(file, 0x14C);  // i386
    Put16(file + kNumberOfSections, 2);
    Put32(file + kPointerToSymbolTable, kSymbols);
    Put16(file + kSizeOfOptionalHeader, kOptionalSize);
    // Zeroing the optional header leaves every data directory empty, RVA and size 0.
    std::memset(&bytes[kOptional], 0, kOptionalSize);
    Put16(kOptional, kPe32Magic);
    Put32(kOptional + kCheckSum, 0x12345);  // the linker wrote one
    // Sixteen directories, so the delay-import entry is present.
    Put32(kOptional + kNumberOfRvaAndSizes, 16);
    Section(0, ".text", 0x1000, 0x200);
    Section(1, ".rdata", kRdata, kRdataSize);

    // The file symbol owns one auxiliary record, so record 1 is not a symbol and only the aux
    // count tells a reader to skip it; 0xFFFE is COFF's debug section number.
    Symbol(".file", 0xFFFE, 0, 1);
    // An auxiliary record that would read as "_table" in section 2 if it were taken as a symbol.
    Symbol("_table", 2, 0x80, 0);
    // Record 2, the real _table at 0x2000 + 0x10.
    Symbol("_table", 2, 0x10, 0);
    Symbol(nullptr, 2, 0x50, 0);  // the long name, in the string table
    Symbol("_other", 1, 0x20, 0);
    // Section 0 marks an undefined symbol in COFF.
    Symbol("_undef", 0, 0, 0);
    // Value 0x104, four bytes past the end of the 0x100-byte section.
    Symbol("_past", 2, kRdataSize + 4, 0);
    // Value 0x08, before _table's 0x10.
    Symbol("_early", 2, 0x08, 0);
    const char longName[] = "_g_delayImportDescriptorsEnd";
    // COFF's long-name form: zero in the first four name bytes, then an offset into the string
    // table.
    Put32(Record(3) + kSymbolShortName, 0);
    Put32(Record(3) + kSymbolShortName + 4, 4);  // after the table's size word
    // The string table starts right after the last record; eight records have been written here.
    const size_t strings = kSymbols + kSymbolSize * symbols_;
    // The size word counts itself plus the name and its NUL: 4 + 29.
    Put32(strings, 4 + sizeof longName);
    std::memcpy(&bytes[strings + 4], longName, sizeof longName);
    // Written last, once every Symbol call has advanced symbols_.
    Put32(file + kNumberOfSymbols, static_cast<uint32_t>(symbols_));
  }

  // Little-endian, as PE fields are stored.
  void Put16(size_t at, uint32_t v) {
    bytes[at] = static_cast<uint8_t>(v);
    bytes[at + 1] = static_cast<uint8_t>(v >> 8);
  }
  void Put32(size_t at, uint32_t v) {
    Put16(at, v & 0xFFFF);
    Put16(at + 2, v >> 16);
  }
  uint32_t Get32(size_t at) const {
    // The top byte is cast first so its shift into bit 31 happens in uint32_t, not int.
    return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 |
           static_cast<uint32_t>(bytes[at + 3]) << 24;
  }
  size_t Record(size_t index) const { return kSymbols + kSymbolSize * index; }
  // Each data directory holds its RVA, then its size four bytes later.
  uint32_t DirectoryRva() const {
    return Get32(kOptional + kDataDirectories + kDataDirectorySize * kDelayImportDirectory);
  }
  uint32_t DirectorySize() const {
    return Get32(kOptional + kDataDirectories + kDataDirectorySize * kDelayImportDirectory + 4);
  }
  uint32_t Checksum() const { return Get32(kOptional + kCheckSum); }

  std::vector<uint8_t> bytes;

 private:
  // Only name, virtual size and virtual address are set; the rest of the header stays zero.
  void Section(size_t index, const char* name, uint32_t rva, uint32_t size) {
    const size_t at = kSections + index * kSectionHeaderSize;
    std::memset(&bytes[at], 0, kSectionHeaderSize);
    std::memcpy(&bytes[at], name, std::strlen(name));
    Put32(at + kSectionVirtualSize, size);
    Put32(at + kSectionVirtualAddress, rva);
  }
  // A name up to eight bytes is zero-padded in place; null leaves the field zero for the long-name
  // form.
  void Symbol(const char* name, uint16_t section, uint32_t value, uint8_t aux) {
    const size_t at = Record(symbols_++);
    std::memset(&bytes[at], 0, kSymbolSize);
    if (name != nullptr) std::memcpy(&bytes[at], name, std::strlen(name));
    Put32(at + kSymbolValue, value);
    Put16(at + kSymbolSection, section);
    bytes[at + kSymbolAuxCount] = aux;
  }
  size_t symbols_ = 0;
};

// A checksumAt of 8 lies past these short files, so no bytes are skipped; the all-ones case sums
// 0xFFFF + 0xFFFF = 0x1FFFE, folds to 0xFFFF, then adds the length 4.
TEST(PeDelayDirectory, ChecksumIsTheFoldedWordSumPlusTheLength) {
  const struct {
    const char* behaviour;
    std::vector<uint8_t> bytes;
    size_t checksumAt;
    uint32_t checksum;
  } cases[] = {
      {"empty file", {}, 0, 0},
      {"one word, little-endian", {0x34, 0x12}, 8, 0x1234 + 2},
      {"an odd last byte counts alone", {0x34, 0x12, 0x05}, 8, 0x1239 + 3},
      {"a carry folds back into the low word", {0xFF, 0xFF, 0x02, 0x00}, 8, 0x0002 + 4},
      {"the checksum's own bytes count as zero", {0xAA, 0xAA, 0xAA, 0xAA, 0x01, 0x00}, 0, 1 + 6},
      {"all ones", {0xFF, 0xFF, 0xFF, 0xFF}, 8, 0xFFFF + 4},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ImageChecksum(c.bytes, c.checksumAt), c.checksum) << c.behaviour;
  }
}

TEST(PeDelayDirectory, SetsTheSpanBetweenTheTwoSymbolsAndRenewsTheChecksum) {
  Image image;
  DirectorySet done;
  std::string error;
  ASSERT_TRUE(
      SetDelayImportDirectory(image.bytes, "_table", "_g_delayImportDescriptorsEnd", done, error))
      << error;
  // The symbol record, not the auxiliary record that spells the same name.
  EXPECT_EQ(image.DirectoryRva(), Image::kRdata + 0x10);
  EXPECT_EQ(image.DirectorySize(), 0x40u);
  EXPECT_EQ(done.rva, Image::kRdata + 0x10);
  EXPECT_EQ(done.size, 0x40u);
  // The new checksum is ImageChecksum over the written image with its own field skipped.
  EXPECT_NE(image.Checksum(), 0x12345u);
  EXPECT_EQ(image.Checksum(), ImageChecksum(image.bytes, Image::kOptional + kCheckSum));
  EXPECT_EQ(done.checksum, image.Checksum());

  // Run again on its own output: the same image.
  const std::vector<uint8_t> once = image.bytes;
  ASSERT_TRUE(
      SetDelayImportDirectory(image.bytes, "_table", "_g_delayImportDescriptorsEnd", done, error));
  // The directory values come out the same and the checksum ignores its own bytes, so a second run
  // writes identical bytes.
  EXPECT_EQ(image.bytes, once);
}

// A zero checksum stays zero while the directory is still written.
TEST(PeDelayDirectory, AnImageWithoutChecksumKeepsNone) {
  Image image;
  image.Put32(Image::kOptional + kCheckSum, 0);
  DirectorySet done;
  std::string error;
  ASSERT_TRUE(
      SetDelayImportDirectory(image.bytes, "_table", "_g_delayImportDescriptorsEnd", done, error));
  EXPECT_EQ(image.Checksum(), 0u);
  EXPECT_EQ(done.checksum, 0u);
  EXPECT_EQ(image.DirectorySize(), 0x40u);
}

// Whatever is wrong, the file is left exactly as it was and the error says why.
TEST(PeDelayDirectory, RefusesAndLeavesTheImageAlone) {
  // An undefined symbol is reported as missing; symbols in different sections, an end before or
  // equal to the start, or an end beyond its section are all refused as not one table; a header
  // offset past the file reads as no PE signature.
  const struct {
    const char* behaviour;
    std::function<void(Image&)> spoil;
    const char* first;
    const char* end;
    const char* error;
  } cases[] = {
      {"no such first symbol", [](Image&) {}, "_absent", "_g_delayImportDescriptorsEnd",
       "no symbol _absent"},
      {"no such end symbol", [](Image&) {}, "_table", "_absent", "no symbol _absent"},
      {"an undefined symbol is no address", [](Image&) {}, "_undef", "_table", "no symbol _undef"},
      {"the two symbols in different sections", [](Image&) {}, "_other",
       "_g_delayImportDescriptorsEnd", "not a table within one section"},
      {"an end before the start", [](Image&) {}, "_table", "_early",
       "not a table within one section"},
      {"an empty span", [](Image&) {}, "_table", "_table", "not a table within one section"},
      {"an end past its section", [](Image&) {}, "_table", "_past",
       "not a table within one section"},
      {"no MZ header", [](Image& i) { i.Put16(0, 0x4550); }, "_table", "_early", "no MZ header"},
      {"no PE signature", [](Image& i) { i.Put32(Image::kPe, 0); }, "_table", "_early",
       "no PE signature"},
      {"a header offset past the file", [](Image& i) { i.Put32(kDosNewHeaderOffset, 0xFFFFFFF0); },
       "_table", "_early", "no PE signature"},
      {"a PE32+ image", [](Image& i) { i.Put16(Image::kOptional, 0x20B); }, "_table", "_early",
       "not a PE32 image"},
      {"too few data directories",
       [](Image& i) { i.Put32(Image::kOptional + kNumberOfRvaAndSizes, 13); }, "_table", "_early",
       "no delay-import directory"},
      {"a stripped image",
       [](Image& i) { i.Put32(Image::kPe + kFileHeaderOffset + kPointerToSymbolTable, 0); },
       "_table", "_early", "no symbol table"},
      {"a symbol table past the file",
       [](Image& i) { i.Put32(Image::kPe + kFileHeaderOffset + kNumberOfSymbols, 0x1000); },
       "_table", "_early", "no symbol table"},
  };
  for (const auto& c : cases) {
    Image image;
    c.spoil(image);
    // The snapshot is taken after spoiling, so equality shows the refused call wrote nothing.
    const std::vector<uint8_t> before = image.bytes;
    DirectorySet done;
    std::string error;
    EXPECT_FALSE(SetDelayImportDirectory(image.bytes, c.first, c.end, done, error)) << c.behaviour;
    EXPECT_NE(error.find(c.error), std::string::npos) << c.behaviour << ": " << error;
    EXPECT_EQ(image.bytes, before) << c.behaviour;
  }
}

}  // namespace
