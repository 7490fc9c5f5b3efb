# SPDX-License-Identifier: Zlib
# cmake -P: writes the site's service worker with the hash of the game's
# files, so that every build is cached under a name of its own.
# -DSITE=folder -DSOURCE=web/sw.js
set(all "")
foreach(f tarvik.js tarvik.wasm tarvik.data tarvik-page.js index.html)
  file(SHA256 "${SITE}/${f}" h)
  string(APPEND all "${h}")
endforeach()
string(SHA256 stamp "${all}")
string(SUBSTRING "${stamp}" 0 16 TARVIK_WEB_BUILD)
configure_file("${SOURCE}" "${SITE}/sw.js" @ONLY)
