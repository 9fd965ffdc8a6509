# Installing Undalis as a Linux desktop application, and its Debian package.
#
# `cmake --install` lays out the program, its menu entry, icons, AppStream metadata, manual pages
# and documents under the prefix; `cpack -G DEB` in the build folder packs the same layout for
# /usr. One reverse-DNS id names the menu entry, the metadata, the icon and, through
# setDesktopFileName, the running program, so that desktops match the window to its entry.
include(GNUInstallDirs)

set(UNDALIS_MAINTAINER "Orbelan <orbelan@users.noreply.github.com>")

# A umask that lets the group write would otherwise leave group-writable folders in the package.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set(data ${PROJECT_SOURCE_DIR}/data)
set(res ${PROJECT_SOURCE_DIR}/src/res)
set(generated ${PROJECT_BINARY_DIR}/data)
configure_file(${data}/undalis.desktop.in ${generated}/${UNDALIS_APP_ID}.desktop @ONLY)
configure_file(${data}/undalis.metainfo.xml.in ${generated}/${UNDALIS_APP_ID}.metainfo.xml @ONLY)
configure_file(${data}/undalis.1.in ${generated}/en/undalis.1 @ONLY)
configure_file(${data}/undalis.pl.1.in ${generated}/pl/undalis.1 @ONLY)

install(TARGETS undalis RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${generated}/${UNDALIS_APP_ID}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${generated}/${UNDALIS_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# The icon at every size the generator in src/res draws, under the names the theme looks up.
set(icons
    icon.png 32x32
    icon-48.png 48x48
    icon-64.png 64x64
    icon-128.png 128x128
    icon-256.png 256x256
    icon.svg scalable)
while(icons)
  list(POP_FRONT icons file size)
  get_filename_component(extension ${file} LAST_EXT)
  install(FILES ${res}/${file} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}/apps
          RENAME ${UNDALIS_APP_ID}${extension})
endwhile()

install(FILES ${generated}/en/undalis.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${generated}/pl/undalis.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/pl/man1)
# Debian's name for the package's documents folder, whatever case the project's name has.
set(UNDALIS_DOCDIR ${CMAKE_INSTALL_DATAROOTDIR}/doc/undalis)
install(FILES ${data}/copyright ${data}/changelog DESTINATION ${UNDALIS_DOCDIR})

# The Debian package.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME undalis)
set(CPACK_PACKAGE_VENDOR Orbelan)
set(CPACK_PACKAGE_CONTACT "${UNDALIS_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "superposition of two transverse waves, animated")
set(CPACK_PACKAGE_DESCRIPTION
    "Undalis shows, as a moving picture, what happens when two transverse harmonic
waves run along the same line. Wave 1 is fixed; for wave 2 the user sets the
amplitude ratio, the frequency ratio, the phase difference and the direction
of travel. The plot shows wave 1, wave 2, both, their sum or all three, so
pupils can watch reinforcement and cancellation, beats and standing waves.
.
The program's interface is in Polish. It is freeware that may not be sold.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The window's layout is measured against the Liberation fonts' metrics; without them labels
# overlap. The menu bar, menus and message boxes take the desktop's font, which falls back to
# the system's sans-serif: Debian's fontconfig rules name DejaVu Sans for it and, where no face they
# name is installed, settle on Liberation Mono, a typewriter face.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-liberation2, fonts-dejavu-core")
# Native Wayland windows, and Qt's own dialogs and messages in Polish.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-wayland, qt6-translations-l10n")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# Debian keeps manual pages and the changelog compressed; a plain `cmake --install` does not.
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/CompressDocs.cmake)
include(CPack)
