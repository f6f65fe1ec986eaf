#!/usr/bin/env bash
# Runs clang-tidy, with the repository's .clang-tidy, over the project's own
# .cpp files as the dev build compiles them (build/dev/compile_commands.json;
# the fuzz targets are in it, as the suite replays their corpora). Any
# finding fails, with the findings printed; the whole output goes to
# build/dev/tidy.log. The test command runs it in the background from its start.
#
# A file clang-tidy found nothing in is remembered in a cache outside the
# checkout (TRADUTOR_CACHE_DIR, by default ~/.cache/tradutor-srt, in tidy/),
# under a key made of clang-tidy's version, .clang-tidy and the file as the
# compiler sees it (preprocessed with its own flags: every header it includes
# is in it, the checkout's own folder written out of it, so that every clone
# shares the key); such a file is not looked at again until one of them
# changes.
set -euo pipefail
# shellcheck source=scripts/lib.sh
source "$(dirname "$0")/lib.sh"

bash scripts/install-deps.sh
database=build/dev/compile_commands.json
[ -f "$database" ] || cmake --preset dev >/dev/null
cache_root=${TRADUTOR_CACHE_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/tradutor-srt}
cache=$cache_root/tidy
mkdir -p "$cache"

# The project's folders, at the root; never the build's own files.
# shellcheck disable=SC2001 # a class of characters, each escaped
root_pattern=$(sed 's/[][\.*^$+?(){}|]/\\&/g' <<<"$repo_root")
files="^$root_pattern/(app|translation|disk|google|testing|bench|fuzz)/.*\\.cpp\$"

commands=build/dev/tidy-commands.tsv
cmake -DDATABASE="$database" -DOUTPUT="$commands" -P scripts/tidy-commands.cmake
salt=$({ clang-tidy-14 --version; cat .clang-tidy; } | sha256sum | cut -c 1-64)

# key_of FILE DIRECTORY COMMAND: prints "KEY FILE", KEY being the cache's
# name for the file as it is now.
key_of() {
  local file=$1 directory=$2 command=$3 key
  # The compile command, made to print the preprocessed file instead.
  command=$(sed -E 's/ -o [^ ]+/ -o -/; s/ -MT [^ ]+//g; s/ -MF [^ ]+//g; s/ -MD//g' <<<"$command")
  key=$(set -o pipefail && cd "$directory" && eval "$command -E -P" 2>/dev/null |
    ROOT=$repo_root perl -pe 's/\Q$ENV{ROOT}\E/\@ROOT\@/g' | { cat; echo "$salt"; } |
    sha256sum | cut -c 1-64) || key=unknown
  echo "$key $file"
}
export -f key_of
export salt repo_root

started=$SECONDS
keys=build/dev/tidy-keys.txt
FILES=$files awk -F '\t' '$1 ~ ENVIRON["FILES"] && !seen[$1]++' "$commands" |
  tr '\t\n' '\0\0' | xargs -0 -n 3 -P "$(nproc)" bash -c 'key_of "$@"' _ >"$keys"
count=$(wc -l <"$keys")
if [ "$count" -eq 0 ]; then
  echo "clang-tidy: no file of the project in $database" >&2
  exit 1
fi
to_check=()
while read -r key file; do
  [ "$key" != unknown ] && [ -f "$cache/$key" ] || to_check+=("$key" "$file")
done <"$keys"

# check_file KEY FILE: runs clang-tidy over FILE, its output in the log
# folder; a file clang-tidy found nothing in is remembered at once, so that a
# finding in another file does not make it be looked at again.
check_file() {
  local key=$1 file=$2 output status=0
  output=$logs/$(sha256sum <<<"$file" | cut -c 1-16).log
  { echo "clang-tidy-14 $file"; clang-tidy-14 -p build/dev --quiet "$file" 2>&1 || status=$?; } \
    >"$output"
  if [ $status -eq 0 ] && ! grep -qE "$finding" "$output"; then
    [ "$key" = unknown ] || : >"$cache/$key"
  fi
  return $status
}
# A finding is an error (WarningsAsErrors), which fails clang-tidy; a warning
# in a file's output fails the run too.
finding='^.+:[0-9]+:[0-9]+: (warning|error): '
logs=build/dev/tidy
rm -rf "$logs"
mkdir -p "$logs"
export -f check_file
export finding logs cache

log=build/dev/tidy.log
status=0
if [ ${#to_check[@]} -gt 0 ]; then
  printf '%s\0' "${to_check[@]}" | xargs -0 -n 2 -P "$(nproc)" bash -c 'check_file "$@"' _ ||
    status=$?
fi
cat "$logs"/*.log >"$log" 2>/dev/null || : >"$log"
# A header's finding shows once.
findings=$(grep -E "$finding" "$log" | sort -u || true)
if [ $status -ne 0 ] || [ -n "$findings" ]; then
  echo "clang-tidy: findings in the project's code (with their code in $log):" >&2
  if [ -n "$findings" ]; then
    echo "$findings" >&2
  else
    grep -vE '^clang-tidy-14 |^[0-9]+ warnings? generated' "$log" >&2 || true
  fi
  exit 1
fi
echo "clang-tidy: no finding in $count files, $((count - ${#to_check[@]} / 2)) of them unchanged" \
  "since an earlier run ($((SECONDS - started)) s)"
