# Where `cmake --install` puts Tesmo, laid out as a Linux desktop expects it.
#
#   <prefix>/libexec/tesmo/tesmo        the program (and tesmo-convert)
#   <prefix>/libexec/tesmo/drumo.htm    links to the help page and its pictures in
#   <prefix>/libexec/tesmo/img          <prefix>/share/tesmo: the help command opens
#                                       applicationDirPath()/drumo.htm
#   <prefix>/bin/tesmo                  a relative link to ../libexec/tesmo/tesmo
#   <prefix>/share/applications/tesmo.desktop
#   <prefix>/share/icons/hicolor/NxN/apps/tesmo.png
#   <prefix>/share/metainfo/<id>.metainfo.xml
#   <prefix>/share/man/man1/tesmo.1.gz
#
# The program lives in a folder of its own because the link mode names its
# per-user data folder after the last component of the program's folder: in
# <prefix>/bin that would be "bin". Qt resolves the link in /proc/self/exe, so
# a start through <prefix>/bin/tesmo still sees <prefix>/libexec/tesmo, and the
# data folder is ~/.local/share/tesmo.

# The release date goes into the AppStream file and the manual pages (and is
# the time of every entry of the Windows zip).
set(TESMO_RELEASE_DATE "2026-12-13" CACHE STRING "Date of this release (YYYY-MM-DD)")

# Windows has no such layout: one folder holds it all (cmake/InstallWindows.cmake).
if(WIN32)
  include("${CMAKE_CURRENT_LIST_DIR}/InstallWindows.cmake")
  return()
endif()

include(GNUInstallDirs)

set(TESMO_INSTALL_PROGRAMDIR "${CMAKE_INSTALL_LIBEXECDIR}/tesmo" CACHE STRING
    "Folder (below the prefix) that holds the programs and the help page; its last component names the link mode's data folder")
set(TESMO_APPSTREAM_ID "org.example.purlo_soft.tesmo" CACHE STRING "AppStream component id")
set(TESMO_SCREENSHOT_URL "${TESMO_HOMEPAGE_URL}screenshot.png" CACHE STRING
    "Address where docs/screenshot.png is published, for the AppStream metadata")

# A relative link keeps the installed tree movable (and is what Debian wants).
file(RELATIVE_PATH _tesmo_bin_to_program "/prefix/${CMAKE_INSTALL_BINDIR}"
     "/prefix/${TESMO_INSTALL_PROGRAMDIR}")
set(_tesmo_links_dir "${PROJECT_BINARY_DIR}/install-links")
file(MAKE_DIRECTORY "${_tesmo_links_dir}")

