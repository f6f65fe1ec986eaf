#!/usr/bin/env bash
# Installs what is needed, builds and runs the whole test suite: the suite
# under AddressSanitizer and UndefinedBehaviorSanitizer, the Windows build and
# its tests under wine (scripts/windows.sh), then the dev build, then
# clang-tidy over the project's code (scripts/tidy.sh). The window's tests run
# under a private virtual X server. In a git work tree, a run that leaves it
# changed (a tracked file written, an untracked file that is not ignored)
# fails, naming the files.
#
#   bash scripts/test.sh              everything
#   bash scripts/test.sh -R FaultTest only the dev build, with these CTest arguments
set -euo pipefail
# shellcheck source=scripts/lib.sh
source "$(dirname "$0")/lib.sh"

# Each file git status reports (changed, or untracked and not ignored), with
# its content's hash: a file that was already changed and is written again
# shows too.
tree_state() {
  local entry
  git status --porcelain=v1 -z --untracked-files=all --no-renames |
    while IFS= read -r -d '' entry; do
      printf '%s\t%s\n' "$entry" "$(git hash-object -- "${entry:3}" 2>/dev/null || echo gone)"
    done | LC_ALL=C sort
}

in_git=false
if command -v git >/dev/null && git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  in_git=true
  tree_before=$(tree_state)
fi

check_tree() {
  $in_git || return 0
  local changed
  changed=$(LC_ALL=C comm -13 <(echo "$tree_before") <(tree_state) | cut -f 1)
  if [ -n "$changed" ]; then
    echo "The test run changed these files of the work tree (git status --porcelain):" >&2
    echo "$changed" >&2
    exit 1
  fi
}

run_suite() {
  local preset=$1
  shift
  build_preset "$preset"
  in_xvfb ctest --preset "$preset" "$@"
}

if [ $# -gt 0 ]; then
  bash scripts/install-deps.sh
  run_suite dev "$@"
  check_tree
  exit 0
fi
# Everything the whole run needs, in one go.
bash scripts/install-deps.sh --windows
run_suite asan -j2
bash scripts/windows.sh
run_suite dev
# Quiet when all is well (tidy: one line), so CTest's summary stays in view.
bash scripts/tidy.sh
check_tree
