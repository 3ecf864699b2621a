// The post-link step of the plug-in DLL: points the image's delay-import data directory at the
// delay-import descriptor table, which GNU ld links but leaves unnamed in the optional header.
//
// The table is found by two symbols of the image's own COFF symbol table (its first byte and the
// byte after its end), so nothing is guessed from the section contents. The directory gets the
// table's RVA and size; the header's checksum, when the image has one, is computed afresh over
// the changed file. Nothing else changes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace pe_delay {

// ---- PE32 byte layout (offsets in bytes) --------------------------------------------------------
inline constexpr uint16_t kDosMagic = 0x5A4D;         // "MZ" at 0
inline constexpr size_t kDosNewHeaderOffset = 0x3C;   // e_lfanew: file offset of "PE\0\0"
inline constexpr uint32_t kPeSignature = 0x00004550;  // "PE\0\0"
inline constexpr size_t kFileHeaderOffset = 4;        // after the signature
inline constexpr size_t kFileHeaderSize = 20;
// Within the file header.
inline constexpr size_t kNumberOfSections = 2;       // uint16
inline constexpr size_t kPointerToSymbolTable = 8;   // uint32, file offset; 0: none
inline constexpr size_t kNumberOfSymbols = 12;       // uint32
inline constexpr size_t kSizeOfOptionalHeader = 16;  // uint16
// Within the optional header.
inline constexpr uint16_t kPe32Magic = 0x10B;       // at 0; PE32+ (0x20B) is not handled
inline constexpr size_t kCheckSum = 64;             // uint32; 0: the image has none
inline constexpr size_t kNumberOfRvaAndSizes = 92;  // uint32
inline constexpr size_t kDataDirectories = 96;      // 8 bytes each: RVA, size
inline constexpr size_t kDataDirectorySize = 8;
inline constexpr uint32_t kDelayImportDirectory = 13;
// Section header, 40 bytes each, right after the optional header.
inline constexpr size_t kSectionHeaderSize = 40;
inline constexpr size_t kSectionVirtualSize = 8;      // uint32
inline constexpr size_t kSectionVirtualAddress = 12;  // uint32, RVA
// COFF symbol record, 18 bytes; the string table (its uint32 size first) follows the records.
inline constexpr size_t kSymbolSize = 18;
inline constexpr size_t kSymbolShortName = 0;  // 8 bytes, or 0 and a string offset at 4
inline constexpr size_t kSymbolValue = 8;      // uint32: offset within its section
inline constexpr size_t kSymbolSection = 12;   // int16: 1-based section number
inline constexpr size_t kSymbolAuxCount = 17;  // uint8: auxiliary records that follow

// What the step did: the directory's new RVA and size, and the checksum it wrote (0 when the
// image has none and keeps none).
struct DirectorySet {
  uint32_t rva = 0;
  uint32_t size = 0;
  uint32_t checksum = 0;
};

// Sets data directory 13 of the PE32 `image` to the span from symbol `first` to symbol `end`
// and renews the checksum. False with `error` set, and `image` unchanged, when the image is no
// PE32, has no such symbols, or the span is empty or crosses a section's end.
bool SetDelayImportDirectory(std::vector<uint8_t>& image, const std::string& first,
                             const std::string& end, DirectorySet& done, std::string& error);

// The image checksum as the platform's loader and image tools compute it: the 16-bit one's
// complement sum of the file, the 4 bytes at `checksumOffset` taken as zero, plus the length.
uint32_t ImageChecksum(const std::vector<uint8_t>& image, size_t checksumOffset);

}  // namespace pe_delay
