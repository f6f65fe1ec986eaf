#!/usr/bin/env bash
# The road of one file on Windows, under wine: the real window and its Tcl/Tk,
# the folder dialog's answer, the batch, the disk (tradutor_window_driver).
# The folder and the file have accented names; the output must be
# "Ação.pt.srt" beside the source, with CR LF line ends and its time lines
# repaired, and the log must name it. The translator is either
#   scripted  a scripted one, on a file of one cue; or
#   service   the real translation client: libcurl on Schannel, trusting the
#             certificate of a fake service (run inside the driver) through
#             the Windows certificate store, a POST body per block and one
#             kept-alive connection for the file's blocks. The file's text is
#             long enough for more than one block. The fake must have been
#             reached over HTTPS, by POST, on one connection; and the store
#             must hold no certificate of the run after.
#
# usage: check-batch.sh BUILD_DIR tradutor_window_driver.exe scripted|service
set -euo pipefail
here=$(dirname "$(realpath "$0")")
build=$(realpath -m "$1")
driver=$(realpath "$2")
translator=$3

case $translator in
  scripted)
    work=$build/batch-check
    command=traduzir
    ;;
  service)
    work=$build/https-batch-check
    command=traduzir-servico
    ;;
  *)
    echo "usage: check-batch.sh BUILD_DIR tradutor_window_driver.exe scripted|service" >&2
    exit 2
    ;;
esac

folder="$work/Legendas de São João"
rm -rf "$work"
mkdir -p "$folder"
if [ "$translator" = scripted ]; then
  printf '1\n00:00:01,000 -> 00:00:02,000\nola mundo\n' >"$folder/Ação.srt"
  expected() { printf '1\r\n00:00:01,000 --> 00:00:02,000\r\nOLA MUNDO\r\n'; }
else
  # 150 cues of about 60 characters: two blocks of at most 5000.
  cues=150
  cue_times() {  # number
    printf '00:%02d:%02d,000 --> 00:%02d:%02d,500' $(($1 / 60)) $(($1 % 60)) $(($1 / 60)) $(($1 % 60))
  }
  for ((i = 1; i <= cues; i++)); do
    [ "$i" -gt 1 ] && printf '\n'
    printf '%d\n%s\nHello my friend, good morning.\n' "$i" "$(cue_times "$i")"
  done >"$folder/Ação.srt"
  expected() {
    for ((i = 1; i <= cues; i++)); do
      [ "$i" -gt 1 ] && printf '\r\n'
      printf '%d\r\n%s\r\nOlá meu amigo, bom dia.\r\n' "$i" "$(cue_times "$i")"
    done
  }

  # shellcheck source=scripts/windows/registry.sh
  source "$here/registry.sh"
  root_store='HKCU\Software\Microsoft\SystemCertificates\Root\Certificates'
  # The certificates in the store, sorted; nothing when the store has no key
  # yet. A reg that fails ends the check.
  roots() {
    local listing status=0
    listing=$(reg_key "$build" "$root_store") || status=$?
    [ $status -le 1 ] || return 1
    sort <<<"$listing"
  }
  roots_before=$(roots)
fi
# Wine's drive Z: is the root of the Linux file system.
windows_folder="Z:${folder//\//\\}"

output=$("$here/in-xvfb.sh" "$build" "$here/wine-run.sh" "$build" "$driver" "$command" \
  "$windows_folder" | tr -d '\r')

status=0
expected_log='O arquivo traduzido foi salvo como:
Ação.pt.srt

1 tarefas foram concluídas com sucesso.'
if [[ $output != *"$expected_log"* ]]; then
  echo "The log does not say that Ação.pt.srt was written. The driver printed:" >&2
  echo "$output" >&2
  status=1
fi

if [ "$translator" = service ]; then
  if [[ $output != *$'\nservice: https://127.0.0.1:'* ]]; then
    echo "The fake service was not reached over HTTPS. The driver printed:" >&2
    echo "$output" >&2
    status=1
  fi
  requests=$(grep '^request ' <<<"$output" || true)
  count=$(grep -c . <<<"$requests" || true)
  others=$(grep -v ': POST /translate_a/single, connection 1$' <<<"$requests" || true)
  if [ "$count" -lt 2 ] || [ -n "$others" ]; then
    echo "The file's blocks were not sent as POSTs on one connection; the fake received:" >&2
    echo "${requests:-(nothing)}" >&2
    status=1
  fi

  roots_after=$(roots)
  if [ "$roots_after" != "$roots_before" ]; then
    echo "The test certificate was left in the Windows certificate store ($root_store)" >&2
    status=1
  fi
fi

target="$folder/Ação.pt.srt"
if [ ! -f "$target" ]; then
  echo "No Ação.pt.srt was written; the folder holds:" >&2
  ls -la "$folder" >&2
  exit 1
fi
if ! cmp -s "$target" <(expected); then
  echo "Ação.pt.srt is not the expected CR LF text:" >&2
  diff <(expected | od -c) <(od -c "$target") | head -n 20 >&2
  status=1
fi
if [ $status -eq 0 ]; then
  if [ "$translator" = service ]; then
    echo "Ação.srt was translated over HTTPS (Schannel, $count POSTs on one connection) into Ação.pt.srt, with CR LF line ends"
  else
    echo "Ação.srt was translated into Ação.pt.srt, with CR LF line ends"
  fi
fi
exit $status
