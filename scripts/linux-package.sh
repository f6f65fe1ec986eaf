#!/usr/bin/env bash
# Builds the Debian package of the program (build/linux-package/dist/*.deb)
# and checks it: its dependencies, its files, its desktop entry.
#
# usage: bash scripts/linux-package.sh [--install]
#   --install  also installs the package on this machine (apt-get, as root),
#              starts the program the way its desktop entry says, on a private
#              X server, checks that its window appears, and removes the
#              package again.
set -euo pipefail
# shellcheck source=scripts/lib.sh
source "$(dirname "$0")/lib.sh"
install_check=false
[ "${1:-}" = "--install" ] && install_check=true
build=build/linux-package

# Also the tools that check the package (dpkg-dev, desktop-file-utils, x11-utils).
bash scripts/install-deps.sh --windows

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
  -DTRADUTOR_BUILD_TESTS=OFF -DTRADUTOR_WERROR=ON >/dev/null
cmake --build "$build"
rm -rf "$build/dist"
(cd "$build" && cpack -G DEB -B dist >/dev/null)
rm -rf "$build/dist/_CPack_Packages"
deb=$(ls "$build"/dist/tradutor-srt_*.deb)
echo "== $deb"

status=0
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
for package in libtcl8.6 libtk8.6 libcurl4 libicu72 fonts-liberation ca-certificates; do
  if [[ ", $depends," != *", $package "* && ", $depends," != *", $package,"* ]]; then
    echo "The package does not depend on $package" >&2
    status=1
  fi
done
contents=$(dpkg-deb -c "$deb" | awk '{ print $6 }')
for file in ./usr/bin/tradutor_srt ./usr/share/applications/tradutor-srt.desktop \
            ./usr/share/icons/hicolor/scalable/apps/tradutor-srt.svg \
            ./usr/share/icons/hicolor/256x256/apps/tradutor-srt.png; do
  if ! grep -qxF "$file" <<<"$contents"; then
    echo "The package lacks $file" >&2
    status=1
  fi
done
unpacked=$(mktemp -d)
trap 'rm -rf "$unpacked"' EXIT
dpkg-deb -x "$deb" "$unpacked"
desktop-file-validate "$unpacked/usr/share/applications/tradutor-srt.desktop" || status=1
[ $status -eq 0 ] || exit $status
echo "The package's dependencies, files and desktop entry are right"

$install_check || exit 0

echo "== Installing $deb"
export DEBIAN_FRONTEND=noninteractive
apt-get install -y -qq "./$deb" >/dev/null
trap 'rm -rf "$unpacked"; apt-get remove -y -qq tradutor-srt >/dev/null' EXIT
entry=/usr/share/applications/tradutor-srt.desktop
command=$(awk -F= '$1 == "Exec" { print $2; exit }' "$entry")
echo "The desktop entry starts: $command"
# shellcheck disable=SC2016 # the desktop entry's command, as it is written
in_xvfb bash -c '
  '"$command"' & pid=$!
  for _ in $(seq 1 60); do
    if xwininfo -root -tree | grep -qF "\"Tradução de Arquivos .srt\""; then
      echo "Its window appeared"; kill $pid; exit 0
    fi
    sleep 0.5
  done
  echo "No window appeared" >&2; kill $pid; exit 1'
