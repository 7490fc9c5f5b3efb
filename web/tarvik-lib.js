// SPDX-License-Identifier: Zlib
// tarvik-lib.js: linked into the game (--js-library). SDL's web audio calls
// two of emscripten's own helpers from its inline JavaScript, which the
// linker cannot see; the web host names them through this function. The
// host puts its picture on the canvas through tarvik_put_rows.
mergeInto(LibraryManager.library, {
  tarvik_keep_sdl_helpers__deps: ['$autoResumeAudioContext', '$dynCall'],
  tarvik_keep_sdl_helpers: function () {},
  // Rows from..to-1 of the width x height RGBA picture at `pixels` onto the
  // page's canvas, through one image kept for the canvas: only those rows
  // are copied and put.
  tarvik_put_rows: function (pixels, width, height, from, to) {
    var canvas = Module['canvas'];
    if (!canvas) return;
    var p = Module.tarvikPicture;
    if (!p || p.canvas !== canvas) {
      var ctx = canvas.getContext('2d');
      p = Module.tarvikPicture = { canvas: canvas, ctx: ctx, image: ctx.createImageData(width, height) };
    }
    var start = from * width * 4, end = to * width * 4;
    p.image.data.set(HEAPU8.subarray(pixels + start, pixels + end), start);
    p.ctx.putImageData(p.image, 0, 0, 0, from, width, to - from);
  },
});
