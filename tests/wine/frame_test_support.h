// Shared by the frame's Wine tests: where the DLLs are, the binding order, the expected texts of
// the missing-entry box.
#pragma once

#include <windows.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "host/host_entries.h"
#include "sim/host_model.h"

namespace frame_test {

// A file in the directory of the running test program (where the DLLs are copied).
inline std::string BesideTestProgram(const std::string& file) {
  char path[MAX_PATH];
  const DWORD length = GetModuleFileNameA(nullptr, path, sizeof path);
  std::string directory(path, length);
  return directory.substr(0, directory.find_last_of("\\/") + 1) + file;
}

inline std::string PluginPath() { return BesideTestProgram(QARN_PLUGIN_FILE); }
inline std::string ProbePath() { return BesideTestProgram(QARN_PROBE_FILE); }

// The host entries in binding order.
inline const std::vector<unsigned>& BindingOrder() {
  static const std::vector<unsigned> order = {
      kOrdHostMessage,       kOrdHostMessageF,     kOrdHostConvertText,   kOrdHostUnused38417,
      kOrdHostCalloc,        kOrdHostFree,         kOrdHostProfile,       kOrdHostRoundToInt,
      kOrdHostTableByNumber, kOrdHostShowDialog,   kOrdHostErrorMessage,  kOrdHostCurrentWord,
      kOrdHostCurrentLong,   kOrdHostTodayText,    kOrdHostQuietMode,     kOrdHostFileOpen,
      kOrdHostFileClose,     kOrdHostProgressOpen, kOrdHostProgressClose, kOrdHostProgressStep,
      kOrdHostProgressPoll,  kOrdHostTablePrepare, kOrdHostGrossPrice,    kOrdHostFilePrintf,
      kOrdHostReadRecord,    kOrdHostVatText,      kOrdHostFindRecord};
  return order;
}

// The missing-entry box's text in UTF-8, markup bytes already turned into spaces.
inline std::string MissingEntryText(const std::string& module, const std::string& entry) {
  return "W module  " + module + " \nbrak wpisu  " + entry +
         " \nWywołano z wtyczki  Qarn_tzak_fakt_zbiorcza .\n\n"
         "Błąd ten można zignorować lecz dalsza praca\n"
         "programu w tych warunkach może być niebezpieczna.\n\n"
         "Konieczna jest aktualizacja programu!";
}
inline const char kMissingEntryCaption[] = "POWAŻNY BŁĄD WTYCZKI";
inline constexpr unsigned kMissingEntryStyle = 0x2012;  // task-modal, error, Abort/Retry/Ignore

// A file name in the temporary directory that no other test process uses at the same time.
inline std::string TemporaryFile(const std::string& stem) {
  char directory[MAX_PATH];
  GetTempPathA(sizeof directory, directory);
  return std::string(directory) + stem + "_" + std::to_string(GetCurrentProcessId()) + ".bin";
}

// Whether the tests run against the shipped DLL (the test preset win32-shipped sets
// QARN_PLUGIN_UNDER_TEST=shipped) rather than the DLL as linked.
inline bool ShippedPluginUnderTest() {
  char value[16];
  const DWORD length = GetEnvironmentVariableA("QARN_PLUGIN_UNDER_TEST", value, sizeof value);
  return length > 0 && length < sizeof value && std::string(value, length) == "shipped";
}

// A file's bytes; empty when it cannot be read.
inline std::vector<char> FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A PE32 file's section table, COFF symbol table and debug link, read from its bytes. A section
// name longer than 8 bytes ("/N" in its header) is read from the string table that follows the
// symbol records; GNU tools keep that table, even with no symbol left, for such names.
class PeSymbolFile {
 public:
  explicit PeSymbolFile(std::vector<char> bytes) : bytes_(std::move(bytes)) {
    IMAGE_DOS_HEADER dos;
    if (!Read(0, &dos) || dos.e_magic != IMAGE_DOS_SIGNATURE) return;
    const size_t headers = static_cast<size_t>(dos.e_lfanew);
    if (!Read(headers, &nt_) || nt_.Signature != IMAGE_NT_SIGNATURE) return;
    const size_t first = headers + offsetof(IMAGE_NT_HEADERS32, OptionalHeader) +
                         nt_.FileHeader.SizeOfOptionalHeader;
    sections_.resize(nt_.FileHeader.NumberOfSections);
    for (size_t i = 0; i < sections_.size(); ++i) {
      if (!Read(first + i * sizeof(IMAGE_SECTION_HEADER), &sections_[i])) return;
    }
    symbols_ = nt_.FileHeader.PointerToSymbolTable;
    strings_ = symbols_ + size_t{nt_.FileHeader.NumberOfSymbols} * IMAGE_SIZEOF_SYMBOL;
    valid_ = symbols_ == 0 || strings_ <= bytes_.size();
  }

  bool Valid() const { return valid_; }
  DWORD SymbolCount() const { return symbols_ == 0 ? 0 : nt_.FileHeader.NumberOfSymbols; }

