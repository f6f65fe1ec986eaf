#!/usr/bin/env bash
# Installs what the Windows build (scripts/windows.sh) and the Linux package need.
set -euo pipefail
exec bash "$(dirname "$0")/install-deps.sh" --windows
