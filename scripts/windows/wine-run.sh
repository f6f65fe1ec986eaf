#!/usr/bin/env bash
# Runs a Windows program under wine, in the Windows build's own wine prefix.
# CTest runs every test through it (it is the build's cross-compiling
# emulator); by hand: scripts/windows/wine-run.sh BUILD_DIR program.exe ARGS...
#
# The prefix is BUILD_DIR/wine, made on first use; Tcl, Tk and zlib's DLLs are
# found in BUILD_DIR/cache/prefix/bin. Wine's own messages, and its offers to
# install Mono and Gecko, are turned off. The program runs beside a host of
# TLS fronts for the tests (BUILD_DIR/host/testing/service/tradutor_tls_front).
set -euo pipefail
build=$(realpath -m "$1")
shift

# Wine turns command lines and file names between Linux and Windows with the
# locale's character set: UTF-8, whatever the caller's locale is.
export LC_ALL=C.UTF-8
export WINEPREFIX=$build/wine
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
# Wine's drive Z: is the root of the Linux file system.
dlls=$build/cache/prefix/bin
export WINEPATH="Z:${dlls//\//\\}"
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  mkdir -p "$WINEPREFIX"
  (
    flock 9
    if [ ! -f "$WINEPREFIX/system.reg" ]; then
      wineboot --init >/dev/null 2>&1
      wineserver --wait
    fi
  ) 9>"$build/wine.lock"
fi
# The tests' fake service serves HTTPS through a Linux program beside the
# Windows one (testing/service/tls_front.h), once the Windows build has made it.
front=$build/host/testing/service/tradutor_tls_front
if [ -z "${TRADUTOR_TLS_FRONT:-}" ] && [ -x "$front" ]; then
  exec "$front" -- wine "$@"
fi
exec wine "$@"
