#!/usr/bin/env bash
# Cross-builds the Windows libraries the program needs into PREFIX:
#   zlib   Debian's MinGW-w64 build (libz-mingw-w64): zlib1.dll, for Tcl
#   Tcl/Tk 8.6.13 from Debian's source packages: tcl86.dll, tk86.dll and
#          their script libraries lib/tcl8.6, lib/tk8.6
#   curl   7.88.1 from Debian's source package, with Debian's fixes, static,
#          HTTP(S) only, on Windows' own TLS (Schannel), decoding gzip and
#          deflate answers with Debian's static zlib for Windows
#   ICU    72.1 from Debian's source package, with Debian's fixes, static:
#          its converters and its charset detector (the objects they need),
#          and its data trimmed to the converters the program can choose
#          (libicuuc.a, libicuin.a, libicudt.a: the program links them in)
#   GoogleTest from Debian's googletest source
#   nlohmann/json, utfcpp: Debian's headers, made visible to the cross
#          build through PREFIX/include and small CMake configs
#   cpp-httplib (for the tests' fake service): the whole header, from
#          Debian's source package
# No TLS server library is built: the fake service's HTTPS comes from a
# Linux program over the loopback (testing/service/tls_front.h).
# A library already built (its stamp in PREFIX) is kept, so a warm cache
# costs nothing; remove PREFIX to rebuild everything.
#
# usage: build-deps.sh CACHE_DIR TOOLCHAIN_FILE   (PREFIX is CACHE_DIR/prefix)
set -euo pipefail

cache=$(realpath -m "$1")
toolchain=$(realpath "$2")
prefix=$cache/prefix
work=$cache/work
host=x86_64-w64-mingw32
sysroot=/usr/$host
jobs=$(nproc)
here=$(dirname "$(realpath "$0")")

mkdir -p "$prefix"/{bin,include,lib/pkgconfig,share/licenses} "$work"

# The licence of a library the program ships, for the staged folder's notice.
licence() {  # name file
  cp "$2" "$prefix/share/licenses/$1.txt"
}

# A stamp per library: its first line says how it was built (the recipe),
# the second the Debian version. A library whose recipe changed is rebuilt.
built() { [ -f "$prefix/.built-$1" ] && [ "$(head -n 1 "$prefix/.built-$1")" = "${2:-}" ]; }
mark_built() { printf '%s\n%s\n' "${2:-}" "${3:-}" >"$prefix/.built-$1"; }
started=$SECONDS
step() { echo "== $* (at $((SECONDS - started)) s)" >&2; }

# The sources are fetched only when something is left to build.
sources_list=
fetch_sources() {
  [ -n "$sources_list" ] || sources_list=$("$here/fetch-sources.sh" "$cache/apt")
}
source_of() {  # name -> "version orig debian"
  awk -v name="$1" '$1 == name { print $2, $3, $4 }' <<<"$sources_list"
}

# Unpacks an upstream tarball into a fresh folder under $work; prints the folder.
unpack() {  # orig.tar.* folder-name
  rm -rf "${work:?}/$2"
  mkdir -p "$work/$2"
  tar -xf "$1" -C "$work/$2" --strip-components=1
  echo "$work/$2"
}

