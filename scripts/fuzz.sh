#!/usr/bin/env bash
# Builds the libFuzzer targets (the `fuzz` preset: clang with the address and
# undefined-behaviour sanitizers) and runs each for a bounded time.
#
#   bash scripts/fuzz.sh                        every target, 60 seconds each
#   FUZZ_SECONDS=600 bash scripts/fuzz.sh repair  one target, 10 minutes
#
# Each target starts from its seeds in fuzz/corpus/<target>/ and keeps the
# inputs it finds in build/fuzz/found/<target>/. A failed check, a sanitizer
# report, an input slower than 10 seconds or a run over 2 GB of memory is a
# crash: its input is left in build/fuzz/artifacts/ and the script fails.
# Such an input belongs in fuzz/corpus/<target>/ (the normal test suite
# replays that folder) and in a unit test beside the code it broke.
set -euo pipefail
# shellcheck source=scripts/lib.sh
source "$(dirname "$0")/lib.sh"

bash scripts/install-deps.sh --fuzz
build_preset fuzz

seconds="${FUZZ_SECONDS:-60}"
if [ $# -gt 0 ]; then
  targets=("$@")
else
  targets=()
  for source in fuzz/*_fuzzer.cpp; do
    name="$(basename "$source")"
    targets+=("${name%_fuzzer.cpp}")
  done
fi

# From llvm-14, installed above: sanitizer reports with file names and lines.
export ASAN_SYMBOLIZER_PATH=/usr/bin/llvm-symbolizer-14
mkdir -p build/fuzz/artifacts
failed=()
for target in "${targets[@]}"; do
  work="build/fuzz/found/$target"
  mkdir -p "$work"
  echo "== $target: $seconds s"
  options=(-max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=12000
           -print_final_stats=1 -artifact_prefix="build/fuzz/artifacts/$target-")
  [ -f "fuzz/$target.dict" ] && options+=(-dict="fuzz/$target.dict")
  if ! "build/fuzz/fuzz/${target}_fuzzer" "${options[@]}" "$work" "fuzz/corpus/$target" \
      >"build/fuzz/$target.log" 2>&1; then
    failed+=("$target")
    tail -n 40 "build/fuzz/$target.log"
  fi
  grep -E '^stat::number_of_executed_units|^Done' "build/fuzz/$target.log" || true
done

if [ ${#failed[@]} -gt 0 ]; then
  echo "Fuzzing found a fault in: ${failed[*]} (inputs in build/fuzz/artifacts/)" >&2
  exit 1
fi
echo "No fault found in: ${targets[*]}"
