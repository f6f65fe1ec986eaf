#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing need, in one
# `apt-get update` and one `apt-get install -y`; silent when all are there.
#
#   bash scripts/install-deps.sh            the Linux build, run and tests
#   bash scripts/install-deps.sh --windows  also the Windows build and packages
#   bash scripts/install-deps.sh --fuzz     also the fuzz targets
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
  cmake ninja-build g++ pkg-config
  tcl8.6-dev tk8.6-dev tk8.6 libx11-dev
  libcurl4-openssl-dev nlohmann-json3-dev libutfcpp-dev libicu-dev
  libproxy-dev libproxy1-plugin-gsettings
  libgtest-dev libgmock-dev libcpp-httplib-dev libssl-dev libbenchmark-dev
  xvfb xauth fonts-liberation
  imagemagick
  clang-tidy ccache
)
# The MinGW-w64 cross compilers, Debian's zlib for Windows, ICU's tools (to
# trim ICU's data for Windows), wine to run the tests, NSIS for the installer,
# and the tools that check the window and the .deb.
windows_packages=(
  g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
  libz-mingw-w64 libz-mingw-w64-dev
  wine wine64
  nsis
  make patch xz-utils
  icu-devtools
  x11-utils
  dpkg-dev desktop-file-utils
)
# clang with its libFuzzer and sanitizer runtimes, and llvm-symbolizer.
fuzz_packages=(clang-14 libclang-rt-14-dev llvm-14)

for option in "$@"; do
  case "$option" in
    --windows) packages+=("${windows_packages[@]}") ;;
    --fuzz) packages+=("${fuzz_packages[@]}") ;;
    *) echo "unknown option: $option" >&2; exit 2 ;;
  esac
done
exec bash scripts/apt-install.sh "${packages[@]}"
