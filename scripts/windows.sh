#!/usr/bin/env bash
# The Windows x86-64 build, made and tested on Debian 12:
#   1. cross-builds Tcl/Tk, curl, zlib, ICU and GoogleTest for Windows into a
#      cache outside the checkout (TRADUTOR_CACHE_DIR, by default
#      ~/.cache/tradutor-srt), in a folder named after the recipe (the
#      scripts that build them, curl's check results and the toolchain
#      file), so that every clone on the machine shares them and a changed
#      recipe builds afresh; BUILD/cache points at it,
#   2. cross-builds the program and its tests (MinGW-w64, warnings as errors),
#      and builds for Linux the TLS front their fake service serves HTTPS
#      through (testing/service/tls_front.h),
#   3. runs the tests under wine, on a private X server (the client's tests
#      over HTTPS, through Schannel and the Windows certificate store), and
#      translates a folder "Legendas de São João" holding "Ação.srt" through
#      the real window, once with a scripted translator and once with the
#      real client against a fake service over HTTPS, and checks that the
#      window answers Windows' messages during a batch of four files (from
#      another process, as Windows judges a hung window) and that closing
#      it mid-batch ends the program, leaving only complete outputs,
#   4. stages the program as BUILD/stage/{bin,lib} and checks that nothing
#      it loads is missing, and that a copy of it without its lib folder
#      shows the start-up failure box and ends when the box is closed,
#   5. makes the setup program and the portable zip (BUILD/dist), and checks
#      the setup program's script: Brazilian Portuguese on every page,
#   6. runs the setup program under wine and checks that it installs the
#      program with its Start-menu folder and its entry in the installed
#      programs, starts the installed program and checks that its window
#      appears (picture: BUILD/pictures/window.png; scripts/screenshot.sh
#      refreshes the pictures in docs/), installs again over it, and
#      uninstalls it.
#
# usage: bash scripts/windows.sh [--libraries-only] [BUILD_DIR]   (BUILD_DIR: build/windows)
#   --libraries-only: step 1 alone (the test command starts it early, beside
#   the Linux build, and the whole run later finds the libraries built, or
#   waits for them).
# Needs root or sudo the first time, to install Debian packages.
set -euo pipefail
# shellcheck source=scripts/lib.sh
source "$(dirname "$0")/lib.sh"
libraries_only=false
if [ "${1:-}" = --libraries-only ]; then
  libraries_only=true
  shift
fi
build=$(realpath -m "${1:-build/windows}")
toolchain=$repo_root/cmake/mingw-w64-x86_64.cmake
recipe=$(cat scripts/windows/build-deps.sh scripts/windows/fetch-sources.sh \
  scripts/windows/curl-checks.cmake "$toolchain" |
  sha256sum | cut -c 1-16)
cache_root=${TRADUTOR_CACHE_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/tradutor-srt}
cache=$cache_root/windows-$recipe
prefix=$cache/prefix
wine_run=$repo_root/scripts/windows/wine-run.sh
jobs=$(nproc)

# Times count from the test command's start when it runs this.
started=${TRADUTOR_STARTED:-$(date +%s)}
stage() { echo "== $* (at $(($(date +%s) - started)) s)"; }

stage "Debian packages"
bash scripts/install-deps.sh --windows

stage "Windows libraries (cache: $cache)"
mkdir -p "$build" "$cache"
# Two runs at once build the shared cache one after the other.
(
  flock 9
  bash scripts/windows/build-deps.sh "$cache" "$toolchain"
) 9>"$cache/.lock"
# The build's own name for it (wine-run.sh finds the DLLs there).
[ -L "$build/cache" ] || rm -rf "$build/cache"
ln -sfn "$cache" "$build/cache"
$libraries_only && exit 0

stage "Wine prefix"
"$wine_run" "$build" cmd /c exit 0

stage "The tests' TLS front, for Linux"
cmake -S . -B "$build/host" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTRADUTOR_BUILD_APP=OFF \
  -DTRADUTOR_BUILD_BENCH=OFF -DTRADUTOR_WERROR=ON -DTRADUTOR_UNOPTIMIZED_TEST_CODE=ON >/dev/null
cmake --build "$build/host" --target tradutor_tls_front

stage "Program and tests"
# A changed recipe is a new prefix. CMake keeps what it found in the old one
# (a library found by find_library stays found there), so the build forgets
# all it found and looks afresh.
if [ -f "$build/program/CMakeCache.txt" ] &&
   ! grep -qxF "TRADUTOR_WINDOWS_PREFIX:PATH=$prefix" "$build/program/CMakeCache.txt"; then
  rm "$build/program/CMakeCache.txt"
fi
cmake -S . -B "$build/program" -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
  -DTRADUTOR_WINDOWS_PREFIX="$prefix" \
  -DCMAKE_BUILD_TYPE=Release \
  -DTRADUTOR_WERROR=ON \
  -DTRADUTOR_UNOPTIMIZED_TEST_CODE=ON \
  -DCMAKE_CROSSCOMPILING_EMULATOR="$wine_run;$build" >/dev/null
cmake --build "$build/program" -j "$jobs"

stage "Tests under wine"
# A test that opens a window needs a display: all of them get a private one.
# Each test runs once; one that failed runs a second time only when the
# failure was wine's own (a program that passed and then did not end well,
# one that wine did not start), and is named (wine-tests.sh). A failed
# assertion fails the build at once, as on Linux. Each test program runs as a
# few CTest tests, each its share of the program's tests in one process
# (cmake/tests.cmake).
bash scripts/windows/wine-tests.sh "$build" "$jobs"

driver=$build/program/app/testing/tradutor_window_driver.exe
stage "A folder translated through the window under wine"
bash scripts/windows/check-batch.sh "$build" "$driver" scripted
stage "A folder translated through the window and the real client, over HTTPS, under wine"
bash scripts/windows/check-batch.sh "$build" "$driver" service
stage "The window answers Windows during a batch, and a close stops the batch, under wine"
bash scripts/windows/check-live-window.sh "$build" "$driver" \
  "$build/program/app/testing/tradutor_window_probe.exe"

stage "Staged folder"
rm -rf "$build/stage"
cmake --install "$build/program" --prefix "$build/stage" --strip >/dev/null
bash scripts/windows/check-stage.sh "$build/stage"

stage "A start that fails, under wine: the staged program without its lib folder"
bash scripts/windows/check-startup-failure.sh "$build" "$build/stage" \
  "$build/program/app/testing/tradutor_startup_box_closer.exe"

stage "Setup program and zip"
rm -rf "$build/dist"
(cd "$build/program" && cpack -B "$build/dist" >/dev/null)
bash scripts/windows/check-setup-script.sh "$build/dist/_CPack_Packages/win64/NSIS/project.nsi"
rm -rf "$build/dist/_CPack_Packages"

stage "The setup program, run under wine"
installed=$(bash scripts/windows/check-setup.sh "$build" "$build/dist"/tradutor-srt-*-win64.exe)

stage "The installed program's window under wine"
bash scripts/windows/check-window.sh "$build" "$installed" "$build/pictures/window.png"

stage "The setup program again, over the installed program"
bash scripts/windows/check-setup.sh "$build" --upgrade "$build/dist"/tradutor-srt-*-win64.exe

stage "Its uninstaller, run under wine"
bash scripts/windows/check-setup.sh "$build" --uninstall

stage "Done"
ls -l "$build/dist"
