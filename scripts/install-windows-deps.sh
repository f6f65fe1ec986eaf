#!/usr/bin/env bash
# Installs the Debian packages that the Windows build (scripts/windows.sh) and
# the Linux package need, beyond scripts/install-deps.sh's: the MinGW-w64
# cross compilers, Debian's zlib for Windows, wine to run the tests, NSIS for
# the installer, and the tools that check the window and the .deb.
# Idempotent: when everything is there it prints nothing and touches nothing.
set -euo pipefail

packages=(
  g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
  libz-mingw-w64 libz-mingw-w64-dev
  wine wine64
  nsis
  make patch xz-utils
  xvfb xauth x11-utils imagemagick
  dpkg-dev desktop-file-utils
)

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$package")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
