#!/usr/bin/env bash
# Prints, as a CMake initial cache, what curl's configure step found out
# about the MinGW-w64 target by compiling its test programs one at a time
# (what a header, function or type size gives): scripts/windows/curl-checks.cmake,
# which build-deps.sh hands to curl's configure step so that it tries none
# of them again. Those results depend only on curl's version and on Debian
# 12's MinGW-w64 headers and libraries.
#
# To make it again (after a new curl or MinGW-w64), build the libraries once
# with every check made, in a folder of their own, and print what they found:
#   TRADUTOR_CURL_CHECKS=none bash scripts/windows/build-deps.sh SCRATCH cmake/mingw-w64-x86_64.cmake
#   bash scripts/windows/curl-checks.sh CURL_BUILD >scripts/windows/curl-checks.cmake
# where CURL_BUILD is the folder curl-build in SCRATCH's folder "work".
#
# usage: curl-checks.sh CURL_BUILD_DIR
set -euo pipefail
cache=$1/CMakeCache.txt
[ -f "$cache" ] || { echo "no CMakeCache.txt in $1" >&2; exit 1; }
source_dir=$(awk -F= '/^CMAKE_HOME_DIRECTORY:/ { print $2 }' "$cache")
version=$(awk '$2 == "LIBCURL_VERSION" { gsub(/"/, "", $3); print $3 }' \
  "$source_dir/include/curl/curlver.h" 2>/dev/null || true)
echo "# What curl ${version:-?}'s configure step finds for Debian 12's MinGW-w64"
echo "# (x86_64-w64-mingw32), made by scripts/windows/curl-checks.sh: the results"
echo "# of its compile checks, so that it tries none of them again."
grep -E '^(HAVE_[A-Za-z0-9_]+|SIZEOF_[A-Za-z0-9_]+|CMAKE_HAVE_LIBC_PTHREAD|USE_WINCRYPT):INTERNAL=' "$cache" |
  LC_ALL=C sort | sed -E 's/^([^:]+):INTERNAL=(.*)$/set(\1 "\2" CACHE INTERNAL "")/'
