# Where `cmake --install` puts Tesmo for Windows: one folder that a user
# unzips anywhere and runs from there, holding everything the programs load
# and nothing else (docs/install.md describes it):
#
#   tesmo.exe, tesmo-convert.exe          the programs
#   drumo.htm, img/                       the help page the "説明書" button opens
#   Qt6Core.dll, Qt6Gui.dll, Qt6Widgets.dll
#   libstdc++-6.dll, libgcc_s_seh-1.dll,  the MinGW-w64 run time (posix threads)
#   libwinpthread-1.dll
#   platforms/qwindows.dll                Qt's Windows platform plug-in
#   styles/qwindowsvistastyle.dll         Qt's native look for dialogs and buttons
#   translations/qtbase_*.qm              Qt's own texts (dialog buttons) in the user's language
#   qt.conf                               tells Qt that the folder is its prefix
#   licenses/                             the licences of Tesmo and of what it ships
#
# The DLLs are found by what the programs and plug-ins import (objdump -p,
# cmake/deploy_windows_dlls.cmake): a DLL nobody imports is not installed.
# The link mode names its data folder after the program's folder, so the
# folder keeps the name "tesmo" (scripts/build-windows.sh installs into
# OUT/tesmo).

set(_tesmo_qt_bin "")
get_target_property(_tesmo_qtcore Qt6::Core IMPORTED_LOCATION_RELEASE)
if(NOT _tesmo_qtcore)
  get_target_property(_tesmo_qtcore Qt6::Core LOCATION)
endif()
get_filename_component(_tesmo_qt_bin "${_tesmo_qtcore}" DIRECTORY)

# The compiler's own run-time DLLs live beside its libraries.
set(_tesmo_runtime_dirs "${_tesmo_qt_bin}")
foreach(_dll libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll)
  execute_process(COMMAND "${CMAKE_CXX_COMPILER}" -print-file-name=${_dll}
                  OUTPUT_VARIABLE _path OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT IS_ABSOLUTE "${_path}" OR NOT EXISTS "${_path}")
    message(FATAL_ERROR "${CMAKE_CXX_COMPILER} does not know where ${_dll} is")
  endif()
  get_filename_component(_dir "${_path}" DIRECTORY)
  get_filename_component(_dir "${_dir}" REALPATH)
  list(APPEND _tesmo_runtime_dirs "${_dir}")
endforeach()
list(REMOVE_DUPLICATES _tesmo_runtime_dirs)

install(TARGETS tesmo tesmo-convert RUNTIME DESTINATION . COMPONENT tesmo)
install(IMPORTED_RUNTIME_ARTIFACTS Qt6::QWindowsIntegrationPlugin
        LIBRARY DESTINATION platforms RUNTIME DESTINATION platforms COMPONENT tesmo)
install(IMPORTED_RUNTIME_ARTIFACTS Qt6::QWindowsVistaStylePlugin
        LIBRARY DESTINATION styles RUNTIME DESTINATION styles COMPONENT tesmo)
