#!/usr/bin/env bash
# Renders the program's icon (packaging/tradutor-srt.svg) into the PNG that
# Linux desktops use, the .ico that Windows uses and the two pictures of the
# Windows setup program (164x314 beside its welcome page, 150x57 in the header
# of its other pages; 24-bit BMP, as NSIS wants them). All are committed, so a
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
convert -size 164x314 gradient:'#eceff1'-'#1e88e5' \
  \( tradutor-srt.png -resize 124x124 \) -gravity north -geometry +0+36 -composite \
  -alpha off -type TrueColor BMP3:windows/setup-welcome.bmp
convert -size 150x57 xc:white \
  \( tradutor-srt.png -resize 48x48 \) -gravity east -geometry +6+0 -composite \
  -alpha off -type TrueColor BMP3:windows/setup-header.bmp
