#!/usr/bin/env bash
# The window during a batch as Windows judges it, under wine: the real window
# and the real client (tradutor_window_driver traduzir-servico) translate a
# folder of four subtitles against a fake service that answers each request
# a second after it came, while tradutor_window_probe, another process, sends
# the window WM_NULL every 100 ms with SendMessageTimeoutW(SMTO_ABORTIFHUNG,
# 1 s). Windows calls a window hung when it leaves such a message unanswered
# for 5 seconds. The service also holds the answer to request N until this
# script puts a file named N in a release folder, so that what the script
# does "while request N is under way" it does while it is; and the probe
# judges the batch, once the window is gone, from what lasts: the outputs'
# times of writing against its own record of the pings and of when the
# window left the screen. No check depends on a poll catching a moment.
#   1. The whole batch: every ping answered; the log names the four outputs;
#      each output is the repaired translation with CR LF line ends; the
#      outputs were written one after another while the window was on the
#      screen, with pings answered between each one and the next; and the
#      window was drawn anew meanwhile: a picture of the screen taken while
#      the second request is held (one output) and one taken while the
#      fourth is held (three outputs) must differ (by the log's new lines;
#      the pictures are kept as BUILD_DIR/live-window-check/batch.*.png).
#   2. A close (WM_CLOSE, the X button or Alt+F4) posted once the first
#      output is there, while the second request is held: the program ends
#      (within 10 seconds, a guard: the window leaves the screen within a
#      fraction of a second, and wine takes about 2 s more to let it go),
#      with status 0, no summary in the log; the first output alone is
#      there and complete, no temporary file left, the sources unchanged.
# Wine now and then fails to start a program ("wine client error"): such a
# run is made once more; a check that fails is not.
#
# usage: check-live-window.sh BUILD_DIR tradutor_window_driver.exe tradutor_window_probe.exe
set -euo pipefail
here=$(dirname "$(realpath "$0")")
build=$(realpath -m "$1")
driver=$(realpath "$2")
probe=$(realpath "$3")

if [ -z "${TRADUTOR_IN_XVFB:-}" ]; then
  exec "$here/in-xvfb.sh" "$build" "$0" "$@"
fi

work=$build/live-window-check
files=4
latency_ms=1000
close_limit_ms=10000

source_name() { printf 'Episódio %d.srt' "$1"; }
output_name() { printf 'Episódio %d.pt.srt' "$1"; }
source_text() {  # number
  printf '1\n00:00:0%d,000 -> 00:00:0%d,500\nHello my friend, good morning.\n' "$1" "$1"
}
expected_output() {  # number
  printf '1\r\n00:00:0%d,000 --> 00:00:0%d,500\r\nOlá meu amigo, bom dia.\r\n' "$1" "$1"
}

# A fresh folder of the four sources under $work/NAME; prints its path.
make_folder() {  # name
  local folder="$work/$1/Temporada 1" i
  rm -rf "${work:?}/$1"
  mkdir -p "$folder"
  for ((i = 1; i <= files; i++)); do source_text "$i" >"$folder/$(source_name "$i")"; done
  echo "$folder"
}

# Runs the probe and the driver side by side on the folder $work/NAME, made
# afresh; the probe's arguments follow the folder's name. The answer to the
# first request is let go at once; in ping mode take_pictures lets the
# others go, in close mode no other is. Leaves the folder in $folder, the
# outputs in $work/NAME.{probe,driver}.{out,err}, the exit statuses in
# $probe_status and $driver_status, and in ping mode the pictures of
# take_pictures.
run() {  # name probe-mode [probe-args...]
  local name=$1 mode=$2 windows_folder releases probe_pid pictures_pid=
  shift 2
  folder=$(make_folder "$name")
  releases=$work/$name.releases
  rm -rf "$releases" "$work/$name".*.ppm
  mkdir -p "$releases"
  touch "$releases/1"
  # Wine's drive Z: is the root of the Linux file system.
  windows_folder="Z:${folder//\//\\}"
  probe_status=0
  driver_status=0
  if [ "$mode" = ping ]; then
    take_pictures "$folder" "$name" "$releases" &
    pictures_pid=$!
  fi
  "$here/wine-run.sh" "$build" "$probe" "$mode" "$windows_folder" "$@" \
    >"$work/$name.probe.out" 2>"$work/$name.probe.err" &
  probe_pid=$!
  "$here/wine-run.sh" "$build" "$driver" traduzir-servico "$windows_folder" "$latency_ms" \
    "Z:${releases//\//\\}" >"$work/$name.driver.out" 2>"$work/$name.driver.err" ||
    driver_status=$?
  wait "$probe_pid" || probe_status=$?
  if [ -n "$pictures_pid" ]; then
    kill "$pictures_pid" 2>/dev/null || true
    wait "$pictures_pid" 2>/dev/null || true
  fi
}

