#!/usr/bin/env bash
# The road of one file on Windows, under wine: the real window and its Tcl/Tk,
# the folder dialog's answer, the batch, the disk, with a scripted translator
# (tradutor_window_driver). The folder and the file have accented names; the
# output must be "Ação.pt.srt" beside the source, with CR LF line ends and
# its time line repaired, and the log must name it.
#
# usage: check-batch.sh BUILD_DIR tradutor_window_driver.exe
set -euo pipefail
here=$(dirname "$(realpath "$0")")
build=$(realpath -m "$1")
driver=$(realpath "$2")

folder="$build/batch-check/Legendas de São João"
rm -rf "$build/batch-check"
mkdir -p "$folder"
printf '1\n00:00:01,000 -> 00:00:02,000\nola mundo\n' >"$folder/Ação.srt"
# Wine's drive Z: is the root of the Linux file system.
windows_folder="Z:${folder//\//\\}"

log=$("$here/in-xvfb.sh" "$build" "$here/wine-run.sh" "$build" "$driver" traduzir "$windows_folder" |
  tr -d '\r')

status=0
expected_log='O arquivo traduzido foi salvo como:
Ação.pt.srt

1 tarefas foram concluídas com sucesso.'
if [[ $log != *"$expected_log"* ]]; then
  echo "The log does not say that Ação.pt.srt was written. It holds:" >&2
  echo "$log" >&2
  status=1
fi
output="$folder/Ação.pt.srt"
if [ ! -f "$output" ]; then
  echo "No Ação.pt.srt was written; the folder holds:" >&2
  ls -la "$folder" >&2
  exit 1
fi
if ! cmp -s "$output" <(printf '1\r\n00:00:01,000 --> 00:00:02,000\r\nOLA MUNDO\r\n'); then
  echo "Ação.pt.srt is not the expected CR LF text:" >&2
  od -c "$output" >&2
  status=1
fi
[ $status -eq 0 ] && echo "Ação.srt was translated into Ação.pt.srt, with CR LF line ends"
exit $status
