#!/usr/bin/env bash
# Installs what is needed, builds the program and starts it.
set -euo pipefail
# shellcheck source=scripts/lib.sh
source "$(dirname "$0")/lib.sh"

bash scripts/install-deps.sh
build_preset release --target tradutor_srt
exec build/release/app/tradutor_srt