# waits until FOLDER holds COUNT outputs; false after a minute.
wait_for_outputs() {  # folder count
  local deadline=$((SECONDS + 60))
  until [ "$(find "$1" -maxdepth 1 -name '*.pt.srt' | wc -l)" -ge "$2" ]; do
    [ $SECONDS -lt $deadline ] || return 1
    sleep 0.05
  done
}

# Pictures of the screen (the window sits at its origin, there being no
# window manager) while the second request is held, the first output being
# there, and while the last is held, all but the last output being there:
# $work/NAME.first.ppm and $work/NAME.later.ppm. Each request is let go once
# its picture is taken (all of them, should an output not come).
take_pictures() {  # folder name releases
  local i
  if wait_for_outputs "$1" 1; then
    import -window root "ppm:$work/$2.first.ppm"
    touch "$3/2" "$3/3"
    if wait_for_outputs "$1" $((files - 1)); then
      import -window root "ppm:$work/$2.later.ppm"
    fi
  fi
  for ((i = 1; i <= files; i++)); do touch "$3/$i"; done
}

wine_failed_to_start() {  # name
  grep -qs 'wine client error' "$work/$1".*.err
}

# run, once more when it failed and wine said it could not start a program.
run_with_retry() {  # name probe-mode [probe-args...]
  run "$@"
  if { [ "$probe_status" -ne 0 ] || [ "$driver_status" -ne 0 ]; } && wine_failed_to_start "$1"; then
    echo "wine failed to start a program; running \"$1\" once more" >&2
    run "$@"
  fi
}

show() {  # name: what the probe and the driver printed
  local name=$1 part
  for part in probe.out probe.err driver.out driver.err; do
    [ -s "$work/$name.$part" ] || continue
    echo "--- $part" >&2
    tr -d '\r' <"$work/$name.$part" >&2
  done
}

# The probe's report line KEY, without its key.
report() {  # name key
  tr -d '\r' <"$work/$1.probe.out" | sed -n "s/^$2: //p" | head -n 1
}

# Checks that every output in $folder is complete; counts them in $written.
check_outputs() {  # name
  local i
  written=0
  for ((i = 1; i <= files; i++)); do
    [ -e "$folder/$(output_name "$i")" ] || continue
    written=$((written + 1))
    if ! cmp -s "$folder/$(output_name "$i")" <(expected_output "$i"); then
      echo "$1: $(output_name "$i") is not the expected CR LF translation:" >&2
      od -c "$folder/$(output_name "$i")" >&2
      status=1
    fi
  done
}

rm -rf "$work"
mkdir -p "$work"
status=0

# 1. The whole batch, pinged.
run_with_retry batch ping "$files"
if [ "$probe_status" -ne 0 ] || [ "$driver_status" -ne 0 ]; then
  echo "batch: the probe ended with status $probe_status, the driver with $driver_status" >&2
  status=1
fi
log=$(tr -d '\r' <"$work/batch.driver.out")
for ((i = 1; i <= files; i++)); do
  if [[ $log != *"O arquivo traduzido foi salvo como:"$'\n'"$(output_name "$i")"$'\n'* ]]; then
    echo "batch: the log does not say that $(output_name "$i") was written" >&2
    status=1
  fi
done
if [[ $log != *"$files tarefas foram concluídas com sucesso."* ]]; then
  echo "batch: the log has no summary of $files files" >&2
  status=1
