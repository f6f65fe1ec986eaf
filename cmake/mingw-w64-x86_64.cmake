# Cross-compiling for Windows x86-64 with Debian's MinGW-w64.
#
# The -posix compilers are used: their libstdc++ has std::thread and
# std::mutex (the default -win32 ones do not). Libraries built for Windows are
# looked for only under TRADUTOR_WINDOWS_PREFIX (scripts/windows.sh builds
# them there) and the compiler's own sysroot, never among the build machine's.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(_mingw x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${_mingw}-gcc-posix)
set(CMAKE_CXX_COMPILER ${_mingw}-g++-posix)
set(CMAKE_RC_COMPILER ${_mingw}-windres)

# Try-compiles see the prefix too.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES TRADUTOR_WINDOWS_PREFIX)
set(CMAKE_FIND_ROOT_PATH /usr/${_mingw})
if(TRADUTOR_WINDOWS_PREFIX)
  list(PREPEND CMAKE_FIND_ROOT_PATH ${TRADUTOR_WINDOWS_PREFIX})
endif()
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# pkg-config answers for Windows libraries only.
if(TRADUTOR_WINDOWS_PREFIX)
  set(ENV{PKG_CONFIG_LIBDIR} ${TRADUTOR_WINDOWS_PREFIX}/lib/pkgconfig)
  set(ENV{PKG_CONFIG_PATH} "")
endif()

# GCC 12 at -O2 and above raises false -Wrestrict warnings inside
# std::string's own code (GCC bug 105329, mended in GCC 13), which would fail
# a build with warnings as errors. Debian 12's MinGW-w64 compiler is GCC 12.
set(CMAKE_CXX_FLAGS_INIT "-Wno-restrict")

# The C and C++ runtimes and winpthread go into the executable, so that it
# needs no MinGW DLLs beside it; Tcl, Tk and zlib stay DLLs.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