# Installs the executable target `target` into the program folder and links it
# from the bin folder under the same name.
function(tesmo_install_program target)
  get_target_property(_name ${target} OUTPUT_NAME)
  if(NOT _name)
    set(_name ${target})
  endif()
  install(TARGETS ${target} RUNTIME DESTINATION "${TESMO_INSTALL_PROGRAMDIR}" COMPONENT tesmo)
  # A stripped install (cpack, `cmake --install --strip`) also drops the
  # compiler's notes, as Debian's own packages do.
  if(CMAKE_OBJCOPY)
    install(CODE "
      if(CMAKE_INSTALL_DO_STRIP)
        execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment
          \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${TESMO_INSTALL_PROGRAMDIR}/${_name}\")
      endif()" COMPONENT tesmo)
  endif()
  file(CREATE_LINK "${_tesmo_bin_to_program}/${_name}" "${_tesmo_links_dir}/${_name}" SYMBOLIC)
  # install(FILES) copies a link as a link.
  install(FILES "${_tesmo_links_dir}/${_name}" DESTINATION "${CMAKE_INSTALL_BINDIR}" COMPONENT tesmo)
endfunction()

if(TARGET tesmo)
  tesmo_install_program(tesmo)
endif()
if(TARGET tesmo-convert)
  tesmo_install_program(tesmo-convert)
endif()

# The help page and its pictures are data, so they live in <prefix>/share/tesmo;
# links beside the program make them appear where the help command looks.
set(TESMO_INSTALL_HELPDIR "${CMAKE_INSTALL_DATADIR}/tesmo")
install(FILES "${PROJECT_SOURCE_DIR}/resources/help/drumo.htm"
        DESTINATION "${TESMO_INSTALL_HELPDIR}" COMPONENT tesmo)
install(DIRECTORY "${PROJECT_SOURCE_DIR}/resources/help/img"
        DESTINATION "${TESMO_INSTALL_HELPDIR}" COMPONENT tesmo)
file(RELATIVE_PATH _tesmo_program_to_help "/prefix/${TESMO_INSTALL_PROGRAMDIR}"
     "/prefix/${TESMO_INSTALL_HELPDIR}")
file(MAKE_DIRECTORY "${_tesmo_links_dir}/help")
foreach(_entry drumo.htm img)
  file(CREATE_LINK "${_tesmo_program_to_help}/${_entry}" "${_tesmo_links_dir}/help/${_entry}"
       SYMBOLIC)
  install(FILES "${_tesmo_links_dir}/help/${_entry}"
          DESTINATION "${TESMO_INSTALL_PROGRAMDIR}" COMPONENT tesmo)
endforeach()

# Menu entry: "Open with Tesmo" passes the picture as %f, i.e. the command line.
install(FILES "${PROJECT_SOURCE_DIR}/resources/desktop/tesmo.desktop"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/applications" COMPONENT tesmo)

# Application icon in every hicolor size it was drawn in.
foreach(size 16 22 24 32 48 64 128 256)
  install(FILES "${PROJECT_SOURCE_DIR}/resources/app/tesmo-${size}.png"
          DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps"
          RENAME tesmo.png COMPONENT tesmo)
endforeach()

# AppStream metadata. The screenshot's size is read from the PNG header of
# docs/screenshot.png when it is there.
set(TESMO_SCREENSHOT_SIZE "")
# The glob notices the picture appearing; the configure dependency notices it
# changing (a dependency on a missing file would re-run CMake on every build).
file(GLOB _tesmo_screenshot CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/docs/screenshot.png")
if(_tesmo_screenshot)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${_tesmo_screenshot}")
  file(READ "${_tesmo_screenshot}" _png_head LIMIT 24 HEX)
  if(_png_head MATCHES "^89504e470d0a1a0a........49484452(........)(........)$")
    math(EXPR _shot_w "0x${CMAKE_MATCH_1}")
    math(EXPR _shot_h "0x${CMAKE_MATCH_2}")
    set(TESMO_SCREENSHOT_SIZE " width=\"${_shot_w}\" height=\"${_shot_h}\"")
  endif()
endif()
set(_tesmo_metainfo "${PROJECT_BINARY_DIR}/generated/${TESMO_APPSTREAM_ID}.metainfo.xml")
configure_file("${PROJECT_SOURCE_DIR}/resources/desktop/org.example.purlo_soft.tesmo.metainfo.xml.in"
               "${_tesmo_metainfo}" @ONLY)
install(FILES "${_tesmo_metainfo}" DESTINATION "${CMAKE_INSTALL_DATADIR}/metainfo" COMPONENT tesmo)

# Manual pages, compressed as Debian wants them (no name or time stamp in the
# gzip header, so the package builds the same twice).
find_program(TESMO_GZIP gzip)
function(tesmo_install_manpage page)
  get_filename_component(_base "${page}" NAME)
  if(TESMO_GZIP)
    set(_gz "${PROJECT_BINARY_DIR}/generated/man/${_base}.gz")
    file(MAKE_DIRECTORY "${PROJECT_BINARY_DIR}/generated/man")
    add_custom_command(OUTPUT "${_gz}"
      COMMAND "${TESMO_GZIP}" -9nc "${page}" > "${_gz}"
      DEPENDS "${page}" VERBATIM)
    add_custom_target(tesmo_man_${_base} ALL DEPENDS "${_gz}")
    install(FILES "${_gz}" DESTINATION "${CMAKE_INSTALL_MANDIR}/man1" COMPONENT tesmo)
  else()
    install(FILES "${page}" DESTINATION "${CMAKE_INSTALL_MANDIR}/man1" COMPONENT tesmo)
  endif()
endfunction()
# Tesmo's own page names where the help page is, which depends on the prefix
# installed into (cpack installs under /usr whatever was configured), so the
# page is written at install time, for that prefix.
set(_tesmo_page "${PROJECT_BINARY_DIR}/generated/man/for-install/tesmo.1")
install(CODE "
  set(PROJECT_VERSION \"${PROJECT_VERSION}\")
  set(TESMO_RELEASE_DATE \"${TESMO_RELEASE_DATE}\")
  set(TESMO_PROGRAM_DIR \"\${CMAKE_INSTALL_PREFIX}/${TESMO_INSTALL_PROGRAMDIR}\")
  set(TESMO_HELP_DIR \"\${CMAKE_INSTALL_PREFIX}/${TESMO_INSTALL_HELPDIR}\")
  configure_file(\"${PROJECT_SOURCE_DIR}/resources/desktop/tesmo.1.in\" \"${_tesmo_page}\" @ONLY)
  set(_page \"${_tesmo_page}\")
  if(EXISTS \"${TESMO_GZIP}\")
    execute_process(COMMAND \"${TESMO_GZIP}\" -9nc \"${_tesmo_page}\"
                    OUTPUT_FILE \"${_tesmo_page}.gz\" RESULT_VARIABLE _rc)
    if(NOT _rc EQUAL 0)
      message(FATAL_ERROR \"gzip of the manual page failed\")
    endif()
    set(_page \"${_tesmo_page}.gz\")
  endif()
  file(INSTALL DESTINATION \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_MANDIR}/man1\" TYPE FILE
       FILES \"\${_page}\")
" COMPONENT tesmo)
# The converter's page is made from its own --help text, so the two never drift.
if(TARGET tesmo-convert)
  set(_convert_page "${PROJECT_BINARY_DIR}/generated/man/tesmo-convert.1")
  add_custom_command(OUTPUT "${_convert_page}"
    COMMAND "${CMAKE_COMMAND}" -DPROGRAM=$<TARGET_FILE:tesmo-convert> -DOUT=${_convert_page}
            -DDATE=${TESMO_RELEASE_DATE}
            -P "${CMAKE_CURRENT_LIST_DIR}/help_to_man.cmake"
    DEPENDS tesmo-convert "${CMAKE_CURRENT_LIST_DIR}/help_to_man.cmake" VERBATIM)
  tesmo_install_manpage("${_convert_page}")
endif()

include("${CMAKE_CURRENT_LIST_DIR}/Packaging.cmake")
