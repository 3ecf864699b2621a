// zefira-def exports|imports FILE
//
// Writes a module-definition file of the host library ZEFIRA from the list of host entries
// (host/host_entry_list.h), every entry by ordinal only and named as the compiler decorates it
// (stdcall "Name@N", cdecl "Name"):
//   exports  every entry of the list: the exports of the ZEFIRA.dll test double, and its import
//            library (the decorated names make the link check each entry's argument bytes
//            against the function that defines it)
//   imports  the entries the plug-in imports statically (30005): the import library the
//            plug-in's frame links against
// Run by the Win32 build, built for the build machine. Exit status 0, or 1 with one line on
// stderr.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

namespace {

enum class Kind { SLOT, STATIC_IMPORT, LOOKED_UP };
enum class Convention { ENTRY_REMOVES, CALLER_REMOVES };

struct Entry {
  unsigned ordinal;
  const char* name;
  Kind kind;
  Convention convention;
  unsigned bytes;
};

constexpr Entry kEntries[] = {
#define HOST_ENTRY(ordinal, name, kind, convention, bytes, ...) \
  {ordinal, #name, Kind::kind, Convention::convention, bytes},
#include "host/host_entry_list.h"
};

std::string DecoratedName(const Entry& entry) {
  std::string name = entry.name;
  if (entry.convention == Convention::ENTRY_REMOVES) name += "@" + std::to_string(entry.bytes);
  return name;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string what = argc == 3 ? argv[1] : "";
  if (what != "exports" && what != "imports") {
    std::fprintf(stderr, "usage: %s exports|imports FILE\n", argv[0]);
    return 1;
  }
  std::ostringstream text;
  text << "; Generated from host/host_entry_list.h by tools/zefira-def (" << what
       << "): the host library's\n; ordinals, by number only.\n";
  text << "LIBRARY ZEFIRA.dll\nEXPORTS\n";
  for (const Entry& entry : kEntries) {
    if (what == "imports" && entry.kind != Kind::STATIC_IMPORT) continue;
    text << "  " << DecoratedName(entry) << " @" << entry.ordinal << " NONAME\n";
  }
  const std::string path = argv[2];
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text.str();
  out.close();
  if (!out) {
    std::fprintf(stderr, "%s: cannot be written\n", path.c_str());
    return 1;
  }
  return 0;
}
