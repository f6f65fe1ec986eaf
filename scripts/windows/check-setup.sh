#!/usr/bin/env bash
# Runs the setup program silently under wine, as a user would install the
# program, and checks what it leaves: the program with everything it loads,
# the Start-menu folder with its two entries, the entry in Windows' installed
# programs, no desktop shortcut (the finish page offers it, unchecked); and
# that the uninstaller removes all of it. A folder of the user's subtitles,
# made before, must come through every step as it was.
#
# usage: check-setup.sh BUILD_DIR SETUP.exe
#            installs afresh; prints the installed program's path (Linux side)
#        check-setup.sh BUILD_DIR --upgrade SETUP.exe
#            installs again over what is installed, with no uninstall first
#        check-setup.sh BUILD_DIR --uninstall
#            runs the uninstaller and checks that it removed everything
set -euo pipefail
here=$(dirname "$(realpath "$0")")
build=$(realpath -m "$1")
drive_c=$build/wine/drive_c
name="Tradução de Arquivos .srt"
# The setup program's default folder: "Program Files", 64-bit.
installed="$drive_c/Program Files/$name"
uninstall_key="HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\$name"
# The user's own subtitles: one folder in the public documents, one beside
# the program's folder.
subtitles=("$drive_c/users/Public/Documents/Minhas legendas" "$drive_c/Program Files/Legendas")
subtitles_sum=$build/check-setup-subtitles.sum

run() { "$here/wine-run.sh" "$build" "$@"; }

# The Start-menu folder, for all users or for this one.
start_menu() {
  find "$drive_c" -path '*Start Menu/Programs/*' -type d -name "$name" -print -quit
}

desktop_shortcuts() {
  find "$drive_c/users" -path '*/Desktop/*' -name "$name.lnk"
}

# shellcheck source=scripts/windows/registry.sh
source "$here/registry.sh"

# Whether the installed programs hold the entry; a reg that fails ends the check.
registered() {
  local status=0
  reg_key "$build" "$uninstall_key" >/dev/null || status=$?
  [ $status -le 1 ] || exit 1
  return $status
}

# The uninstall entry's values, one "NAME"="VALUE" a line (as `reg export`
# writes them, in UTF-16: `reg query` prints the names in the console's code
# page, which has no "ç").
registry_entry() {
  local file=$build/check-setup.reg
  rm -f "$file"
  run reg export "$uninstall_key" "Z:${file//\//\\}" /y >/dev/null 2>&1 &&
    iconv -f UTF-16 -t UTF-8 "$file" | tr -d '\r'
}

make_subtitles() {
  local folder
  for folder in "${subtitles[@]}"; do
    mkdir -p "$folder"
    printf '1\r\n00:00:01,000 --> 00:00:02,000\r\nGood evening.\r\n' >"$folder/Filme.srt"
    printf '1\r\n00:00:01,000 --> 00:00:02,000\r\nBoa noite.\r\n' >"$folder/Filme.pt.srt"
  done
  (cd "$drive_c" && find "${subtitles[@]#"$drive_c/"}" -type f -print0 | sort -z |
    xargs -0 sha256sum) >"$subtitles_sum"
}

check_subtitles() {
  if ! (cd "$drive_c" && sha256sum --quiet -c "$subtitles_sum"); then
    echo "The user's subtitles were changed ($1)" >&2
    return 1
  fi
}

# NSIS's uninstaller copies itself away and runs from there, so its end shows
# only by what it leaves: the program's folder, its Start-menu folder and its
# entry in the installed programs gone.
uninstall() {
  run "$installed/Desinstalar.exe" /S
  for _ in $(seq 1 120); do
    if [ ! -e "$installed" ] && [ -z "$(start_menu)" ] && ! registered; then
      return 0
    fi
    sleep 0.5
  done
  echo "The uninstaller left behind:" >&2
  [ ! -e "$installed" ] || find "$installed" >&2
  [ -z "$(start_menu)" ] || find "$(start_menu)" >&2
  ! registered || echo "the entry $uninstall_key" >&2
  return 1
}

files=(bin/tradutor_srt.exe bin/tcl86.dll bin/tk86.dll bin/zlib1.dll
       lib/tcl8.6/init.tcl lib/tk8.6/tk.tcl licencas.txt Desinstalar.exe)

check_installed() {
  local status=0 file folder entry value
  for file in "${files[@]}"; do
    if [ ! -f "$installed/$file" ]; then
      echo "The setup program did not install $file" >&2
      status=1
    fi
  done

  folder=$(start_menu)
  if [ -z "$folder" ]; then
    echo "The setup program made no Start-menu folder \"$name\"" >&2
    status=1
  else
    for entry in "$name.lnk:tradutor_srt\.exe" "Desinstalar.lnk:Desinstalar\.exe"; do
      if [ ! -f "$folder/${entry%%:*}" ]; then
        echo "The Start-menu folder has no entry ${entry%%:*}" >&2
        status=1
      elif ! strings -e l "$folder/${entry%%:*}" | grep -q "${entry#*:}"; then
        echo "The Start-menu entry ${entry%%:*} does not start ${entry#*:}" >&2
        status=1
      fi
    done
  fi

  entry=$(registry_entry)
  for value in "\"DisplayName\"=\"$name\"" "\"Publisher\"=\"Tradutor de legendas\"" \
    "\"UninstallString\"=\"\\\"C:\\\\Program Files\\\\$name\\\\Desinstalar.exe\\\"\""; do
    if ! grep -qxF -- "$value" <<<"$entry"; then
      echo "The installed programs' entry \"$name\" has no $value:" >&2
      echo "$entry" >&2
      status=1
    fi
  done

  if [ -n "$(desktop_shortcuts)" ]; then
    echo "A silent setup made a desktop shortcut: $(desktop_shortcuts)" >&2
    status=1
  fi
  return $status
}

case "$2" in
  --uninstall)
    uninstall
    check_subtitles "uninstall"
    if [ -n "$(desktop_shortcuts)" ]; then
      echo "The uninstaller left a desktop shortcut behind" >&2
      exit 1
    fi
    echo "The uninstaller removed the program, its Start-menu folder and its entry" >&2
    exit 0
    ;;
  --upgrade)
    [ -f "$installed/Desinstalar.exe" ] || { echo "Nothing installed to upgrade" >&2; exit 1; }
    run "$(realpath "$3")" /S
    check_installed
    check_subtitles "upgrade"
    echo "The setup program installed over the earlier install" >&2
    exit 0
    ;;
esac
setup=$(realpath "$2")

# What an earlier run installed is uninstalled first; had its folder been
# removed by hand, its record is removed too.
if [ -f "$installed/Desinstalar.exe" ]; then
  uninstall
fi
if registered; then run reg delete "$uninstall_key" /f >/dev/null; fi
make_subtitles

run "$setup" /S # silent
check_installed
echo "The setup program installed the program in ${installed#"$drive_c/"}," \
  "with the Start-menu folder $(start_menu | sed "s|^$drive_c/||")" >&2
echo "$installed/bin/tradutor_srt.exe"
