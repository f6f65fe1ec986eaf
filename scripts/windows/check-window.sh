#!/usr/bin/env bash
# Starts a Windows program under wine on a private X server, checks that its
# window appears, and saves a picture of it: the program's main window, or,
# given its title, another program's (the setup program's first page).
#
# usage: check-window.sh BUILD_DIR PROGRAM.exe PICTURE.png [TITLE]
# Runs itself again on a private X server; exits non-zero if no window appears.
set -euo pipefail
here=$(dirname "$(realpath "$0")")
build=$(realpath -m "$1")
program=$(realpath "$2")
screenshot=$(realpath -m "$3")
title=${4:-"Tradução de Arquivos .srt"}

if [ -z "${TRADUTOR_IN_XVFB:-}" ]; then
  exec "$here/in-xvfb.sh" "$build" "$0" "$@"
fi

# The program's window: the top-level X window whose name is the title.
find_window() {
  xwininfo -root -tree 2>/dev/null |
    awk -v title="\"$title\":" 'index($0, title) { print $1; exit }'
}

log=$build/check-window.log
"$here/wine-run.sh" "$build" "$program" >"$log" 2>&1 &
program_pid=$!
trap 'kill "$program_pid" 2>/dev/null || true' EXIT

window=
for _ in $(seq 1 120); do
  window=$(find_window)
  [ -n "$window" ] && break
  if ! kill -0 "$program_pid" 2>/dev/null; then
    echo "The program ended before its window appeared:" >&2
    cat "$log" >&2
    exit 1
  fi
  sleep 0.5
done
if [ -z "$window" ]; then
  echo "No window titled \"$title\" appeared within 60 seconds." >&2
  xwininfo -root -tree >&2 || true
  exit 1
fi
# Let Tk draw the menus and the welcome text.
sleep 3
mkdir -p "$(dirname "$screenshot")"
import -window "$window" "$screenshot"
echo "Window $window \"$title\" appeared; picture in $screenshot"
