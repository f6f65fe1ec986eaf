#!/usr/bin/env bash
# Installs what the fuzz targets need on top of the normal build.
set -euo pipefail
exec bash "$(dirname "$0")/install-deps.sh" --fuzz
