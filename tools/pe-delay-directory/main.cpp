// pe-delay-directory IMAGE FIRST END
//
// Points the delay-import data directory of the PE32 file IMAGE at the descriptor table that
// runs from the COFF symbol FIRST to the symbol END, renews the checksum when the image has one,
// and rewrites the file. Run by the build on the linked plug-in DLL. Exit status 0, or 1 with
// one line on stderr (the file is then left as it was).
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tools/pe-delay-directory/pe_delay_directory.h"

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s IMAGE FIRST-SYMBOL END-SYMBOL\n", argv[0]);
    return 1;
  }
  const std::string path = argv[1];
  std::vector<uint8_t> image;
  {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
      std::fprintf(stderr, "%s: cannot be read\n", path.c_str());
      return 1;
    }
    image.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  pe_delay::DirectorySet done;
  std::string error;
  if (!pe_delay::SetDelayImportDirectory(image, argv[2], argv[3], done, error)) {
    std::fprintf(stderr, "%s: %s\n", path.c_str(), error.c_str());
    return 1;
  }
  // Written beside the file and renamed over it, so that a failed write leaves no half image.
  const std::string temporary = path + ".delay-directory";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(image.data()),
              static_cast<std::streamsize>(image.size()));
    if (!out.flush()) {
      std::fprintf(stderr, "%s: cannot be written\n", temporary.c_str());
      std::remove(temporary.c_str());
      return 1;
    }
  }
  if (std::rename(temporary.c_str(), path.c_str()) != 0) {
    std::fprintf(stderr, "%s: cannot replace the file\n", path.c_str());
    std::remove(temporary.c_str());
    return 1;
  }
  return 0;
}
