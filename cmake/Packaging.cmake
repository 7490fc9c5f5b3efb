# SPDX-License-Identifier: Zlib
# Packaging: what an install adds for desktops, software centres and manual
# readers (menu entry, AppStream metainfo, icons, manual page, licence), and
# the Debian packages CPack makes from the install (`make package`): tarvik
# (the game), tarvik-dbgsym (its debug symbols, by build id) and
# libspritelib-dev (the library, its headers, CMake and pkg-config files).
#
# Relies on: the executable target `tarvik`, the install rules of app/ and
# spritelib/ (component libspritelib-dev).
# Promises: one application id for the desktop file, the metainfo and the
# icons; every installed file, and every package, byte-for-byte the same in
# two builds of one commit (file times are the commit's: SOURCE_DATE_EPOCH).
set(TARVIK_APP_ID org.tarvik.tarvik)
set(TARVIK_DIST_DIR ${Tarvik_SOURCE_DIR}/dist)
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
file(READ ${Tarvik_SOURCE_DIR}/LICENSE licence)
file(READ ${TARVIK_DIST_DIR}/copyright.in copyright)
string(REGEX REPLACE "^[^\n]*\n\n" "" licence "${licence}")
string(REGEX REPLACE "\n\nThis licence covers.*" "" licence "${licence}")
string(REPLACE "\n\n" "\n.\n" licence "${licence}")
string(REPLACE "\n" "\n " licence "${licence}")
file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/copyright "${copyright} ${licence}\n")
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/copyright DESTINATION ${TARVIK_DOC_DIR})
# The other packages carry the same licence and changelog.
foreach(package libspritelib-dev tarvik-dbgsym)
  install(FILES ${CMAKE_CURRENT_BINARY_DIR}/copyright ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz
          DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${package} COMPONENT ${package} EXCLUDE_FROM_ALL)
endforeach()

# File times in the packages are the last commit's (or, outside git, the
# Debian changelog's date), unless SOURCE_DATE_EPOCH is set already: two
# builds of one commit give the same .deb files.
execute_process(COMMAND git -C ${Tarvik_SOURCE_DIR} log -1 --format=%ct
                OUTPUT_VARIABLE TARVIK_SOURCE_DATE_EPOCH OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET
                RESULT_VARIABLE git_status)
if(NOT git_status EQUAL 0 OR NOT TARVIK_SOURCE_DATE_EPOCH)
  file(STRINGS ${TARVIK_DIST_DIR}/changelog trailer REGEX "^ -- ")
  string(REGEX REPLACE ".*>  " "" trailer "${trailer}")
  execute_process(COMMAND date -u -d "${trailer}" +%s OUTPUT_VARIABLE TARVIK_SOURCE_DATE_EPOCH
                  OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
endif()
configure_file(${CMAKE_CURRENT_LIST_DIR}/CPackProject.cmake.in ${CMAKE_BINARY_DIR}/CPackProject.cmake @ONLY)
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_BINARY_DIR}/CPackProject.cmake)

set(CPACK_GENERATOR DEB)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL Unspecified tarvik-dbgsym libspritelib-dev)
set(CPACK_PACKAGE_NAME tarvik)
set(CPACK_DEBIAN_UNSPECIFIED_PACKAGE_NAME tarvik)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "The Tarvik developers <developers@tarvik.org>")
# No CPACK_PACKAGE_DESCRIPTION_SUMMARY: cpack would put it before every
# package's description, so that all of them carried the game's synopsis.
# Each description below starts with its own package's synopsis instead.
set(CPACK_PACKAGE_DESCRIPTION
  "Drag from the ball, let go, and lob it into the hoop before the 90-second
clock runs out. Baskets by shots in a row earn the x2 and x3 multipliers; a
clean basket (no rim, no board) gives 8 seconds back. Four courts to play on;
the best score and the court are kept between runs.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# The executable ships stripped, its debug information in tarvik-dbgsym
# under usr/lib/debug/.build-id/, which gdb finds by the build id.
set(CPACK_STRIP_FILES ON)
tarvik_install_debug_symbols(tarvik tarvik-dbgsym)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
# The umask reaches the folders and archives cpack makes itself: the staged
# tree and then each package's members are set to fixed modes
# (cmake/PackagePermissions.cmake), so any umask gives the same packages.
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/PackagePermissions.cmake)
set(CPACK_POST_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/PackagePermissions.cmake)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)  # tarvik_<version>_<arch>.deb
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://tarvik.org/)
# The libraries from what the executable links (dpkg-shlibdeps); the font
# the texts are laid out for is data, which no linker sees, and fontconfig,
# which finds it, is opened only for that look-up (dlopen), which no linker
# sees either. (SDL2_image, opened the same way, only ever decodes a JPEG or
# GIF, which the game does not ship: not a dependency.)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core, libfontconfig1 (>= 2.11)")

# Each package's description: its summary line, then the long text.
set(CPACK_COMPONENT_UNSPECIFIED_DESCRIPTION "hoop-shooting arcade game\n${CPACK_PACKAGE_DESCRIPTION}")
set(CPACK_DEBIAN_TARVIK-DBGSYM_PACKAGE_NAME tarvik-dbgsym)
set(CPACK_DEBIAN_TARVIK-DBGSYM_PACKAGE_SECTION debug)
set(CPACK_DEBIAN_TARVIK-DBGSYM_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_TARVIK-DBGSYM_PACKAGE_SHLIBDEPS OFF)
set(CPACK_DEBIAN_TARVIK-DBGSYM_PACKAGE_DEPENDS "tarvik (= ${PROJECT_VERSION})")
set(CPACK_COMPONENT_TARVIK-DBGSYM_DESCRIPTION "debug symbols for tarvik
The debug information of the game Tarvik's executable, found by its build
id under /usr/lib/debug/.build-id, for gdb and other debuggers.")
set(CPACK_DEBIAN_LIBSPRITELIB-DEV_PACKAGE_NAME libspritelib-dev)
set(CPACK_DEBIAN_LIBSPRITELIB-DEV_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_LIBSPRITELIB-DEV_PACKAGE_SHLIBDEPS OFF)
set(CPACK_DEBIAN_LIBSPRITELIB-DEV_PACKAGE_DEPENDS "")
set(CPACK_COMPONENT_LIBSPRITELIB-DEV_DESCRIPTION "sprite and raster library of the game Tarvik (development files)
spritelib draws clipped lines, triangles and filled polygons into 8- and
16-bit memory frame buffers, turns and scales 2D polygons, keeps offscreen
bitmaps and sprite records with animation and motion. It needs nothing but
the C++ standard library. This package holds the static library, its
headers, the CMake package (find_package(spritelib), target
spritelib::spritelib) and spritelib.pc for pkg-config.")
# The board server's package has a file of its own.
include(${CMAKE_CURRENT_LIST_DIR}/ServerPackaging.cmake)
include(CPack)
