# shellcheck shell=bash
# What the scripts share. Sourced, never run; sourcing it goes to the
# repository's root:
#   source "$(dirname "$0")/lib.sh"
# (from scripts/windows/, "$(dirname "$0")/../lib.sh").

repo_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$repo_root" || exit 1

# The private virtual X server every window runs on, with one screen size
# for all of them: the program's window and the largest size its tests give
# it (1000x700) fit, on Linux and under wine.
xvfb=(xvfb-run -a -s "-screen 0 1280x1024x24")

# in_xvfb COMMAND [ARGS...]: runs COMMAND on its own private X server.
in_xvfb() {
  "${xvfb[@]}" "$@"
}

# build_preset PRESET [-DVAR=VALUE...] [BUILD_ARGS...]: configures the CMake
# preset (silently; the -D options go to the configure step) and builds it
# (the other arguments go to the build, e.g. --target NAME).
build_preset() {
  local preset=$1 argument configure_args=() build_args=()
  shift
  for argument in "$@"; do
    case $argument in
      -D*) configure_args+=("$argument") ;;
      *) build_args+=("$argument") ;;
    esac
  done
  cmake --preset "$preset" "${configure_args[@]}" >/dev/null &&
    cmake --build --preset "$preset" "${build_args[@]}"
}
