#!/usr/bin/env bash
# Runs clang-tidy, with the repository's .clang-tidy, over the project's own
# .cpp files as the dev build compiles them (build/dev/compile_commands.json;
# the fuzz targets are in it, as the suite replays their corpora). Any
# finding fails, with the findings printed; the whole output goes to
# build/dev/tidy.log. The test command runs it after the dev build.
set -euo pipefail
# shellcheck source=scripts/lib.sh
source "$(dirname "$0")/lib.sh"

bash scripts/install-deps.sh
database=build/dev/compile_commands.json
[ -f "$database" ] || cmake --preset dev >/dev/null

# The project's folders, at the root; never the build's own files.
# shellcheck disable=SC2001 # a class of characters, each escaped
root_pattern=$(sed 's/[][\.*^$+?(){}|]/\\&/g' <<<"$repo_root")
files="^$root_pattern/(app|translation|google|testing|bench|fuzz)/.*\\.cpp\$"
count=$(grep -o '"file": *"[^"]*"' "$database" | sed 's/^"file": *"//; s/"$//' |
  sort -u | grep -cE "$files" || true)
if [ "$count" -eq 0 ]; then
  echo "clang-tidy: no file of the project in $database" >&2
  exit 1
fi

log=build/dev/tidy.log
started=$SECONDS
status=0
# run-clang-tidy colours clang-tidy's output; the log goes without.
run-clang-tidy-14 -clang-tidy-binary clang-tidy-14 -p build/dev -quiet -j "$(nproc)" \
  "$files" 2>&1 | sed 's/\x1b\[[0-9;]*m//g' >"$log" || status=$?
# A finding is an error (WarningsAsErrors), which fails clang-tidy; a warning
# in the log fails the run too. A header's finding shows once.
findings=$(grep -E '^.+:[0-9]+:[0-9]+: (warning|error): ' "$log" | sort -u || true)
if [ $status -ne 0 ] || [ -n "$findings" ]; then
  echo "clang-tidy: findings in the project's code (with their code in $log):" >&2
  if [ -n "$findings" ]; then
    echo "$findings" >&2
  else
    grep -vE '^clang-tidy-14 |^[0-9]+ warnings? generated' "$log" >&2 || true
  fi
  exit 1
fi
echo "clang-tidy: no finding in $count files ($((SECONDS - started)) s)"
