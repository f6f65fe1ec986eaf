#!/usr/bin/env bash
# Runs COMMAND on a private X server, then ends the wine processes of the
# build's prefix (wine's desktop process stays a while after the last program)
# before the X server goes, so nothing of wine outlives it.
#
# usage: in-xvfb.sh BUILD_DIR COMMAND [ARGS...]
set -euo pipefail
build=$(realpath -m "$1")
shift
if [ -z "${TRADUTOR_IN_XVFB:-}" ]; then
  TRADUTOR_IN_XVFB=1 exec xvfb-run -a -s "-screen 0 1024x640x24" "$0" "$build" "$@"
fi
status=0
"$@" || status=$?
WINEPREFIX=$build/wine wineserver -k 2>/dev/null || true
exit $status
