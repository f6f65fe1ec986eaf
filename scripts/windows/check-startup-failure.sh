#!/usr/bin/env bash
# A start that fails says why, under wine: a copy of the staged program with
# its lib folder renamed (Tcl's and Tk's script files missing, as when the
# .exe is copied alone to the desktop) must show the start-up failure box,
# found by its title, with what to do in Portuguese; closed with its button,
# the program must end, with a non-zero status.
#
# usage: check-startup-failure.sh BUILD_DIR STAGE_DIR tradutor_startup_box_closer.exe
# Runs itself again on a private X server.
set -euo pipefail
here=$(dirname "$(realpath "$0")")
build=$(realpath -m "$1")
stage=$(realpath "$2")
closer=$(realpath "$3")

if [ -z "${TRADUTOR_IN_XVFB:-}" ]; then
  exec "$here/in-xvfb.sh" "$build" "$0" "$@"
fi

copy=$build/startup-failure-check
rm -rf "$copy"
cp -a "$stage" "$copy"
mv "$copy/lib" "$copy/lib-renamed"

log=$build/check-startup-failure.log
"$here/wine-run.sh" "$build" "$copy/bin/tradutor_srt.exe" >"$log" 2>&1 &
program_pid=$!
trap 'kill "$program_pid" 2>/dev/null || true' EXIT

status=0
closer_status=0
text=$("$here/wine-run.sh" "$build" "$closer" 60 | tr -d '\r') || closer_status=$?
if [ $closer_status -ne 0 ]; then
  echo "The start-up failure box was not found and closed (status $closer_status)." >&2
  echo "The program's output:" >&2
  cat "$log" >&2
  exit 1
fi
for expected in "os arquivos do Tcl não foram encontrados" "menu Iniciar" "instale o programa novamente"; do
  if [[ $text != *"$expected"* ]]; then
    echo "The box does not say \"$expected\". It says:" >&2
    echo "$text" >&2
    status=1
  fi
done

# Closed, the program ends at once.
for _ in $(seq 1 100); do
  kill -0 "$program_pid" 2>/dev/null || break
  sleep 0.1
done
if kill -0 "$program_pid" 2>/dev/null; then
  echo "The program did not end within 10 seconds of its box being closed." >&2
  exit 1
fi
trap - EXIT
program_status=0
wait "$program_pid" || program_status=$?
if [ $program_status -eq 0 ]; then
  echo "The program ended with status 0 after a failed start." >&2
  status=1
fi
rm -rf "$copy"
[ $status -eq 0 ] &&
  echo "The start-up failure box appeared, said what to do, and the program ended with status $program_status when it was closed"
exit $status
