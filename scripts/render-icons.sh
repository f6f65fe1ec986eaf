#!/usr/bin/env bash
# Renders the program's icon (packaging/tradutor-srt.svg) into the PNG that
# Linux desktops use and the .ico that Windows uses. Both are committed, so a
# build needs neither tool; run this after changing the SVG.
# Needs Debian's librsvg2-bin and imagemagick.
set -euo pipefail
cd "$(dirname "$0")/../packaging"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for size in 16 24 32 48 64 256; do
  rsvg-convert -w "$size" -h "$size" tradutor-srt.svg -o "$work/$size.png"
done
cp "$work/256.png" tradutor-srt.png
convert "$work"/{16,24,32,48,64,256}.png windows/tradutor-srt.ico
