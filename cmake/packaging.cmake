# Installing the program and packaging it.
#
# Linux (`cmake --install`, `cpack -G DEB`): bin/tradutor_srt and its desktop
# entry (app/ installs both) and the icon (SVG and PNG) in the freedesktop
# locations. Windows
# (`cpack -G "NSIS;ZIP"`): the folder bin/ + lib/ that runs as it is, as a
# setup program with a Start-menu entry and as a portable zip.
set(TRADUTOR_DISPLAY_NAME "Tradução de Arquivos .srt")
set(_packaging ${PROJECT_SOURCE_DIR}/packaging)

if(WIN32)
  include(${CMAKE_CURRENT_LIST_DIR}/windows.cmake)
  tradutor_windows_resources()
  if(TARGET tradutor_srt)
    tradutor_windows_runtime()
  endif()
else()
  # app/ installs the program and its desktop entry; here, the entry's icon.
  include(GNUInstallDirs)
  install(FILES ${_packaging}/tradutor-srt.svg
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
  install(FILES ${_packaging}/tradutor-srt.png
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/256x256/apps)
endif()

set(CPACK_PACKAGE_NAME tradutor-srt)
set(CPACK_PACKAGE_VENDOR "Tradutor de legendas")
set(CPACK_PACKAGE_CONTACT "Equipe do Tradutor de legendas <tradutor-srt@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_INSTALL_DIRECTORY "${TRADUTOR_DISPLAY_NAME}")
set(CPACK_PACKAGE_EXECUTABLES tradutor_srt "${TRADUTOR_DISPLAY_NAME}")
set(CPACK_STRIP_FILES ON)

if(WIN32)
  set(CPACK_GENERATOR "NSIS;ZIP")
  set(CPACK_PACKAGE_FILE_NAME "tradutor-srt-${PROJECT_VERSION}-win64")
  if(TRADUTOR_LICENCE_NOTICE)
    set(CPACK_RESOURCE_FILE_LICENSE "${TRADUTOR_LICENCE_NOTICE}")
  endif()
  set(CPACK_NSIS_PACKAGE_NAME "${TRADUTOR_DISPLAY_NAME}")
  set(CPACK_NSIS_DISPLAY_NAME "${TRADUTOR_DISPLAY_NAME}")
  set(CPACK_NSIS_UNINSTALL_NAME "Desinstalar")
  # The setup program's script is the project's own (in Brazilian Portuguese,
  # with the pages the program needs): packaging/windows/NSIS.template.in,
  # found by CPack on the module path. The values below are what it uses.
  list(PREPEND CMAKE_MODULE_PATH ${_packaging}/windows)
  set(CPACK_NSIS_TRADUTOR_PROGRAM tradutor_srt.exe)
  set(CPACK_NSIS_TRADUTOR_FILE_VERSION
    "${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${PROJECT_VERSION_PATCH}.0")
  set(CPACK_NSIS_MUI_ICON ${_packaging}/windows/tradutor-srt.ico)
  set(CPACK_NSIS_MUI_UNIICON ${_packaging}/windows/tradutor-srt.ico)
  set(CPACK_NSIS_MUI_WELCOMEFINISHPAGE_BITMAP ${_packaging}/windows/setup-welcome.bmp)
  set(CPACK_NSIS_MUI_HEADERIMAGE ${_packaging}/windows/setup-header.bmp)
  set(CPACK_NSIS_MANIFEST_DPI_AWARE ON)
  # A 64-bit setup program, installing under "Program Files" (not "Program
  # Files (x86)"); NSIS's script is UTF-8, for the accented names.
  set(CPACK_NSIS_DEFINES "Target amd64-unicode")
  set(CPACK_NSIS_EXECUTABLE_PRE_ARGUMENTS "INPUTCHARSET UTF8")
  set(CPACK_NSIS_INSTALL_ROOT "$PROGRAMFILES64")
else()
  set(CPACK_GENERATOR DEB)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SECTION video)
  string(CONCAT CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "${PROJECT_DESCRIPTION}\n"
    "Escolha uma pasta: cada legenda .srt dela é traduzida para o português\n"
    "pelo Google Tradutor e gravada ao lado, como NOME.pt.srt.")
  # The shared libraries' packages (libtcl8.6, libtk8.6, libcurl4, libicu72, the C++
  # runtime) come from dpkg-shlibdeps. Beyond them: the font the window asks
  # for, "Arial", is Liberation Sans on Debian; HTTPS needs the certificates
  # of the authorities (libcurl4 only recommends them).
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-liberation, ca-certificates")
  # libproxy reads the desktop's proxy settings through its plugins: GNOME's
  # (and Xfce's, Cinnamon's) by GSettings; KDE's and the running of a setup
  # script are there for those who have them.
  set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libproxy1-plugin-gsettings")
  set(CPACK_DEBIAN_PACKAGE_SUGGESTS "libproxy1-plugin-kconfig, libproxy1-plugin-webkit")
endif()

include(CPack)
