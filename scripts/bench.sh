#!/usr/bin/env bash
# Builds the release preset, runs every benchmark and prints one table of
# the figures with their targets. Each benchmark's own details go to
# build/release/bench/report.txt (docs/performance.md says how to read them).
# The start-up and live-window benchmarks run under a private virtual X
# server. Takes about three minutes. It measures; it never fails on a figure.
set -euo pipefail
# shellcheck source=scripts/lib.sh
source "$(dirname "$0")/lib.sh"

bash scripts/install-deps.sh
build_preset release -DTRADUTOR_BUILD_BENCH=ON

bin=build/release/bench
report=$bin/report.txt
wish=$(command -v wish8.6 || command -v wish)
: >"$report"
run() {
  echo "== $*" >>"$report"
  if ! "$@" >>"$report" 2>&1; then
    echo "failed: $* (see the report)"
  fi
  echo >>"$report"
}

echo "Running the benchmarks; details in $report"
run "$bin/bench_requests"
run "$bin/bench_service"
run "$bin/bench_local_path"
run "$bin/bench_memory"
run "$bin/bench_encodings"
run in_xvfb "$bin/bench_startup" build/release/app/tradutor_srt "$wish" \
  bench/startup_reference.tcl "$bin/bench_startup_window_only"
run in_xvfb "$bin/bench_live_window" build/release/app/testing/tradutor_window_driver

echo
awk -F'\t' '
  BEGIN { printf "%-3s %-72s %10s %9s  %s\n", "#", "figure", "measured", "target", "" }
  $1 == "FIGURE" { printf "%-3s %-72s %10s %9s  %s\n", $2, $3, $4, $5, $6; rows++ }
  END { if (rows != 16) printf "\n%d figure lines instead of 16: see the report\n", rows }
' "$report"
