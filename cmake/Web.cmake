# SPDX-License-Identifier: Zlib
# The browser build: the game as tarvik.js + tarvik.wasm + tarvik.data in
# ${CMAKE_BINARY_DIR}/site, beside the page, its script, the manifest, the
# service worker and the icons. The libraries come from tools/web/build-deps.sh
# (found through pkg-config; `make web` points PKG_CONFIG_LIBDIR at them).
# Every path in the site is relative, so any static host serves it.
set(TARVIK_SITE_DIR "${CMAKE_BINARY_DIR}/site")
set_target_properties(tarvik PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${TARVIK_SITE_DIR}" SUFFIX ".js")

# The one face the web build carries (fontconfig stays on the desktop).
set(TARVIK_WEB_FONT "${CMAKE_BINARY_DIR}/font/tarvik.ttf")
add_custom_command(OUTPUT "${TARVIK_WEB_FONT}"
  COMMAND ${CMAKE_COMMAND} -E make_directory "${CMAKE_BINARY_DIR}/font"
  COMMAND bash "${CMAKE_SOURCE_DIR}/tools/web/font-subset.sh" "${TARVIK_WEB_FONT}"
  DEPENDS "${CMAKE_SOURCE_DIR}/tools/web/font-subset.sh" VERBATIM)
add_custom_target(tarvik_web_font DEPENDS "${TARVIK_WEB_FONT}")
add_dependencies(tarvik tarvik_web_font)

# The resources, their PNGs recompressed without loss.
file(GLOB TARVIK_RES_FILES CONFIGURE_DEPENDS "${TARVIK_SOURCE_RES_DIR}/*")
set(TARVIK_WEB_RES "${CMAKE_BINARY_DIR}/res-web")
add_custom_command(OUTPUT "${TARVIK_WEB_RES}/.packed"
  COMMAND bash "${CMAKE_SOURCE_DIR}/tools/web/pack-res.sh" "${TARVIK_SOURCE_RES_DIR}" "${TARVIK_WEB_RES}"
  COMMAND ${CMAKE_COMMAND} -E touch "${TARVIK_WEB_RES}/.packed"
  DEPENDS ${TARVIK_RES_FILES} "${CMAKE_SOURCE_DIR}/tools/web/pack-res.sh" "${CMAKE_SOURCE_DIR}/tools/web/zopfli-png.sh"
  VERBATIM)
add_custom_target(tarvik_web_res DEPENDS "${TARVIK_WEB_RES}/.packed")
add_dependencies(tarvik tarvik_web_res)
set_property(TARGET tarvik APPEND PROPERTY LINK_DEPENDS ${TARVIK_RES_FILES} "${TARVIK_WEB_FONT}" "${TARVIK_WEB_RES}/.packed")
target_link_options(tarvik PRIVATE
  # SDL2 and the rest are our own builds, not emscripten's ports.
  -sUSE_SDL=0
  -sALLOW_MEMORY_GROWTH=1
  -sENVIRONMENT=web
  # The page starts the game itself, once the data folder is read back.
  -sINVOKE_RUN=0
  -sEXIT_RUNTIME=0
  -sFORCE_FILESYSTEM=1
  "-sEXPORTED_RUNTIME_METHODS=['callMain','FS','ENV']"
  # SDL's web audio calls emscripten helpers that only this library names.
  "SHELL:--js-library ${CMAKE_SOURCE_DIR}/web/tarvik-lib.js"
  # SHELL: keeps the repeated option (CMake folds repeats otherwise).
  "SHELL:--preload-file ${TARVIK_WEB_RES}@/res"
  "SHELL:--exclude-file ${TARVIK_WEB_RES}/.packed"
  "SHELL:--preload-file ${TARVIK_WEB_FONT}@/font/tarvik.ttf")

# The page and what it needs, beside the game; the service worker last, with
# the hash of everything it caches.
set(TARVIK_WEB_PAGE index.html tarvik-page.js tarvik-store.js tarvik-board.js tarvik.webmanifest)
set(site_commands "")
foreach(f ${TARVIK_WEB_PAGE})
  list(APPEND site_commands COMMAND ${CMAKE_COMMAND} -E copy_if_different "${CMAKE_SOURCE_DIR}/web/${f}" "${TARVIK_SITE_DIR}/${f}")
endforeach()
# Only the icons something loads: the page's (16, 256) and the manifest's (128, 256).
set(TARVIK_WEB_ICONS 16 128 256)
foreach(size ${TARVIK_WEB_ICONS})
  list(APPEND site_commands COMMAND ${CMAKE_COMMAND} -E copy_if_different "${CMAKE_SOURCE_DIR}/dist/icons/${size}.png"
       "${TARVIK_SITE_DIR}/icons/${size}.png")
endforeach()
add_custom_target(tarvik_site ALL
  COMMAND ${CMAKE_COMMAND} -E rm -rf "${TARVIK_SITE_DIR}/icons"
  COMMAND ${CMAKE_COMMAND} -E make_directory "${TARVIK_SITE_DIR}/icons"
  ${site_commands}
  # The icons a browser fetches with the page, in fewer bytes (the same pixels).
  COMMAND bash "${CMAKE_SOURCE_DIR}/tools/web/zopfli-png.sh" "${TARVIK_SITE_DIR}/icons/16.png"
          "${TARVIK_SITE_DIR}/icons/128.png" "${TARVIK_SITE_DIR}/icons/256.png"
  # The desktop build links res/ beside the executable; the site has it in tarvik.data.
  COMMAND ${CMAKE_COMMAND} -E rm -f "${TARVIK_SITE_DIR}/res"
  COMMAND ${CMAKE_COMMAND} -DSITE=${TARVIK_SITE_DIR} -DSOURCE=${CMAKE_SOURCE_DIR}/web/sw.js
          -P "${CMAKE_SOURCE_DIR}/cmake/WebStamp.cmake"
  # Last: X.gz and X.br beside every file X, for servers that send them.
  COMMAND bash "${CMAKE_SOURCE_DIR}/tools/web/compress-site.sh" "${TARVIK_SITE_DIR}"
  DEPENDS tarvik VERBATIM)

# The floor page of `make bench-web`: an empty program presenting one frame,
# measured against the game in the same run.
add_executable(tarvik_floor "${CMAKE_SOURCE_DIR}/web/floor/floor.c")
set_target_properties(tarvik_floor PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/floor" OUTPUT_NAME floor
                      SUFFIX ".js")
target_link_options(tarvik_floor PRIVATE -sENVIRONMENT=web)
add_custom_command(TARGET tarvik_floor POST_BUILD
  COMMAND ${CMAKE_COMMAND} -E copy_if_different "${CMAKE_SOURCE_DIR}/web/floor/index.html" "${CMAKE_BINARY_DIR}/floor/index.html"
  COMMAND bash "${CMAKE_SOURCE_DIR}/tools/web/compress-site.sh" "${CMAKE_BINARY_DIR}/floor")
# The second floor: an empty SDL2 program, built with the game's SDL and
# served the same way, that shows one frame through its window surface.
add_executable(tarvik_floor_sdl "${CMAKE_SOURCE_DIR}/web/floor/floor-sdl.c")
set_target_properties(tarvik_floor_sdl PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/floor-sdl"
                      OUTPUT_NAME floor SUFFIX ".js")
target_link_libraries(tarvik_floor_sdl PRIVATE PkgConfig::SDL2)
target_link_options(tarvik_floor_sdl PRIVATE -sUSE_SDL=0 -sENVIRONMENT=web)
add_custom_command(TARGET tarvik_floor_sdl POST_BUILD
  COMMAND ${CMAKE_COMMAND} -E copy_if_different "${CMAKE_SOURCE_DIR}/web/floor/index.html"
          "${CMAKE_BINARY_DIR}/floor-sdl/index.html"
  COMMAND bash "${CMAKE_SOURCE_DIR}/tools/web/compress-site.sh" "${CMAKE_BINARY_DIR}/floor-sdl")
