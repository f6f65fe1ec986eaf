#!/usr/bin/env bash
# Installs what is needed, builds the dev preset and runs the whole test suite
# (the window's tests under a virtual X server).
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
cmake --preset dev >/dev/null
cmake --build --preset dev
# The window's tests need a display; xvfb-run gives them a private one.
xvfb-run -a -s "-screen 0 1280x1024x24" ctest --preset dev "$@"
