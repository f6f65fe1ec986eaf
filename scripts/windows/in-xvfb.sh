#!/usr/bin/env bash
# Runs COMMAND on a private X server, with the build's wine prefix to itself:
# its wine processes are ended before (they would lack this display) and after
# (wine's desktop process stays a while after the last program), so nothing of
# wine outlives the X server. One wine session serves the whole of COMMAND.
#
# usage: in-xvfb.sh BUILD_DIR COMMAND [ARGS...]
set -euo pipefail
build=$(realpath -m "$1")
shift
if [ -z "${TRADUTOR_IN_XVFB:-}" ]; then
  # The X server every script uses; COMMAND runs in the caller's folder.
  # shellcheck source=scripts/lib.sh
  source "$(dirname "$0")/../lib.sh"
  cd "$OLDPWD"
  TRADUTOR_IN_XVFB=1 exec "${xvfb[@]}" "$0" "$build" "$@"
fi
# Wine processes left from before run without this display (its desktop
# process would serve the new programs without it): end them first.
export WINEPREFIX=$build/wine
stop_wine() {
  wineserver -k 2>/dev/null || true
  # -k only asks; a program started before the server is gone would fail.
  wineserver -w 2>/dev/null || true
}
stop_wine
# The session is begun here, and kept until COMMAND ends. The first program
# of a session starts wine's own (its services, the desktop process), which
# keep that program's output open until the session ends: the program itself
# is over, but whoever waits for its output (CTest, a pipe) waits for every
# other wine program too. So that first program is one whose output goes
# nowhere, and the server stays between programs.
wine_run=$(dirname "$0")/wine-run.sh
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  "$wine_run" "$build" cmd /c exit 0 </dev/null >/dev/null 2>&1
  stop_wine
fi
wineserver -p </dev/null >/dev/null 2>&1
"$wine_run" "$build" cmd /c exit 0 </dev/null >/dev/null 2>&1
status=0
"$@" || status=$?
stop_wine
exit $status
