# SPDX-License-Identifier: Zlib
# The tarvik-server package: the board server, its systemd unit and manual
# page. Included by Packaging.cmake before CPack; relies on the install rule
# of server/ (component tarvik-server) and on Packaging.cmake's copyright and
# changelog files in the binary folder.
if(NOT TARGET tarvik-server)
  return()
endif()
set(TARVIK_SERVER_DIST_DIR ${Tarvik_SOURCE_DIR}/dist/server)
add_custom_command(OUTPUT tarvik-server.8.gz
  COMMAND gzip -9n -c ${TARVIK_SERVER_DIST_DIR}/tarvik-server.8 > tarvik-server.8.gz
  DEPENDS ${TARVIK_SERVER_DIST_DIR}/tarvik-server.8 VERBATIM)
add_custom_target(tarvik_server_docs ALL DEPENDS tarvik-server.8.gz)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/tarvik-server.8.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man8
        COMPONENT tarvik-server EXCLUDE_FROM_ALL)
install(FILES ${TARVIK_SERVER_DIST_DIR}/tarvik-server.service DESTINATION lib/systemd/system
        COMPONENT tarvik-server EXCLUDE_FROM_ALL)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/copyright ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/tarvik-server COMPONENT tarvik-server EXCLUDE_FROM_ALL)

list(APPEND CPACK_COMPONENTS_ALL tarvik-server)
set(CPACK_DEBIAN_TARVIK-SERVER_PACKAGE_NAME tarvik-server)
set(CPACK_DEBIAN_TARVIK-SERVER_PACKAGE_SECTION games)
set(CPACK_DEBIAN_TARVIK-SERVER_PACKAGE_SHLIBDEPS ON)
# The verifier plays replays on the game's own resources, which the game's package installs.
set(CPACK_DEBIAN_TARVIK-SERVER_PACKAGE_DEPENDS "tarvik (= ${PROJECT_VERSION})")
set(CPACK_COMPONENT_TARVIK-SERVER_DESCRIPTION "online board for the game Tarvik, with every score proved
tarvik-server keeps an online board for the hoop-shooting game Tarvik:
players, runs with seeds nobody knows in advance, and scores. A score goes on
the board only after the server has played the run's replay again with the
game's own rules. One machine keeps the board in SQLite; many servers can
share one PostgreSQL database. The package runs it as a systemd service with
a dynamic user.")
