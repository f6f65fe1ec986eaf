#!/usr/bin/env bash
# Runs the setup program silently under wine, as a user would install the
# program, and checks what it leaves: the program with everything it loads,
# a Start-menu entry that starts it, and an uninstaller that removes both.
#
# usage: check-setup.sh BUILD_DIR SETUP.exe
#            installs; prints the installed program's path (Linux side)
#        check-setup.sh BUILD_DIR --uninstall
#            runs the uninstaller and checks that it removed everything
set -euo pipefail
here=$(dirname "$(realpath "$0")")
build=$(realpath -m "$1")
drive_c=$build/wine/drive_c
# The setup program's default folder: "Program Files", 64-bit.
installed="$drive_c/Program Files/Tradução de Arquivos .srt"

run() { "$here/wine-run.sh" "$build" "$@"; }

# NSIS's uninstaller copies itself away and runs from there, so its end shows
# only by what it leaves: the program's folder and its Start-menu entry gone.
uninstall() {
  run "$installed/Desinstalar.exe" /S
  for _ in $(seq 1 120); do
    [ ! -e "$installed" ] && [ -z "$(start_menu_entry)" ] && return 0
    sleep 0.5
  done
  echo "The uninstaller left the program or its Start-menu entry behind" >&2
  return 1
}

# The Start-menu entry, for all users or for this one.
start_menu_entry() {
  find "$drive_c" -path '*Start Menu/Programs/*' -name 'Tradução de Arquivos .srt.lnk' -print -quit
}

files=(bin/tradutor_srt.exe bin/tcl86.dll bin/tk86.dll bin/zlib1.dll
       lib/tcl8.6/init.tcl lib/tk8.6/tk.tcl licencas.txt Desinstalar.exe)

check_installed() {
  local status=0 file shortcut
  for file in "${files[@]}"; do
    if [ ! -f "$installed/$file" ]; then
      echo "The setup program did not install $file" >&2
      status=1
    fi
  done
  shortcut=$(start_menu_entry)
  if [ -z "$shortcut" ]; then
    echo "The setup program made no Start-menu entry \"Tradução de Arquivos .srt\"" >&2
    status=1
  elif ! strings -e l "$shortcut" | grep -q 'tradutor_srt\.exe'; then
    echo "The Start-menu entry does not start tradutor_srt.exe: $shortcut" >&2
    status=1
  fi
  return $status
}

if [ "$2" = "--uninstall" ]; then
  uninstall
  echo "The uninstaller removed the program and its Start-menu entry" >&2
  exit 0
fi
setup=$(realpath "$2")

# What an earlier run installed is uninstalled first. Had its folder been
# removed by hand, the setup program would refuse to go on (it offers to run
# an uninstaller that is gone), so its record is removed too.
if [ -f "$installed/Desinstalar.exe" ]; then
  uninstall
fi
run reg delete \
  'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Tradução de Arquivos .srt' /f \
  >/dev/null 2>&1 || true

run "$setup" /S  # silent
check_installed
echo "The setup program installed the program in ${installed#"$drive_c/"}," \
  "with the Start-menu entry $(start_menu_entry | sed "s|^$drive_c/||")" >&2
echo "$installed/bin/tradutor_srt.exe"