  std::string SectionName(const IMAGE_SECTION_HEADER& section) const {
    const std::string name(reinterpret_cast<const char*>(section.Name),
                           strnlen(reinterpret_cast<const char*>(section.Name), 8));
    if (name.size() < 2 || name[0] != '/' || symbols_ == 0) return name;
    return StringAt(strings_ + std::strtoul(name.c_str() + 1, nullptr, 10));
  }
  // The contents of the section `name` as the file holds them; empty when there is none.
  std::vector<char> Section(const std::string& name) const {
    for (const IMAGE_SECTION_HEADER& s : sections_) {
      if (SectionName(s) != name) continue;
      const size_t size = std::min<size_t>(s.Misc.VirtualSize, s.SizeOfRawData);
      if (s.PointerToRawData + size > bytes_.size()) return {};
      return std::vector<char>(bytes_.begin() + s.PointerToRawData,
                               bytes_.begin() + s.PointerToRawData + size);
    }
    return {};
  }
  // Whether any section holds DWARF debug information (.debug_info, .debug_line, ...).
  bool HasDebugSections() const {
    for (const IMAGE_SECTION_HEADER& s : sections_) {
      if (SectionName(s).rfind(".debug_", 0) == 0) return true;
    }
    return false;
  }
  // The RVA of the external symbol `name` defined in a section; 0 when there is none.
  DWORD SymbolRva(const std::string& name) const {
    IMAGE_SYMBOL symbol;
    for (size_t i = 0; i < SymbolCount(); i += 1 + symbol.NumberOfAuxSymbols) {
      if (!Read(symbols_ + i * IMAGE_SIZEOF_SYMBOL, &symbol)) return 0;
      const std::string symbolName =
          symbol.N.Name.Short != 0
              ? std::string(reinterpret_cast<const char*>(symbol.N.ShortName),
                            strnlen(reinterpret_cast<const char*>(symbol.N.ShortName), 8))
              : StringAt(strings_ + symbol.N.Name.Long);
      if (symbolName == name && symbol.StorageClass == IMAGE_SYM_CLASS_EXTERNAL &&
          symbol.SectionNumber > 0 &&
          static_cast<size_t>(symbol.SectionNumber) <= sections_.size()) {
        return sections_[symbol.SectionNumber - 1].VirtualAddress + symbol.Value;
      }
    }
    return 0;
  }

 private:
  template <typename T>
  bool Read(size_t offset, T* value) const {
    if (offset > bytes_.size() || sizeof(T) > bytes_.size() - offset) return false;
    std::memcpy(value, bytes_.data() + offset, sizeof(T));
    return true;
  }
  std::string StringAt(size_t offset) const {
    if (offset >= bytes_.size()) return std::string();
    return std::string(bytes_.data() + offset,
                       strnlen(bytes_.data() + offset, bytes_.size() - offset));
  }

  std::vector<char> bytes_;
  IMAGE_NT_HEADERS32 nt_ = {};
  std::vector<IMAGE_SECTION_HEADER> sections_;
  size_t symbols_ = 0;  // file offset of the symbol records; 0: none
  size_t strings_ = 0;  // file offset of the string table
  bool valid_ = false;
};

// CRC-32 as the debug link states it (the polynomial of zip and PNG, reflected, 0xEDB88320).
inline uint32_t Crc32(const std::vector<char>& bytes) {
  uint32_t crc = 0xFFFFFFFFu;
  for (char byte : bytes) {
    crc ^= static_cast<unsigned char>(byte);
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

// A debug link (section .gnu_debuglink): the debug file's name, NUL, padding to a multiple of
// 4 bytes, the file's CRC-32. False when the file has no such section or it is malformed.
struct DebugLink {
  std::string file;
  uint32_t crc = 0;
};
inline bool ReadDebugLink(const PeSymbolFile& image, DebugLink* link) {
  const std::vector<char> section = image.Section(".gnu_debuglink");
  const size_t name = strnlen(section.data(), section.size());
  const size_t crcAt = (name + 1 + 3) / 4 * 4;
  if (name == 0 || crcAt + 4 > section.size()) return false;
  link->file.assign(section.data(), name);
  std::memcpy(&link->crc, section.data() + crcAt, sizeof link->crc);
  return true;
}

// The file that holds the COFF symbol table of the DLL at `path`: the DLL itself as linked; for
// the shipped DLL, which has none, the file its debug link names, beside it, as the debuggers
// look for it, when its CRC-32 is the one the link states. Empty when neither holds.
inline std::string SymbolFileOf(const std::string& path) {
  const PeSymbolFile dll(FileBytes(path));
  if (dll.SymbolCount() > 0) return path;
  DebugLink link;
  if (!ReadDebugLink(dll, &link)) return std::string();
  const std::string beside = path.substr(0, path.find_last_of("\\/") + 1) + link.file;
  return Crc32(FileBytes(beside)) == link.crc ? beside : std::string();
}

// Splits "a,b,c".
inline std::vector<std::string> SplitList(const std::string& list) {
  std::vector<std::string> items;
  size_t start = 0;
  while (start <= list.size()) {
    const size_t comma = list.find(',', start);
    const size_t end = comma == std::string::npos ? list.size() : comma;
    if (end > start) items.push_back(list.substr(start, end - start));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return items;
}

}  // namespace frame_test
