/*
 * Reads the PE32 headers of an in-memory image, finds two COFF symbols by name and writes the RVA
 * span between them into data directory 13. If the header checksum was nonzero, it then recomputes
 * it. ReadHeaders locates the optional header, the section headers and the symbol table, and
 * checks that each lies inside the image. FindSymbol scans the symbol records through SymbolName
 * and turns a section-relative value into an RVA. SetDelayImportDirectory runs these and writes
 * only after every check has passed. All reads share one Bytes wrapper, whose failure flag stays
 * set so that a group of reads can be checked once.
 */
#include "tools/pe-delay-directory/pe_delay_directory.h"

#include <cstring>

namespace pe_delay {

namespace {

// Bounds-checked little-endian reads and writes; a read past the end sets `ok` to false.
class Bytes {
 public:
  explicit Bytes(std::vector<uint8_t>& image) : image_(image) {}

  // The subtraction form keeps offset + count from wrapping: with a 20-byte image, offset 10 and
  // count SIZE_MAX pass the first test but fail the second.
  bool Has(size_t offset, size_t count) const {
    return offset <= image_.size() && count <= image_.size() - offset;
  }
  uint32_t Read(size_t offset, size_t width) {
    if (!Has(offset, width)) {
      ok_ = false;
      return 0;
    }
    uint32_t value = 0;
    // Builds the value from the highest byte down, so bytes 4D 5A at offset 0 read with width 2
    // give 0x5A4D.
    for (size_t i = width; i > 0; --i) value = value << 8 | image_[offset + i - 1];
    return value;
  }
  uint16_t U16(size_t offset) { return static_cast<uint16_t>(Read(offset, 2)); }
  uint32_t U32(size_t offset) { return Read(offset, 4); }
  // No bounds check here. The only writes are inside the optional header, at or before the end of
  // directory entry 13, and ReadHeaders has already bounded that span inside the file.
  void Put32(size_t offset, uint32_t value) {
    for (size_t i = 0; i < 4; ++i) image_[offset + i] = static_cast<uint8_t>(value >> (8 * i));
  }
  bool Ok() const { return ok_; }

