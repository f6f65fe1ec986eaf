# What a Windows build adds: the manifest (UTF-8 code page) embedded in every
# executable, the program's icon and version information, and the files the
# program needs beside it once installed: Tcl, Tk and zlib's DLLs, Tcl and
# Tk's script libraries, and the licences of what we ship.
#
# The Windows libraries come from TRADUTOR_WINDOWS_PREFIX, the folder that
# scripts/windows.sh builds them into.
enable_language(RC)

set(TRADUTOR_WINDOWS_PREFIX "" CACHE PATH "Folder holding the Windows builds of Tcl/Tk, curl, zlib, ICU")
set(_resources ${PROJECT_SOURCE_DIR}/packaging/windows)

# Every executable defined in `dir` and the folders below it.
function(_tradutor_executables dir out)
  set(found)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "EXECUTABLE")
      list(APPEND found ${target})
    endif()
  endforeach()
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(subdir IN LISTS subdirs)
    _tradutor_executables(${subdir} below)
    list(APPEND found ${below})
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# Embeds the manifest in every executable, tests included (so they run with
# the code page the program has), and gives the program its icon, version
# information and no console window. Call once, after every add_subdirectory.
function(tradutor_windows_resources)
  set(TRADUTOR_MANIFEST_NAME Program)
  set(TRADUTOR_MANIFEST_FILE ${PROJECT_BINARY_DIR}/windows/tradutor.manifest)
  set(TRADUTOR_ICON_FILE ${_resources}/tradutor-srt.ico)
  configure_file(${_resources}/tradutor.manifest.in ${TRADUTOR_MANIFEST_FILE} @ONLY)
  configure_file(${_resources}/manifest.rc.in ${PROJECT_BINARY_DIR}/windows/manifest.rc @ONLY)
  configure_file(${_resources}/program.rc.in ${PROJECT_BINARY_DIR}/windows/program.rc @ONLY)
  set_property(SOURCE ${PROJECT_BINARY_DIR}/windows/manifest.rc ${PROJECT_BINARY_DIR}/windows/program.rc
    APPEND PROPERTY OBJECT_DEPENDS ${TRADUTOR_MANIFEST_FILE} ${TRADUTOR_ICON_FILE})

  _tradutor_executables(${PROJECT_SOURCE_DIR} executables)
  foreach(target IN LISTS executables)
    if(target STREQUAL "tradutor_srt")
      target_sources(${target} PRIVATE ${PROJECT_BINARY_DIR}/windows/program.rc)
      # A windowed program: no console opens behind it. MinGW still enters at main().
      set_target_properties(${target} PROPERTIES WIN32_EXECUTABLE ON)
    else()
      target_sources(${target} PRIVATE ${PROJECT_BINARY_DIR}/windows/manifest.rc)
    endif()
  endforeach()
endfunction()

# Installs, beside bin/tradutor_srt.exe, what it loads at run time:
#   bin/tcl86.dll bin/tk86.dll bin/zlib1.dll
#   lib/tcl8.6 lib/tk8.6 lib/tcl8   (Tcl finds them from the DLL's folder)
#   licencas.txt                    (the licences of the libraries shipped)
# curl and ICU (with its data) are linked into the program: of them, only
# their licences ship.
function(tradutor_windows_runtime)
  if(NOT TRADUTOR_WINDOWS_PREFIX)
    message(FATAL_ERROR "TRADUTOR_WINDOWS_PREFIX is not set: run scripts/windows.sh")
  endif()
  set(prefix ${TRADUTOR_WINDOWS_PREFIX})
  install(FILES ${prefix}/bin/tcl86.dll ${prefix}/bin/tk86.dll ${prefix}/bin/zlib1.dll
    DESTINATION bin)
  install(DIRECTORY ${prefix}/lib/tcl8.6 ${prefix}/lib/tk8.6 ${prefix}/lib/tcl8
    DESTINATION lib
    PATTERN "*.a" EXCLUDE PATTERN "*.sh" EXCLUDE)

  file(GLOB licences ${prefix}/share/licenses/*.txt)
  set(notice ${PROJECT_BINARY_DIR}/windows/licencas.txt)
  file(WRITE ${notice}
    "Tradução de Arquivos .srt\r\n\r\n"
    "Este programa inclui as bibliotecas abaixo. Cada uma é distribuída sob a\r\n"
    "sua própria licença, reproduzida a seguir.\r\n")
  foreach(licence IN LISTS licences)
    get_filename_component(name ${licence} NAME_WE)
    file(READ ${licence} text)
    string(REGEX REPLACE "\r?\n" "\r\n" text "${text}")
    file(APPEND ${notice} "\r\n==================== ${name} ====================\r\n\r\n${text}")
  endforeach()
  install(FILES ${notice} DESTINATION .)
  set(TRADUTOR_LICENCE_NOTICE ${notice} PARENT_SCOPE)
endfunction()
