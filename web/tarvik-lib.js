// SPDX-License-Identifier: Zlib
// tarvik-lib.js: linked into the game (--js-library). SDL's web audio calls
// two of emscripten's own helpers from its inline JavaScript, which the
// linker cannot see; the web host names them through this function.
mergeInto(LibraryManager.library, {
  tarvik_keep_sdl_helpers__deps: ['$autoResumeAudioContext', '$dynCall'],
  tarvik_keep_sdl_helpers: function () {},
});