headers() {
  built headers && return
  step "headers: nlohmann/json, utfcpp (Debian's)"
  # Links to the headers alone, never to /usr/include as a whole: its C
  # library headers are the build machine's, not Windows'.
  ln -sfn /usr/include/nlohmann "$prefix/include/nlohmann"
  ln -sfn /usr/include/utf8cpp "$prefix/include/utf8cpp"
  mkdir -p "$prefix/share/cmake/nlohmann_json" "$prefix/lib/cmake/utf8cpp"
  # nlohmann's config finds its headers relative to itself, so a copy serves.
  cp /usr/share/cmake/nlohmann_json/*.cmake "$prefix/share/cmake/nlohmann_json/"
  cat >"$prefix/lib/cmake/utf8cpp/utf8cppConfig.cmake" <<'CMAKE'
# utfcpp's headers (Debian's), for the Windows build.
if(NOT TARGET utf8cpp)
  add_library(utf8cpp INTERFACE IMPORTED)
  get_filename_component(_utf8cpp_prefix "${CMAKE_CURRENT_LIST_DIR}/../../.." ABSOLUTE)
  set_target_properties(utf8cpp PROPERTIES
    INTERFACE_INCLUDE_DIRECTORIES "${_utf8cpp_prefix}/include/utf8cpp")
  unset(_utf8cpp_prefix)
endif()
CMAKE
  licence nlohmann-json /usr/share/doc/nlohmann-json3-dev/copyright
  licence utfcpp /usr/share/doc/libutfcpp-dev/copyright
  mark_built headers
}

zlib() {
  built zlib && return
  step "zlib: Debian's MinGW-w64 build"
  cp "$sysroot/lib/zlib1.dll" "$prefix/bin/"
  licence zlib /usr/share/doc/libz-mingw-w64/copyright
  # The MinGW-w64 runtime (winpthreads among it) is linked into the program.
  licence mingw-w64 /usr/share/doc/mingw-w64-x86-64-dev/copyright
  mark_built zlib
}

tcl() {
  local version orig debian src
  built tcl && return
  fetch_sources
  read -r version orig debian < <(source_of tcl8.6)
  step "Tcl $version"
  src=$(unpack "$orig" tcl)
  # Tcl's tarball carries prebuilt Windows binaries: a zlib1.dll with its
  # import library, and a helper program. None of them is used: Tcl links
  # against Debian's zlib build, whose headers are the same zlib version.
  rm -rf "$src/compat/zlib"/{win32,win64,win64-arm} "$src/win"/*.exe
  mkdir -p "$src/compat/zlib/win64"
  cp "$sysroot/lib/zlib1.dll" "$sysroot/lib/libz.dll.a" "$src/compat/zlib/win64/"
  cp "$sysroot/include/zlib.h" "$sysroot/include/zconf.h" "$src/compat/zlib/"
  rm -rf "$work/tcl-build"
  mkdir -p "$work/tcl-build"
  (
    cd "$work/tcl-build"
    "$src/win/configure" --host=$host --enable-64bit --enable-threads \
      --prefix="$prefix" >configure.log
    make -j"$jobs" binaries libraries >make.log
    make install-binaries install-libraries >install.log
  )
  licence tcl "$src/license.terms"
  mark_built tcl "" "$version"
}

tk() {
  local version orig debian src
  built tk && return
  fetch_sources
  read -r version orig debian < <(source_of tk8.6)
  step "Tk $version"
  src=$(unpack "$orig" tk)
  rm -f "$src/win"/*.exe
  rm -rf "$work/tk-build"
  mkdir -p "$work/tk-build"
  (
    cd "$work/tk-build"
    "$src/win/configure" --host=$host --enable-64bit --enable-threads \
      --prefix="$prefix" --with-tcl="$work/tcl-build" >configure.log
    make -j"$jobs" binaries libraries >make.log
    make install-binaries install-libraries >install.log
  )
  licence tk "$src/license.terms"
  mark_built tk "" "$version"
}

# pkg-config files, so the program's build finds Tcl and Tk the same way on
# both systems.
tcl_tk_pkgconfig() {
  built pkgconfig && return
  cat >"$prefix/lib/pkgconfig/tcl.pc" <<PC
prefix=$prefix
libdir=\${prefix}/lib
includedir=\${prefix}/include

Name: Tool Command Language
Description: Tcl for Windows, built by scripts/windows.sh
Version: 8.6.13
Libs: -L\${libdir} -ltcl86
Cflags: -I\${includedir}
PC
  cat >"$prefix/lib/pkgconfig/tk.pc" <<PC
prefix=$prefix
libdir=\${prefix}/lib
includedir=\${prefix}/include

Name: The Tk Toolkit
Description: Tk for Windows, built by scripts/windows.sh
Version: 8.6.13
Requires: tcl >= 8.6
Libs: -L\${libdir} -ltk86
Cflags: -I\${includedir}
PC
  mark_built pkgconfig
}

# How curl is built; changing it rebuilds curl.
curl_recipe="schannel zlib-static http-only not-picky"

curl() {
  local version orig debian src patch
  built curl "$curl_recipe" && return
  fetch_sources
  read -r version orig debian < <(source_of curl)
  step "curl $version"
  src=$(unpack "$orig" curl)
  # Debian's patches (its security fixes among them), up to the ones it
  # keeps for its other TLS builds.
  tar -xJf "$debian" -C "$src" debian/patches
  sed '/Do not add patches below/q' "$src/debian/patches/series" | grep -v '^#' | grep . |
    while read -r patch; do
      patch -d "$src" -p1 --quiet --forward <"$src/debian/patches/$patch"
    done
  rm -rf "$work/curl-build"
  # PICKY_COMPILER off: curl's configure step does not try its sixty warning
  # flags one compile at a time (a third of its checks); no code changes.
  # The results of its other checks are handed to it (curl-checks.cmake): it
  # would compile a test program for each, most with all of windows.h, about
  # two minutes on one processor; the curl_config.h it writes is the same.
  # TRADUTOR_CURL_CHECKS=none makes every check (to make that file again).
  local checks=(-C "$here/curl-checks.cmake")
  [ "${TRADUTOR_CURL_CHECKS:-}" != none ] || checks=()
  cmake "${checks[@]}" -S "$src" -B "$work/curl-build" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" \
    -DBUILD_SHARED_LIBS=OFF -DBUILD_CURL_EXE=OFF -DBUILD_TESTING=OFF \
    -DCURL_USE_SCHANNEL=ON -DCURL_USE_OPENSSL=OFF -DCURL_USE_LIBSSH2=OFF \
    -DCURL_ZLIB=ON -DZLIB_INCLUDE_DIR="$sysroot/include" -DZLIB_LIBRARY="$sysroot/lib/libz.a" \
    -DCURL_BROTLI=OFF -DCURL_ZSTD=OFF -DUSE_NGHTTP2=OFF \
    -DUSE_LIBIDN2=OFF -DUSE_WIN32_IDN=OFF -DCURL_USE_LIBPSL=OFF \
    -DHTTP_ONLY=ON -DCURL_DISABLE_LDAP=ON -DENABLE_MANUAL=OFF \
    -DENABLE_UNIX_SOCKETS=OFF -DPICKY_COMPILER=OFF >"$work/curl-configure.log"
  cmake --build "$work/curl-build" -j "$jobs" >"$work/curl-build.log"
  cmake --install "$work/curl-build" >"$work/curl-install.log"
  licence curl "$src/COPYING"
  mark_built curl "$curl_recipe" "$version"
}

# The fake translation service of the tests needs cpp-httplib, whose Debian
# package is a Linux library; its source package holds the whole header.
cpp_httplib() {
  built cpp-httplib && return
  local version orig debian src patch
  fetch_sources
  read -r version orig debian < <(source_of cpp-httplib)
  step "cpp-httplib $version (header)"
  src=$(unpack "$orig" cpp-httplib)
  tar -xJf "$debian" -C "$src" debian/patches
  grep -v '^#' "$src/debian/patches/series" | grep . | while read -r patch; do
    patch -d "$src" -p1 --quiet --forward <"$src/debian/patches/$patch"
  done
  cp "$src/httplib.h" "$prefix/include/httplib.h"
  cat >"$prefix/lib/pkgconfig/cpp-httplib.pc" <<PC
prefix=$prefix
includedir=\${prefix}/include

Name: cpp-httplib
Description: cpp-httplib's header for Windows, built by scripts/windows.sh
Version: ${version%%+*}
Libs: -lws2_32
Cflags: -I\${includedir}
PC
  mark_built cpp-httplib "" "$version"
}

googletest() {
  built googletest && return
  step "GoogleTest (Debian's source)"
  rm -rf "$work/googletest-build"
  cmake -S /usr/src/googletest -B "$work/googletest-build" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_GMOCK=ON -DINSTALL_GTEST=ON \
    >"$work/googletest-configure.log"
  cmake --build "$work/googletest-build" -j "$jobs" >"$work/googletest-build.log"
  cmake --install "$work/googletest-build" >"$work/googletest-install.log"
  mark_built googletest
}

# ICU: its converters (common) and its charset detector (i18n), static, with
# its data trimmed to the converters the program can choose. Debian's source
# has no source data, only the prebuilt icudt72l.dat (every converter, locale
# and collation: 31 MB), so the data is trimmed with ICU's own tools from
# Debian's icu-devtools, of the same version and source: icupkg keeps the
# converter alias table and the tables of the converters below (and the
# tables they are built on), genccode turns what is kept into an object.
#
# The converters the program can choose, by ICU's own names: the converter
# column of translation/encodings.cpp's table, which this list must follow
# (the program's tests open every converter of that table, so under wine a
# converter missing here fails a test). UTF-8, UTF-16 and UTF-32 are
# algorithmic: ICU's code, no table. (A converter that opens others as it
# runs, such as ISO-2022-JP's, would need them listed too.)
icu_converters=(
  UTF-8 UTF-16LE UTF-16BE UTF-32LE UTF-32BE
  ibm-5348_P100-1997 ibm-912_P100-1995 ibm-5346_P100-1998 ibm-915_P100-1995
  ibm-5347_P100-1998 ibm-878_P100-1996 ibm-1089_P100-1995 ibm-9448_X100-2005
  ibm-9005_X110-2007 ibm-5349_P100-1998 ibm-5012_P100-1999 ibm-9447_P100-2002
  ibm-5350_P100-1998 ibm-943_P15A-2003 euc-jp-2007 gb18030 windows-949-2000
  windows-950-2000
)

# What of ICU's code is compiled: of common's 198 objects, the 70 that the
# program and the core's tests took from a whole build of it (the linker's
# map); of i18n's 241, the charset detector and i18n's clean-up, as ICU's own
# list of its parts says (source/test/depstest/dependencies.txt). A program
# that calls an ICU function from elsewhere fails to link ("undefined
# reference to ..._72"): its object belongs in these lists.
icu_common_objects=(
  appendable bytesinkutil bytestream bytestrie charstr cmemory cstring edits
  localebuilder locid loclikely locmap patternprops propname putil resource
  stringpiece uarrsort ucln_cmn ucmndata ucnv ucnv2022 ucnv_bld ucnv_cb
  ucnv_cnv ucnv_ct ucnv_err ucnv_ext ucnv_io ucnv_lmb ucnv_u16 ucnv_u32
  ucnv_u7 ucnv_u8 ucnvbocu ucnvhz ucnvisci ucnvlat1 ucnvmbcs ucnvscsu
  ucol_swp udata udatamem udataswp uenum uhash uinvchar uloc uloc_keytype
  uloc_tag umapfile umath umutex unistr uobject uresbund uresdata
  uscript_props ustr_cnv ustrenum ustrfmt ustring ustrtrns utf_impl util
  utrace utrie_swap utypes uvector wintz
)
icu_i18n_objects=(
  ucsdet csdetect csmatch csr2022 csrecog csrmbcs csrsbcs csrucode csrutf8
  inputext ucln_in
)
# How ICU is built, and its data; changing either rebuilds that part.
icu_recipe="static $(printf '%s ' "${icu_common_objects[@]}" "${icu_i18n_objects[@]}" |
  sha256sum | cut -c 1-12)"
icu_data_recipe=$(printf '%s ' "${icu_converters[@]}" | sha256sum | cut -c 1-12)

# Debian's ICU source, with Debian's patches, unpacked into $work/icu; prints
# the version.
icu_source() {
  local version orig debian src patch
  read -r version orig debian < <(source_of icu)
  src=$(unpack "$orig" icu)
  tar -xJf "$debian" -C "$src" debian/patches
  grep -v '^#' "$src/debian/patches/series" | grep . | while read -r patch; do
    patch -d "$src" -p1 --quiet --forward <"$src/debian/patches/$patch"
  done
  echo "$version"
}

icu() {
  local version src objects
  built icu "$icu_recipe" && return
  fetch_sources
  version=$(icu_source)
  step "ICU $version"
  src=$work/icu
  # ICU's configure step, cross-compiling, asks for the build folder of an
  # ICU built for the build machine, for two files that say where its tools
  # are. No tool runs in this build (the data is made below, apart), so
  # those files name Debian's, and no ICU is built for Linux.
  mkdir -p "$work/icu-host/config"
  printf '%s\n' "CROSS_ICU_VERSION=${version%%-*}" "TOOLEXEEXT=" "TOOLBINDIR=/usr/sbin" \
    "TOOLLIBDIR=" "INVOKE=" "PKGDATA_INVOKE=" >"$work/icu-host/config/icucross.mk"
  cat >"$work/icu-host/config/icucross.inc" <<'MAKE'
CURR_FULL_DIR?=$(shell pwd | sed 's/ /\\ /g')
MAKE
  rm -rf "$work/icu-build"
  mkdir -p "$work/icu-build/lib"
  (
    cd "$work/icu-build"
    # The -posix compilers, as the program's: ICU's mutexes are std::mutex.
    CC=$host-gcc-posix CXX=$host-g++-posix "$src/source/configure" --host=$host \
      --with-cross-build="$work/icu-host" --prefix="$prefix" \
      --enable-static --disable-shared --disable-dyload --disable-tools \
      --disable-tests --disable-samples --disable-extras --disable-icuio \
      --disable-layoutex >configure.log 2>&1 || { tail -n 30 configure.log >&2; exit 1; }
    # DEPS empty: no dependency files, which cost a preprocessor run each in
    # a build that is made once.
    objects=$(printf '%s.o ' "${icu_common_objects[@]}")
    # The compiler's warnings about ICU's code go to the logs with the rest.
    make -j"$jobs" -C common OBJECTS="$objects" DEPS= all-local install-local \
      >common.log 2>&1 || { tail -n 30 common.log >&2; exit 1; }
    objects=$(printf '%s.o ' "${icu_i18n_objects[@]}")
    make -j"$jobs" -C i18n OBJECTS="$objects" DEPS= all-local install-local \
      >i18n.log 2>&1 || { tail -n 30 i18n.log >&2; exit 1; }
  )
  # Named as CMake's FindICU looks for them with MinGW (icuuc, icuin; ICU
  # names its static libraries sicuuc, sicuin), and, the libraries being
  # static, their headers say so (as ICU's configure step does with
  # uconfig.h for the settings its users need): U_STATIC_IMPLEMENTATION,
  # without which every ICU function would be imported from a DLL.
  mv "$prefix/lib/libsicuuc.a" "$prefix/lib/libicuuc.a"
  mv "$prefix/lib/libsicuin.a" "$prefix/lib/libicuin.a"
  {
    printf '%s\n' "/* ICU for Windows, static (built by scripts/windows/build-deps.sh). */" \
      "#ifndef U_STATIC_IMPLEMENTATION" "#define U_STATIC_IMPLEMENTATION" "#endif"
    cat "$src/source/common/unicode/uconfig.h"
  } >"$prefix/include/unicode/uconfig.h"
  licence icu "$src/LICENSE"
  mark_built icu "$icu_recipe" "$version"
}

