#!/usr/bin/env bash
# Makes the pictures in docs/, under private virtual X servers:
#   docs/screenshot.png          the program's window after a batch over a
#                                small sample folder (the program's own
#                                start-up, menus and commands; only the
#                                translation service is replaced by a stand-in
#                                that returns the text as it is, so no network
#                                is needed),
#   docs/screenshot-setup.png    the Windows setup program's welcome page,
#   docs/screenshot-windows.png  the installed Windows program's window,
# the last two from the setup program that scripts/windows.sh made (run it
# first). Not part of the test suite, which writes nothing into docs/.
set -euo pipefail
# shellcheck source=scripts/lib.sh
source "$(dirname "$0")/lib.sh"

bash scripts/install-deps.sh
build_preset dev --target tradutor_window_driver >/dev/null

sample="$(mktemp -d)"
trap 'rm -rf "$sample"' EXIT

printf '1\n00:00:01,000 --> 00:00:04,000\nGood evening.\n\n2\n00:00:05,000 --> 00:00:08,000\nWhere were you?\n' \
  >"$sample/Filme.srt"
# Long enough to go to the service in more than one block.
for cue in $(seq 1 120); do
  printf '%d\n00:%02d:%02d,000 --> 00:%02d:%02d,500\nThis is line number %d of the episode.\n\n' \
    "$cue" $((cue / 60)) $((cue % 60)) $((cue / 60)) $((cue % 60)) "$cue"
done >"$sample/Episódio 01.srt"
# An earlier translation, which is reported and left alone.
cp "$sample/Filme.srt" "$sample/Episódio 02.pt.srt"
printf 'não é uma legenda\n' >"$sample/notas.txt"

mkdir -p docs
in_xvfb build/dev/app/testing/tradutor_window_driver screenshot "$sample" docs/screenshot.png
echo "docs/screenshot.png"

windows=build/windows
setup=$(find "$windows/dist" -maxdepth 1 -name 'tradutor-srt-*-win64.exe' -print -quit 2>/dev/null || true)
if [ -z "$setup" ]; then
  echo "No Windows setup program in $windows/dist: run scripts/windows.sh first" \
    "for docs/screenshot-setup.png and docs/screenshot-windows.png" >&2
  exit 1
fi
bash scripts/windows/check-window.sh "$windows" "$setup" docs/screenshot-setup.png \
  "Instalação do programa Tradução de Arquivos .srt"
installed=$(bash scripts/windows/check-setup.sh "$windows" "$setup")
bash scripts/windows/check-window.sh "$windows" "$installed" docs/screenshot-windows.png
bash scripts/windows/check-setup.sh "$windows" --uninstall