fi
check_outputs batch
if [ "$written" -ne "$files" ]; then
  echo "batch: $written of $files outputs were written" >&2
  status=1
fi
# The probe's judgement, from the outputs' times of writing and its pings.
batch=$(report batch batch)
if [[ $batch != *"outputs written one after another while the window answered"* ]]; then
  echo "batch: the outputs did not come one after another while the window answered" \
    "(the probe: ${batch:-nothing})" >&2
  status=1
fi
# The log on the screen: the window's picture once the first output was
# there and once all but the last were must differ (by the later files'
# lines), as they could not if the window were not drawn during the batch.
changed=
if [ -f "$work/batch.first.ppm" ] && [ -f "$work/batch.later.ppm" ]; then
  changed=$(compare -metric AE "$work/batch.first.ppm" "$work/batch.later.ppm" null: 2>&1 || true)
  convert "$work/batch.first.ppm" -crop 760x520+0+0 +repage "$work/batch.first.png"
  convert "$work/batch.later.ppm" -crop 760x520+0+0 +repage "$work/batch.later.png"
  rm -f "$work"/batch.*.ppm
fi
if ! [[ $changed =~ ^[0-9]+$ ]] || [ "$changed" -eq 0 ]; then
  echo "batch: the window was not drawn anew between the first output and output" \
    "$((files - 1)) (pictures: $work/batch.{first,later}.png; compare said: ${changed:-nothing})" >&2
  status=1
fi
pings=$(report batch pings)
if [ $status -ne 0 ]; then
  show batch
  exit $status
fi
written_after=$(tr -d '\r' <"$work/batch.probe.out" | sed -n 's/^output [0-9]*: written after \([0-9]*\) ms.*/\1/p' |
  paste -sd ' ')
answered_between=$(tr -d '\r' <"$work/batch.probe.out" |
  sed -n 's/^between outputs .*: \([0-9]*\) pings answered$/\1/p' | paste -sd ' ')
echo "A batch of $files files at ${latency_ms} ms a request under wine: pings $pings;" \
  "the outputs written after $written_after ms, with $answered_between pings answered" \
  "between each and the next; $changed pixels of the window drawn anew in between" \
  "(pictures: $work/batch.{first,later}.png)"

# 2. A close once the first output is there.
run_with_retry close close
if [ "$probe_status" -ne 0 ] || [ "$driver_status" -ne 0 ]; then
  echo "close: the probe ended with status $probe_status, the driver with $driver_status" >&2
  status=1
fi
close_ms=$(report close 'close to process end' | sed -n 's/^\([0-9]*\) ms$/\1/p')
if [ -z "$close_ms" ] || [ "$close_ms" -gt "$close_limit_ms" ]; then
  echo "close: the program did not end within $((close_limit_ms / 1000)) s of the close" >&2
  status=1
fi
if grep -q 'tarefas foram concluídas' "$work/close.driver.out"; then
  echo "close: the batch ran to its end" >&2
  status=1
fi
check_outputs close
if [ "$written" -ne 1 ]; then
  echo "close: $written of $files outputs were written (expected the first alone)" >&2
  status=1
fi
for ((i = 1; i <= files; i++)); do
  if ! cmp -s "$folder/$(source_name "$i")" <(source_text "$i"); then
    echo "close: $(source_name "$i") was changed" >&2
    status=1
  fi
done
# Nothing else: a temporary file (".tradutor-*.tmp") left behind would be here.
others=$(cd "$folder" && find . -mindepth 1 ! -name 'Episódio [0-9].srt' ! -name 'Episódio [0-9].pt.srt')
if [ -n "$others" ]; then
  echo "close: the folder holds files that are neither sources nor outputs:" >&2
  echo "$others" >&2
  status=1
fi
if [ $status -ne 0 ]; then
  show close
  exit $status
fi
echo "Closed once the first output was there: the window left the screen" \
  "$(report close 'close to window off the screen') after the close, the program ended $close_ms ms after it," \
  "status 0, $written complete outputs of $files, no temporary file; pings $(report close pings)"
