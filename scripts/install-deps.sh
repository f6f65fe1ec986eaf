#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing need.
# Idempotent: when everything is there it prints nothing and touches nothing.
set -euo pipefail

packages=(
  cmake ninja-build g++ pkg-config
  tcl8.6-dev tk8.6-dev libx11-dev
  libcurl4-openssl-dev nlohmann-json3-dev libutfcpp-dev
  libgtest-dev libgmock-dev libcpp-httplib-dev libssl-dev libbenchmark-dev
  xvfb xauth fonts-liberation
  imagemagick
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