# ICU's data, trimmed to the converters above: libicudt.a, whose one object
# holds icudt72_dat (the symbol ICU's common library reads its data from).
icu_data() {
  local version name canonical major dat missing
  built icu-data "$icu_data_recipe" && return
  fetch_sources
  read -r version _ < <(source_of icu)
  step "ICU's data ($version), trimmed"
  major=${version%%.*}
  dat=icudt${major}l.dat
  rm -rf "$work/icu-data" "$prefix/lib/libicudt.a"
  mkdir -p "$work/icu-data"
  tar -xzf "$(source_of icu | cut -d ' ' -f 2)" -C "$work/icu-data" --strip-components=4 \
    "icu/source/data/in/$dat"
  (
    cd "$work/icu-data"
    PATH=$PATH:/usr/sbin
    icupkg -l "$dat" >all.txt
    echo cnvalias.icu >keep.txt
    for name in "${icu_converters[@]}"; do
      # Debian's ICU (the same version) names the converter and opens it.
      if ! uconv -f "$name" -t UTF-8 </dev/null >/dev/null 2>&1; then
        echo "ICU has no converter $name" >&2
        exit 1
      fi
      canonical=$(uconv --list-code "$name" | head -n 1)
      if grep -qxF "$canonical.cnv" all.txt; then echo "$canonical.cnv" >>keep.txt; fi
    done
    # A table built on another one (Big5's, Korean's) needs that one too: icupkg names
    # what is missing, and the package is made again with it.
    sort -u keep.txt -o keep.txt
    rm -rf items && mkdir items && icupkg -x keep.txt -d items "$dat"
    # The package is named after its file, and its items after the package:
    # the same name as ICU's own, in a folder of its own.
    mkdir trimmed
    while ! icupkg -a keep.txt -s items new "trimmed/$dat" 2>icupkg.log; do
      missing=$(sed -n 's/.* depends on missing item \(.*\)$/\1/p' icupkg.log)
      if [ -z "$missing" ] || grep -qxF -f <(echo "$missing") keep.txt; then
        cat icupkg.log >&2
        exit 1
      fi
      echo "$missing" >>keep.txt
      sort -u keep.txt -o keep.txt
      rm -rf items && mkdir items && icupkg -x keep.txt -d items "$dat"
    done
    genccode --quiet --assembly gcc-mingw64 --entrypoint "icudt$major" --skip-dll-export \
      --destdir trimmed "trimmed/$dat"
    "$host-gcc-posix" -c "trimmed/icudt${major}l_dat.S" -o "trimmed/icudt${major}l_dat.o"
    "$host-ar" rcs "$prefix/lib/libicudt.a" "trimmed/icudt${major}l_dat.o"
  )
  mark_built icu-data "$icu_data_recipe" "$version"
}

# Whether a library whose sources are fetched is still to be built.
sources_needed() {
  ! { built tcl && built tk && built curl "$curl_recipe" && built cpp-httplib &&
    built icu "$icu_recipe" && built icu-data "$icu_data_recipe"; }
}

headers
zlib
cpp_httplib
googletest
# The rest build side by side (Tk after Tcl): much of each is a configure
# script or a link, on one processor, which the others' compiles fill. Each
# runs in a shell of its own, stopping at its first failure; the sources are
# fetched once, before.
if sources_needed; then fetch_sources; fi
pids=()
(tcl; tk; tcl_tk_pkgconfig) &
pids+=($!)
curl &
pids+=($!)
(icu; icu_data) &
pids+=($!)
status=0
for pid in "${pids[@]}"; do wait "$pid" || status=1; done
exit $status
