#!/usr/bin/env bash
# Installs the Debian packages named as arguments that are not installed yet:
# one `apt-get update`, then one `apt-get install -y`. Prints nothing and
# touches nothing when all of them are there.
# A run that installs in two steps (the test command: the Linux build's
# packages first, the Windows build's beside that build) names a file in
# TRADUTOR_APT_UPDATED: the first step's update is written down there, and a
# later step makes none.
set -euo pipefail

missing=()
for package in "$@"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$package")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
if [ -z "${TRADUTOR_APT_UPDATED:-}" ] || [ ! -s "$TRADUTOR_APT_UPDATED" ]; then
  "${sudo[@]}" apt-get update -qq
  [ -z "${TRADUTOR_APT_UPDATED:-}" ] || date >"$TRADUTOR_APT_UPDATED"
fi
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
