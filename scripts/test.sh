#!/usr/bin/env bash
# Installs what is needed, builds and runs the whole test suite: the suite
# under AddressSanitizer and UndefinedBehaviorSanitizer, the Windows build and
# its tests under wine (scripts/windows.sh), then the dev build. The window's
# tests run under a private virtual X server.
#
#   bash scripts/test.sh              everything
#   bash scripts/test.sh -R FaultTest only the dev build, with these CTest arguments
set -euo pipefail
cd "$(dirname "$0")/.."

run_suite() {
  local preset=$1
  shift
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset"
  xvfb-run -a -s "-screen 0 1280x1024x24" ctest --preset "$preset" "$@"
}

if [ $# -gt 0 ]; then
  bash scripts/install-deps.sh
  run_suite dev "$@"
  exit 0
fi
# Everything the whole run needs, in one go.
bash scripts/install-deps.sh --windows
run_suite asan -j2
bash scripts/windows.sh
run_suite dev
