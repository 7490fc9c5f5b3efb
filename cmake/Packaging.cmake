# SPDX-License-Identifier: Zlib
# Packaging: what an install adds for desktops, software centres and manual
# readers (menu entry, AppStream metainfo, icons, manual page, licence), and
# the Debian package CPack makes from the install: `make package`.
#
# Relies on: the executable target `tarvik` and the install rules of app/.
# Promises: one application id for the desktop file, the metainfo and the
# icons; every installed file is byte-for-byte the same in two builds.
set(TARVIK_APP_ID org.tarvik.Tarvik)
set(TARVIK_DIST_DIR ${PROJECT_SOURCE_DIR}/dist)
set(TARVIK_ICON_SIZES 16 32 48 64 128 256 512)

install(FILES ${TARVIK_DIST_DIR}/${TARVIK_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${TARVIK_DIST_DIR}/${TARVIK_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
foreach(size ${TARVIK_ICON_SIZES})
  install(FILES ${TARVIK_DIST_DIR}/icons/${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME ${TARVIK_APP_ID}.png)
endforeach()

# Manual pages and changelogs go compressed (Debian policy 12.1 and 12.7);
# -n keeps gzip's own name and time stamp out of the bytes.
set(TARVIK_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/tarvik)
add_custom_command(OUTPUT tarvik.6.gz
  COMMAND gzip -9n -c ${TARVIK_DIST_DIR}/tarvik.6 > tarvik.6.gz
  DEPENDS ${TARVIK_DIST_DIR}/tarvik.6 VERBATIM)
add_custom_command(OUTPUT changelog.gz
  COMMAND gzip -9n -c ${TARVIK_DIST_DIR}/changelog > changelog.gz
  DEPENDS ${TARVIK_DIST_DIR}/changelog VERBATIM)
add_custom_target(tarvik_compressed_docs ALL DEPENDS tarvik.6.gz changelog.gz)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/tarvik.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz DESTINATION ${TARVIK_DOC_DIR})

# The machine-readable copyright file: its header, then LICENSE's zlib text
# (between the copyright line and the note on what it covers) indented as a
# Debian control field, blank lines as " .".
file(READ ${PROJECT_SOURCE_DIR}/LICENSE licence)
file(READ ${TARVIK_DIST_DIR}/copyright.in copyright)
string(REGEX REPLACE "^[^\n]*\n\n" "" licence "${licence}")
string(REGEX REPLACE "\n\nThis licence covers.*" "" licence "${licence}")
string(REPLACE "\n\n" "\n.\n" licence "${licence}")
string(REPLACE "\n" "\n " licence "${licence}")
file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/copyright "${copyright} ${licence}\n")
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/copyright DESTINATION ${TARVIK_DOC_DIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tarvik)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "The Tarvik developers <developers@tarvik.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "hoop-shooting arcade game")
set(CPACK_PACKAGE_DESCRIPTION
  "Drag from the ball, let go, and lob it into the hoop before the 90-second
clock runs out. Baskets by shots in a row earn the x2 and x3 multipliers; a
clean basket (no rim, no board) gives 8 seconds back. Four courts to play on;
the best score and the court are kept between runs.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)  # tarvik_<version>_<arch>.deb
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://tarvik.org/)
# The libraries from what the executable links (dpkg-shlibdeps); the font
# the texts are laid out for is data, which no linker sees.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS fonts-dejavu-core)
include(CPack)
