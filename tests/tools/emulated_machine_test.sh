#!/usr/bin/env bash
# The emulated-machine runner as its callers rely on it: exit status, stdout and stderr kept
# apart, the caller's directory and environment inside, files written there come back, a
# timeout ends the machine with its own status, and nothing the command started outlives it.
# Each case boots one machine. Exit 77 (skipped) where the runner's packages are missing.
set -uo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
runner=$top/tools/emulated-machine
if ! missing=$("$runner" --check); then
  echo "skipped: the emulated machine lacks $missing"
  exit 77
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/emulated-machine-test.XXXXXX")
trap 'rm -rf "$work"' EXIT
failures=0

# A case: name, expected exit status, expected stdout, expected stderr (a pattern for grep -E;
# "" = must be empty), a check run afterwards in the case's directory ("" = none), the runner's
# options and the command.
run_case() {
  local name=$1 want_status=$2 want_out=$3 want_err=$4 check=$5
  shift 5
  local dir=$work/$name
  mkdir -p "$dir"
  local started=$SECONDS
  (cd "$dir" && QARN_CASE_VALUE="a value with  two spaces" "$runner" "$@" >out 2>err)
  local status=$? took=$((SECONDS - started)) problems=()
  [ "$status" = "$want_status" ] || problems+=("exit status $status, expected $want_status")
  [ "$(cat "$dir/out")" = "$want_out" ] ||
    problems+=("stdout $(printf '%q' "$(cat "$dir/out")"), expected $(printf '%q' "$want_out"))")
  if [ -z "$want_err" ]; then
    [ -s "$dir/err" ] && problems+=("stderr not empty: $(printf '%q' "$(cat "$dir/err")")")
  else
    grep -qE "$want_err" "$dir/err" ||
      problems+=("stderr $(printf '%q' "$(cat "$dir/err")") does not match /$want_err/")
  fi
  if [ -n "$check" ] && ! (cd "$dir" && eval "$check") >"$dir/check" 2>&1; then
    problems+=("check failed: $check: $(cat "$dir/check")")
  fi
  # Nothing of the run may remain: no QEMU process serving this case's directory.
  if pgrep -f "qemu-system-x86_64.*$dir" >/dev/null; then
    problems+=("a QEMU process still runs for $dir")
    pkill -KILL -f "qemu-system-x86_64.*$dir"
  fi
  if [ ${#problems[@]} = 0 ]; then
    echo "ok   $name (${took} s)"
  else
    echo "FAIL $name (${took} s)"
    printf '       %s\n' "${problems[@]}"
    failures=$((failures + 1))
  fi
}

run_case exit_status_passed_through 7 "" "" "" \
  -- bash -c 'exit 7'
run_case stdout_and_stderr_apart 0 $'out 1\nout 2' '^err 1$' "" \
  -- bash -c 'echo "out 1"; echo "err 1" >&2; echo "out 2"'
run_case arguments_kept_as_given 0 $'one arg with  spaces\n$HOME' "" "" \
  -- printf '%s\n' 'one arg with  spaces' '$HOME'
run_case directory_and_environment 0 "$work/directory_and_environment|a value with  two spaces" "" "" \
  -- bash -c 'echo "$(pwd)|$QARN_CASE_VALUE"'
# Scripts run inside (the engines' comparison among them) read /dev/fd through bash.
run_case process_substitution_and_dev_fd 0 $'a\nb\nfrom stdin' "" "" \
  -- bash -c 'cat <(echo a) <(echo b) && echo "from stdin" | cat /dev/stdin'
run_case file_written_inside_comes_back 0 "" "" \
  'test "$(cat made-inside.txt)" = "written in the emulated machine" && test -x made-inside.sh' \
  -- bash -c 'echo "written in the emulated machine" > made-inside.txt && : > made-inside.sh && chmod +x made-inside.sh'
run_case project_tree_visible 0 "$(sha256sum "$top/CMakeLists.txt" | cut -d' ' -f1)" "" "" \
  -- bash -c "sha256sum '$top/CMakeLists.txt' | cut -d' ' -f1"
run_case outside_the_shares_nothing_comes_back 0 "" "" \
  "test ! -e /opt/emulated-machine-test-$$" \
  -- bash -c "mkdir /opt/emulated-machine-test-$$ && echo x > /opt/emulated-machine-test-$$/f"
# The command's leftovers get SIGTERM before the machine powers off.
run_case leftovers_are_stopped 0 "started" "" \
  'test "$(cat leftover.txt)" = "terminated"' \
  -- bash -c '(trap "echo terminated > leftover.txt; exit 0" TERM; while :; do sleep 0.1; done) </dev/null >/dev/null 2>&1 & sleep 1; echo started'
run_case timeout_ends_the_machine 124 "before" "timed out after 45 s" \
  'test ! -e after.txt' \
  --timeout 45 -- bash -c 'echo before; sleep 600; echo after > after.txt'

if [ "$failures" = 0 ]; then
  echo "all cases passed"
  exit 0
fi
echo "$failures case(s) failed"
exit 1
