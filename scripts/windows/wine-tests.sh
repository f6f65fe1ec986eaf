#!/usr/bin/env bash
# Runs the Windows build's tests under wine, on a private X server, each
# once. A test that failed is run a second time only when what failed is
# wine's own, never the test:
#  - its program printed GoogleTest's pass line and no failure, and then did
#    not end in time or ended with an error: wine hanging or crashing as the
#    program exits;
#  - its program never began its tests, and wine said why (now and then wine
#    fails to start a program: "wine client error: recvmsg: Connection reset
#    by peer").
# A test whose assertion failed fails the run at once. Every test that
# needed a second try is named, with the reason, whether or not it passed.
#
# usage: wine-tests.sh BUILD_DIR JOBS
set -euo pipefail
here=$(dirname "$(realpath "$0")")
build=$(realpath -m "$1")
jobs=$2
tests=$build/program
log=$tests/Testing/Temporary/LastTest.log

run_tests() {
  bash "$here/in-xvfb.sh" "$build" \
    ctest --test-dir "$tests" --output-on-failure -j "$jobs" --timeout 60 "$@"
}

status=0
run_tests || status=$?
[ $status -eq 0 ] && exit 0
[ -f "$log" ] || { echo "CTest wrote no log ($log)" >&2; exit 1; }

# Each failed test of the log, as "NAME<TAB>VERDICT": "exit" (passed, then
# wine did not end it well), "start" (wine did not start it) or "test".
verdicts=$(awk '
  /^[0-9]+\/[0-9]+ Testing: / { name = substr($0, index($0, "Testing: ") + 9); output = 0; passed = 0; failure = 0; began = 0; wine = 0; next }
  /^Output:$/ { output = 1; next }
  /^<end of output>$/ { output = 0; next }
  output && /^\[  PASSED  \] [0-9]+ tests?\./ { passed = 1 }
  output && (/^\[  FAILED  \]/ || /: Failure$/) { failure = 1 }
  output && /^\[==========\] Running / { began = 1 }
  output && /^wine( client error)?:/ { wine = 1 }
  /^Test Failed\.$/ || /^Test Failed/ {
    if (passed && !failure) verdict = "exit"
    else if (!began && !failure && wine) verdict = "start"
    else verdict = "test"
    print name "\t" verdict
  }
' "$log")

again=()
reasons=()
while IFS=$'\t' read -r name verdict; do
  [ -n "$name" ] || continue
  case $verdict in
    exit)
      again+=("$name")
      reasons+=("$name: passed, then its program did not end well under wine")
      ;;
    start)
      again+=("$name")
      reasons+=("$name: wine did not start its program")
      ;;
    *) echo "Failed, not tried again: $name" >&2 ;;
  esac
done <<<"$verdicts"

if grep -q $'\ttest$' <<<"$verdicts" || [ ${#again[@]} -eq 0 ]; then
  [ ${#again[@]} -eq 0 ] || printf 'Would have needed a second try: %s\n' "${reasons[@]}" >&2
  exit 1
fi

pattern=$(printf '%s\n' "${again[@]}" | sed 's/[][\.*^$+?(){}|]/\\&/g' | paste -sd '|')
printf 'Needs a second try (wine'"'"'s own): %s\n' "${reasons[@]}"
run_tests -R "^($pattern)\$"
