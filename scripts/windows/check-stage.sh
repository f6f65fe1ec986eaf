#!/usr/bin/env bash
# Checks the staged Windows folder: every file the program loads is there,
# with the licence of every library it holds, the program needs no DLL beyond
# Windows' own (WinHTTP among them, for the proxy settings), Tcl's, Tk's and
# zlib's, and nothing of OpenSSL is in it.
#
# usage: check-stage.sh STAGE_DIR
set -euo pipefail
stage=$(realpath "$1")

status=0
for file in bin/tradutor_srt.exe bin/tcl86.dll bin/tk86.dll bin/zlib1.dll \
            lib/tcl8.6/init.tcl lib/tk8.6/tk.tcl licencas.txt; do
  if [ ! -f "$stage/$file" ]; then
    echo "Missing from the staged folder: $file" >&2
    status=1
  fi
done

# The licence of every library in the program or beside it (ICU and curl
# are linked in) is in the notice.
for library in tcl tk zlib curl icu mingw-w64 nlohmann-json utfcpp; do
  if [ -f "$stage/licencas.txt" ] &&
     ! grep -qF "==================== $library ====================" "$stage/licencas.txt"; then
    echo "licencas.txt lacks the licence of $library" >&2
    status=1
  fi
done

# DLLs that Windows itself provides; anything else must be shipped in bin/.
system_dlls='^(kernel32|user32|gdi32|advapi32|shell32|ole32|oleaut32|comdlg32|comctl32|imm32|ws2_32|crypt32|secur32|winhttp|bcrypt|normaliz|wldap32|iphlpapi|msvcrt|ucrtbase|api-ms-win-.*|shlwapi|uxtheme|version|winmm|netapi32|userenv|dwmapi|rpcrt4)\.dll$'
for binary in "$stage"/bin/*.exe "$stage"/bin/*.dll; do
  # Every Windows program and DLL loads at least kernel32.dll: no DLL named
  # means that objdump could not read the file.
  if ! headers=$(x86_64-w64-mingw32-objdump -p "$binary"); then
    echo "objdump could not read $binary" >&2
    status=1
    continue
  fi
  dlls=$(awk '/DLL Name:/ { print $3 }' <<<"$headers")
  if [ -z "$dlls" ]; then
    echo "objdump names no DLL that $(basename "$binary") loads" >&2
    status=1
  fi
  while read -r dll; do
    [ -n "$dll" ] || continue
    lower=${dll,,}
    if [[ ! $lower =~ $system_dlls ]] && [ ! -f "$stage/bin/$dll" ]; then
      echo "$(basename "$binary") needs $dll, which is not shipped" >&2
      status=1
    fi
  done <<<"$dlls"
done
# The program is on Windows' own TLS: nothing of OpenSSL is shipped.
if find "$stage" -iname '*ssl*' -o -iname 'libcrypto*' | grep -q .; then
  echo "OpenSSL files in the staged folder:" >&2
  find "$stage" -iname '*ssl*' -o -iname 'libcrypto*' >&2
  status=1
fi
if grep -q -a -e 'OpenSSL [0-9]' -e 'OPENSSL_' "$stage/bin/tradutor_srt.exe"; then
  echo "tradutor_srt.exe holds OpenSSL's code" >&2
  status=1
fi
[ $status -eq 0 ] && echo "Staged folder complete: $stage"
exit $status
