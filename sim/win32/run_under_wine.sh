#!/bin/sh
# Runs one Windows test program under Wine for CTest: run_under_wine.sh WINE PROGRAM ARGS...
#
# The program's output reaches CTest through files, not through CTest's pipe: the first Wine
# program of a session starts Wine's helper processes (services, devices), which inherit the
# program's output handles and outlive it, and CTest would wait on the pipe until they exit.
# The wineserver is asked to stay up a minute after its last client, so that the next test
# process starts warm.
#
# With QARN_WINE_BED=DIR the program of the same name in DIR runs instead, from DIR: a bed that
# holds the same programs and DLLs but one (the shipped plug-in, tests/wine/make_shipped_bed.cmake),
# so that the same tests run against that one.
wine=$1
shift
if [ -n "${QARN_WINE_BED:-}" ]; then
  program=$QARN_WINE_BED/${1##*/}
  shift
  [ -e "$program" ] || { echo "run_under_wine.sh: no $program" >&2; exit 1; }
  cd "$QARN_WINE_BED" || exit 1
  set -- "$program" "$@"
fi
: "${WINEDEBUG:=-all}"
export WINEDEBUG
"${WINESERVER:-wineserver}" -p60 </dev/null >/dev/null 2>&1 || true

scratch=$(mktemp -d) || exit 1
trap 'rm -rf "$scratch"' EXIT
"$wine" "$@" </dev/null >"$scratch/out" 2>"$scratch/err"
status=$?
cat "$scratch/out"
cat "$scratch/err" >&2
exit $status
