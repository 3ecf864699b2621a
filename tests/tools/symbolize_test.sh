#!/usr/bin/env bash
# tools/symbolize on places a crash report names:
# - the stand-in plug-in that crashes in its attach, run by qarn-host's DLL engine: the place
#   qarn-host prints symbolizes to CrashingAttach, at the line that writes through the null
#   pointer;
# - the plug-in's entry point, as an offset in the DLL as linked, in the shipped DLL (through its
#   debug link), in its debug file and in the folder that holds it: each to PluginLibraryEntry at
#   the line of its definition, with the path relative to the repository;
# - a place in another module than the file's is refused.
#
#   symbolize_test.sh QARN_HOST_EXE CRASHING_PLUGIN_DLL LINKED_DLL SHIPPED_DIR SAMPLE_DOCUMENT
set -uo pipefail
host=$1
crashing=$2
linked=$3
shipped=$4
sample=$5
repo=$(cd "$(dirname "$0")/../.." && pwd)
symbolize=$repo/tools/symbolize
: "${WINEDEBUG:=-all}"
export WINEDEBUG
failures=0
fail() {
  echo "FAILED: $*"
  failures=$((failures + 1))
}
# The line number of the first line of FILE (in the repository) that holds TEXT.
line_of() {
  grep -nF -- "$2" "$repo/$1" | head -n1 | cut -d: -f1
}

# The crash, as qarn-host reports it.
work=$(mktemp -d "${TMPDIR:-/tmp}/symbolize-test.XXXXXX") || exit 1
trap 'rm -rf "$work"' EXIT
report=$(cd "$(dirname "$host")" &&
         wine "$host" --engine dll --plugin "$(basename "$crashing")" --no-file --out "$work" \
           "$sample" 2>&1)
echo "$report" | tail -n1
place=$(echo "$report" | sed -n 's/.*crashed in .*, in \(qarn_host_crashing_plugin\.dll+0x[0-9A-F]*\)$/\1/p')
if [ -z "$place" ]; then
  fail "qarn-host named no place of the crash"
else
  expected="$place: CrashingAttach@8 at tests/wine/crashing_plugin.cpp:$(line_of tests/wine/crashing_plugin.cpp '*nowhere = 1;')"
  answer=$("$symbolize" --dll "$crashing" "$place" 2>&1)
  echo "$answer"
  [ "$answer" = "$expected" ] || fail "expected \"$expected\""
fi

# The entry point, from each file that holds or links the plug-in's debug information.
entry=0x$(i686-w64-mingw32-objdump -p "$linked" | awk '$1 == "AddressOfEntryPoint" { print $2 }')
where="frame/win32/load_step.cpp:$(line_of frame/win32/load_step.cpp 'BOOL WINAPI PluginLibraryEntry(')"
cases=(
  "--dll|$linked|qarn_zak_fakt_zbiorcza.dll+$entry"
  "--dll|$shipped/qarn_zak_fakt_zbiorcza.dll|C:\\HOST\\QARN_ZAK_FAKT_ZBIORCZA.DLL+$entry"
  "--debug|$shipped/qarn_zak_fakt_zbiorcza.dll.debug|in qarn_zak_fakt_zbiorcza.dll+$entry"
  "--debug|$shipped|$entry"
)
for case in "${cases[@]}"; do
  IFS='|' read -r option file given <<<"$case"
  answer=$("$symbolize" "$option" "$file" "$given" 2>&1)
  echo "$answer"
  expected="${given#in }: PluginLibraryEntry@12 at $where"
  [ "$answer" = "$expected" ] || fail "$option $file: expected \"$expected\""
done

# A place in another module.
if answer=$("$symbolize" --dll "$linked" "ZEFIRA.dll+$entry" 2>&1); then
  fail "a place in ZEFIRA.dll was looked up in the plug-in: $answer"
else
  echo "$answer"
fi

[ "$failures" -eq 0 ] || { echo "$failures failed"; exit 1; }
echo "all passed"