 private:
  std::vector<uint8_t>& image_;
  // Once a read fails this stays false, so several reads can be made and then tested together.
  bool ok_ = true;
};

struct Headers {
  size_t optional = 0;  // file offset of the optional header
  size_t sections = 0;  // file offset of the first section header
  uint32_t sectionCount = 0;
  size_t symbols = 0;  // file offset of the symbol records
  uint32_t symbolCount = 0;
};

bool ReadHeaders(Bytes& bytes, Headers& h, std::string& error) {
  if (bytes.U16(0) != kDosMagic || !bytes.Ok()) {
    error = "not a PE image (no MZ header)";
    return false;
  }
  // e_lfanew is used as it stands; if it points past the end, the signature read fails and Ok()
  // reports it.
  const size_t pe = bytes.U32(kDosNewHeaderOffset);
  if (bytes.U32(pe) != kPeSignature || !bytes.Ok()) {
    error = "not a PE image (no PE signature)";
    return false;
  }
  // The file-header reads below are not tested one by one: a short read yields 0 and clears the
  // flag, and the PE32 magic test reports it.
  const size_t fileHeader = pe + kFileHeaderOffset;
  h.optional = fileHeader + kFileHeaderSize;
  h.sectionCount = bytes.U16(fileHeader + kNumberOfSections);
  h.sections = h.optional + bytes.U16(fileHeader + kSizeOfOptionalHeader);
  h.symbols = bytes.U32(fileHeader + kPointerToSymbolTable);
  h.symbolCount = bytes.U32(fileHeader + kNumberOfSymbols);
  if (bytes.U16(h.optional) != kPe32Magic || !bytes.Ok()) {
    error = "not a PE32 image";
    return false;
  }
  const uint32_t directories = bytes.U32(h.optional + kNumberOfRvaAndSizes);
  // Three conditions. The header must declare at least 14 directories. The declared
  // optional-header size must reach the end of entry 13 (96 + 8 * 14 = 208 bytes). Every section
  // header must fit in the file.
  if (directories <= kDelayImportDirectory ||
      kDataDirectories + kDataDirectorySize * (kDelayImportDirectory + 1) >
          h.sections - h.optional ||
      !bytes.Has(h.sections, static_cast<size_t>(h.sectionCount) * kSectionHeaderSize)) {
    error = "the optional header has no delay-import directory";
    return false;
  }
  // Both ends of the table are found by name only, so an image without symbols cannot be
  // processed.
  if (h.symbols == 0 || !bytes.Has(h.symbols, static_cast<size_t>(h.symbolCount) * kSymbolSize)) {
    error = "the image has no symbol table";
    return false;
  }
  return true;
}

// A symbol's name: 8 bytes in the record, or (first 4 bytes zero) an offset into the string
// table that follows the records.
std::string SymbolName(const std::vector<uint8_t>& image, Bytes& bytes, const Headers& h,
                       size_t record) {
  const uint8_t* shortName = &image[record + kSymbolShortName];
  // A nonzero first word means an inline name of up to 8 bytes that need not end in NUL, hence
  // strnlen with limit 8.
  if (bytes.U32(record + kSymbolShortName) != 0) {
    return std::string(reinterpret_cast<const char*>(shortName),
                       strnlen(reinterpret_cast<const char*>(shortName), 8));
  }
  // The string table starts right after the last record, and the name offset counts from that
  // start, size field included.
  const size_t strings = h.symbols + static_cast<size_t>(h.symbolCount) * kSymbolSize;
  const size_t at = strings + bytes.U32(record + kSymbolShortName + 4);
  std::string name;
  // Stops at a NUL or at the image's end, so an offset past the end yields an empty name.
  for (size_t i = at; i < image.size() && image[i] != 0; ++i) name += static_cast<char>(image[i]);
  return name;
}

struct Symbol {
  bool found = false;
  uint32_t rva = 0;
  int section = 0;
};

// The RVA of a symbol defined in a section: its section's RVA plus its value.
Symbol FindSymbol(const std::vector<uint8_t>& image, Bytes& bytes, const Headers& h,
                  const std::string& wanted) {
  Symbol symbol;
  for (uint32_t i = 0; i < h.symbolCount; ++i) {
    const size_t record = h.symbols + static_cast<size_t>(i) * kSymbolSize;
    // The section number is signed; zero, negative numbers and numbers past the section count are
    // not sections here and are skipped.
    const auto section = static_cast<int16_t>(bytes.U16(record + kSymbolSection));
    if (section > 0 && static_cast<uint32_t>(section) <= h.sectionCount &&
        SymbolName(image, bytes, h, record) == wanted) {
      const size_t header = h.sections + static_cast<size_t>(section - 1) * kSectionHeaderSize;
      symbol.found = true;
      symbol.section = section;
      // For example, value 0x40 in a section at RVA 0x5000 gives RVA 0x5040.
      symbol.rva = bytes.U32(header + kSectionVirtualAddress) + bytes.U32(record + kSymbolValue);
      return symbol;
    }
    // Auxiliary records follow their symbol and are not symbols, so skipping them keeps i on
    // record boundaries. The first match wins.
    i += image[record + kSymbolAuxCount];
  }
  return symbol;
}

}  // namespace

uint32_t ImageChecksum(const std::vector<uint8_t>& image, size_t checksumOffset) {
  uint32_t sum = 0;
  const size_t length = image.size();
  // Sums 16-bit little-endian words, skipping each word that starts inside the four checksum
  // bytes.
  for (size_t at = 0; at + 1 < length; at += 2) {
    if (at >= checksumOffset && at < checksumOffset + 4) continue;
    sum += static_cast<uint32_t>(image[at] | image[at + 1] << 8);
    // Folds the carry back in after every add, so sum stays below 0x20000 and cannot overflow.
    sum = (sum & 0xFFFF) + (sum >> 16);
  }
  // An odd last byte counts as a word whose high byte is zero.
  if (length % 2 != 0) {
    sum += image[length - 1];
    sum = (sum & 0xFFFF) + (sum >> 16);
  }
  // Catches the carry a fold can leave: a loop ending at 0x10000 becomes 1.
  sum = (sum & 0xFFFF) + (sum >> 16);
  // The length is added as a plain 32-bit number, unfolded.
  return sum + static_cast<uint32_t>(length);
}

bool SetDelayImportDirectory(std::vector<uint8_t>& image, const std::string& first,
                             const std::string& end, DirectorySet& done, std::string& error) {
  Bytes bytes(image);
  Headers h;
  if (!ReadHeaders(bytes, h, error)) return false;
  const Symbol from = FindSymbol(image, bytes, h, first);
  const Symbol to = FindSymbol(image, bytes, h, end);
  if (!from.found || !to.found) {
    // Names the missing symbol, or the first one if both are missing.
    error = "no symbol " + (from.found ? end : first) + " in the image";
    return false;
  }
  const size_t header = h.sections + static_cast<size_t>(from.section - 1) * kSectionHeaderSize;
  // End of the section in RVA terms. The table may end exactly there, because end is the byte
  // after the table.
  const uint32_t sectionEnd =
      bytes.U32(header + kSectionVirtualAddress) + bytes.U32(header + kSectionVirtualSize);
  // Rejects empty or reversed spans and spans that leave the section; Ok() also covers the
  // section-header reads just made.
  if (to.section != from.section || to.rva <= from.rva || to.rva > sectionEnd || !bytes.Ok()) {
    error = "the span from " + first + " to " + end + " is not a table within one section";
    return false;
  }

  const size_t directory =
      h.optional + kDataDirectories + kDataDirectorySize * kDelayImportDirectory;
  // The image changes only from here on, so each failure above leaves it untouched.
  done.rva = from.rva;
  done.size = to.rva - from.rva;
  bytes.Put32(directory, done.rva);
  bytes.Put32(directory + 4, done.size);
  const size_t checksum = h.optional + kCheckSum;
  // A zero checksum stays zero. Otherwise the sum is taken after the directory write, so it
  // includes the new entry; the field's old value is left out of the sum.
  done.checksum = bytes.U32(checksum) == 0 ? 0 : ImageChecksum(image, checksum);
  bytes.Put32(checksum, done.checksum);
  return true;
}

}  // namespace pe_delay