# Qt's and the compiler's DLLs go with the programs; Windows' own DLLs (and
# the api-ms-win-* names that stand for them) are the system's. A Qt or
# run-time DLL that cannot be found fails the install. (CMake's own runtime
# dependency sets match the lower-case names Windows uses against the build
# machine's file names, which keep their case: Qt6Core.dll is never found.)
install(CODE "
  execute_process(COMMAND \"${CMAKE_COMMAND}\"
      \"-DFOLDER=\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}\" \"-DOBJDUMP=${CMAKE_OBJDUMP}\"
      \"-DSEARCH=${_tesmo_runtime_dirs}\"
      \"-DMUST_SHIP=^(qt6.*|libstdc\\\\+\\\\+-6|libgcc_s_seh-1|libwinpthread-1)\\\\.dll$\"
      -P \"${CMAKE_CURRENT_LIST_DIR}/deploy_windows_dlls.cmake\"
    RESULT_VARIABLE _rc)
  if(NOT _rc EQUAL 0)
    message(FATAL_ERROR \"The DLLs of the programs could not all be found\")
  endif()" COMPONENT tesmo)

# Qt finds its plug-ins and translations below the folder qt.conf is in.
file(WRITE "${PROJECT_BINARY_DIR}/generated/qt.conf"
     "[Paths]\nPrefix = .\nPlugins = .\nTranslations = translations\n")
install(FILES "${PROJECT_BINARY_DIR}/generated/qt.conf" DESTINATION . COMPONENT tesmo)

# Qt's own texts: the buttons that answer Tesmo's Japanese questions must read
# はい and いいえ (the import's question names its No button), and a user's
# file dialogs speak the user's language. They come from the build machine's
# Qt (Debian's qt6-translations-l10n); the texts are the same for every
# platform of one Qt version.
set(TESMO_QT_TRANSLATIONS "${QT_HOST_PATH}/share/qt6/translations" CACHE PATH
    "Folder of Qt's qtbase_*.qm files, shipped with the Windows build")
file(GLOB _tesmo_qm "${TESMO_QT_TRANSLATIONS}/qtbase_*.qm")
if(NOT EXISTS "${TESMO_QT_TRANSLATIONS}/qtbase_ja.qm")
  message(FATAL_ERROR "No qtbase_ja.qm in ${TESMO_QT_TRANSLATIONS} (Debian: qt6-translations-l10n)")
endif()
install(FILES ${_tesmo_qm} DESTINATION translations COMPONENT tesmo)

install(FILES "${PROJECT_SOURCE_DIR}/resources/help/drumo.htm" DESTINATION . COMPONENT tesmo)
install(DIRECTORY "${PROJECT_SOURCE_DIR}/resources/help/img" DESTINATION . COMPONENT tesmo)

# The licences: Tesmo's own, and those of what the folder holds or the
# programs carry linked in, as Debian records them for the packages they were
# built from (the LGPL's and GPL's full texts beside them).
set(TESMO_LICENSE_SOURCES
    "tesmo.txt=${PROJECT_SOURCE_DIR}/resources/desktop/copyright"
    "qt.txt=/usr/share/doc/libqt6core6/copyright"
    "mingw-w64-runtime.txt=/usr/share/doc/mingw-w64-x86-64-dev/copyright"
    "gcc-runtime.txt=/usr/share/doc/gcc-mingw-w64-x86-64-posix-runtime/copyright"
    "zlib.txt=/usr/share/doc/zlib1g/copyright"
    "libpng.txt=/usr/share/doc/libpng16-16/copyright"
    "libjpeg-turbo.txt=/usr/share/doc/libjpeg62-turbo/copyright"
    "giflib.txt=/usr/share/doc/libgif7/copyright"
    "LGPL-3.txt=/usr/share/common-licenses/LGPL-3"
    "GPL-3.txt=/usr/share/common-licenses/GPL-3"
    CACHE STRING "NAME=FILE pairs installed into the Windows folder's licenses/")
foreach(_pair IN LISTS TESMO_LICENSE_SOURCES)
  string(REGEX MATCH "^([^=]+)=(.+)$" _ "${_pair}")
  if(NOT EXISTS "${CMAKE_MATCH_2}")
    message(FATAL_ERROR "Licence ${CMAKE_MATCH_2} is missing")
  endif()
  install(FILES "${CMAKE_MATCH_2}" DESTINATION licenses RENAME "${CMAKE_MATCH_1}"
          COMPONENT tesmo)
endforeach()

# A stripped install (`cmake --install --strip`, what scripts/build-windows.sh
# runs) strips the DLLs too: Debian's MinGW run time and the Qt build carry
# their debugging information, three quarters of their size.
install(CODE "
  if(CMAKE_INSTALL_DO_STRIP)
    file(GLOB_RECURSE _dlls \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/*.dll\")
    foreach(_dll IN LISTS _dlls)
      execute_process(COMMAND \"${CMAKE_STRIP}\" --strip-unneeded \"\${_dll}\"
                      RESULT_VARIABLE _rc)
      if(NOT _rc EQUAL 0)
        message(FATAL_ERROR \"strip \${_dll} failed\")
      endif()
    endforeach()
  endif()" COMPONENT tesmo)
