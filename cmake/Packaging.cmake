# A Debian package of the installed tree, built with `cpack -G DEB` in the build
# folder. dpkg-shlibdeps works out the dependencies from the linked libraries;
# only what no link shows is listed by hand (below). Any build is hardened
# (cmake/Hardening.cmake); scripts/build-package.sh adds the rest of Debian's
# own flags (`dpkg-buildflags`).

set(TESMO_PACKAGE_MAINTAINER "purlo soft <tesmo@purlo-soft.example.org>" CACHE STRING
    "Maintainer field of the Debian package")
set(TESMO_PACKAGE_DATE "Sun, 13 Dec 2026 00:00:00 +0000" CACHE STRING
    "Date of the package's changelog entry (RFC 2822)")

# The files Debian expects under /usr/share/doc/<package>.
set(_tesmo_docdir "${CMAKE_INSTALL_DATADIR}/doc/tesmo")
install(FILES "${PROJECT_SOURCE_DIR}/resources/desktop/copyright"
        DESTINATION "${_tesmo_docdir}" COMPONENT tesmo)
# The package is native (made by the program's own makers, version without a
# Debian revision), so its changelog is changelog.gz.
set(_tesmo_changelog "${PROJECT_BINARY_DIR}/generated/changelog")
file(WRITE "${_tesmo_changelog}"
  "tesmo (${PROJECT_VERSION}) unstable; urgency=medium\n\n"
  "  * Release ${PROJECT_VERSION}.\n\n"
  " -- ${TESMO_PACKAGE_MAINTAINER}  ${TESMO_PACKAGE_DATE}\n")
if(TESMO_GZIP)
  add_custom_command(OUTPUT "${_tesmo_changelog}.gz"
    COMMAND "${TESMO_GZIP}" -9nc "${_tesmo_changelog}" > "${_tesmo_changelog}.gz"
    DEPENDS "${_tesmo_changelog}" VERBATIM)
  add_custom_target(tesmo_changelog ALL DEPENDS "${_tesmo_changelog}.gz")
  install(FILES "${_tesmo_changelog}.gz" DESTINATION "${_tesmo_docdir}" COMPONENT tesmo)
endif()

# The help page is read by the running program (its help button), so it lives
# in /usr/share/tesmo, not in /usr/share/doc, which a system may leave out.
install(FILES "${PROJECT_SOURCE_DIR}/resources/desktop/lintian-overrides"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/lintian/overrides" RENAME tesmo COMPONENT tesmo)

set(CPACK_GENERATOR "DEB")
set(CPACK_PACKAGE_NAME "tesmo")
set(CPACK_PACKAGE_VENDOR "purlo soft")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "editor for 32x32 icons")
set(CPACK_PACKAGE_DESCRIPTION
    "Tesmo draws 32x32 icons on a zoomed grid with a pen, lines, flood fill,\n"
    "rectangles and ellipses, moves and copies blocks of pixels through the\n"
    "clipboard, turns or mirrors the icon, imports pictures (PNG, JPEG, GIF,\n"
    "BMP, ICO) and saves a 32-bit .ico file with a transparent background.")
string(JOIN "" CPACK_PACKAGE_DESCRIPTION ${CPACK_PACKAGE_DESCRIPTION})
set(CPACK_PACKAGE_HOMEPAGE_URL "${TESMO_HOMEPAGE_URL}")
set(CPACK_PACKAGE_CONTACT "${TESMO_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

# Only Tesmo's own files go in, whatever else the project installs (tests,
# helpers): one component, packed as one package.
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL tesmo)
set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_NAME "tesmo")
set(CPACK_DEBIAN_PACKAGE_SECTION "graphics")
set(CPACK_DEBIAN_PACKAGE_PRIORITY "optional")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# What the program needs at run time that no library link shows:
# - The window's texts are Japanese: a font with those glyphs is needed to read
#   them.
# - Qt's own texts in the user's language: the buttons that answer Tesmo's
#   Japanese questions (new, overwrite, import) and the file dialogs. It only
#   comes as a Recommends of libqt6core6, so an install without recommended
#   packages would give a Japanese user English buttons under Japanese questions.
# - The Wayland platform plugin, loaded only on a Wayland session.
# - The desktop's opener (xdg-open), used only by the help and home-page
#   buttons; everything else works without it.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-ipafont-gothic | fonts-japanese-gothic, qt6-translations-l10n")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-wayland, xdg-utils")

include(CPack)
