#!/usr/bin/env bash
# Installs what is needed, builds and runs the whole test suite: the suite
# under AddressSanitizer and UndefinedBehaviorSanitizer, the Windows build and
# its tests under wine (scripts/windows.sh), then clang-tidy over the
# project's code (scripts/tidy.sh). The window's tests run under a private
# virtual X server. In a git work tree, a run that leaves it changed (a
# tracked file written, an untracked file that is not ignored) fails, naming
# the files. Once the Linux build's Debian packages are there, the Windows
# build's packages and libraries and clang-tidy start in the background
# (clang-tidy at a low priority, the libraries too once the Linux build is
# made). Each phase's start is printed with the seconds since the
# run began. What a run builds is kept outside the checkout for the next run
# on the machine, from any clone: compiles by ccache, the Windows libraries and
# clang-tidy's clean files in ~/.cache/tradutor-srt (TRADUTOR_CACHE_DIR).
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
# The phases' times count from here, in scripts/windows.sh's stages too.
TRADUTOR_STARTED=${TRADUTOR_STARTED:-$(date +%s)}
export TRADUTOR_STARTED
phase() { echo "=== $* (at $(($(date +%s) - TRADUTOR_STARTED)) s)"; }

# A job in the background, at the priority NICE (0, the foreground's own, to
# 19). At a low one, it takes only what the phases in the foreground leave of
# the processors (much, while tests wait on a fake service or on wine), so
# that nothing of theirs is slowed down; of two such jobs, the one at the
# lower number takes the most.
# It runs in a session of its own, ended with the run should the run end
# first; where the kernel shares the processors out by session
# (autogroups), its session is given the same priority. Its output goes to
# build/NAME.log.
background() {  # name nice command...
  local name=$1 nice=$2
  shift 2
  mkdir -p build
  # shellcheck disable=SC2016 # the inner shell expands its own arguments
  setsid bash -c 'echo "$1" >/proc/self/autogroup 2>/dev/null || true; exec nice -n "$@"' \
    "$name" "$nice" "$@" >"build/$name.log" 2>&1 &
  background_pids[$name]=$!
}
# Lowers the job NAME to the priority NICE: every process of it, and its
# session's share.
lower() {  # name nice
  local pid=${background_pids[$1]}
  renice -n "$2" -g "$pid" >/dev/null 2>&1 || true
  echo "$2" >"/proc/$pid/autogroup" 2>/dev/null || true
}
end_background() {
  local pid
  for pid in "${background_pids[@]}"; do kill -- "-$pid" 2>/dev/null || true; done
}
# Waits for the job NAME; shows its output when it failed.
finish() {  # name
  local status=0
  wait "${background_pids[$1]}" || status=$?
  unset "background_pids[$1]"
  if [ $status -ne 0 ]; then
    cat "build/$1.log" >&2
    echo "$1 failed (status $status; its output: build/$1.log)" >&2
    exit $status
  fi
}
declare -A background_pids=()
trap end_background EXIT

phase "Debian packages"
# The Linux build's packages first; the Windows build's (wine, MinGW-w64:
# most of the download) are installed by the Windows job, beside the Linux
# build. One package-list update serves both.
mkdir -p build
export TRADUTOR_APT_UPDATED=$repo_root/build/apt-updated
rm -f "$TRADUTOR_APT_UPDATED"
bash scripts/install-deps.sh
# The Windows packages and libraries come beside the Linux build and its
# suite (a cache that holds the libraries already makes them a no-op): at the
# build's own priority while it compiles, for much of theirs is a download or
# a configure script on one processor, which the build would otherwise leave
# waiting; at a low one
# while the suite runs, whose tests wait on time. clang-tidy runs beside
# everything, behind them all: it only fills what the others leave idle.
background windows-libraries 0 bash scripts/windows.sh --libraries-only
background clang-tidy 19 bash scripts/tidy.sh
phase "Build, asan preset"
build_preset asan
lower windows-libraries 10
phase "The suite under AddressSanitizer and UndefinedBehaviorSanitizer"
in_xvfb ctest --preset asan -j "$(nproc)"
phase "The Windows libraries (begun at the start)"
finish windows-libraries
phase "The Windows build and its tests under wine"
bash scripts/windows.sh
phase "clang-tidy (begun at the start)"
finish clang-tidy
# Quiet when all is well (tidy: one line), so CTest's summary stays in view.
tail -n 1 build/clang-tidy.log
phase "The work tree as it was"
check_tree
trap - EXIT
phase "Done"
