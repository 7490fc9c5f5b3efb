// SPDX-License-Identifier: Zlib
// tarvik-lib.js: linked into the game (--js-library). SDL's web audio calls
// two of emscripten's own helpers from its inline JavaScript, which the
// linker cannot see; the web host names them through this function. The
// host puts its picture on the canvas through tarvik_put_rows.
mergeInto(LibraryManager.library, {
  tarvik_keep_sdl_helpers__deps: ['$autoResumeAudioContext', '$dynCall'],
  tarvik_keep_sdl_helpers: function () {},
  // Rows from..to-1 of the width x height picture of 0xAARRGGBB words at
  // `pixels` onto the page's canvas, through one image kept for the canvas:
  // only those rows are turned into its R, G, B, A bytes and put.
  tarvik_put_rows: function (pixels, width, height, from, to) {
    var canvas = Module['canvas'];
    if (!canvas) return;
    var p = Module.tarvikPicture;
    if (!p || p.canvas !== canvas) {
      var ctx = canvas.getContext('2d');
      var image = ctx.createImageData(width, height);
      p = Module.tarvikPicture = { canvas: canvas, ctx: ctx, image: image, words: new Uint32Array(image.data.buffer) };
    }
    var words = p.words, at = pixels >> 2;
    for (var i = from * width, end = to * width; i < end; i++) {
      var w = HEAPU32[at + i];
      words[i] = (w & 0xff00ff00) | ((w >>> 16) & 0xff) | ((w & 0xff) << 16);
    }
    p.ctx.putImageData(p.image, 0, 0, 0, from, width, to - from);
  },
  // The page's audio while nothing plays. The browser calls SDL's audio
  // callback on the page's thread 43 times a second, paused device or not
  // (a sixth of the page's time a frame, measured): after half a second of
  // silence the audio context is suspended, and the next clip resumes it.
  // A resume that ever takes longer than 10 ms (under half of the device's
  // 23 ms buffer, which a clip waits for anyway) ends the suspending, so no
  // clip is heard late.
  tarvik_audio_idle: function (idle) {
    var ctx = Module['SDL2'] && Module['SDL2'].audioContext;
    if (!ctx) return;
    var a = Module.tarvikAudio || (Module.tarvikAudio = { idleSince: null, suspended: false, slowResume: false });
    var now = performance.now();
    if (!idle) {
      a.idleSince = null;
      if (a.suspended) {
        a.suspended = false;
        ctx.resume().then(function () { if (performance.now() - now > 10) a.slowResume = true; });
      }
      return;
    }
    if (a.idleSince === null) a.idleSince = now;
    if (!a.suspended && !a.slowResume && ctx.state === 'running' && now - a.idleSince >= 500) {
      a.suspended = true;
      ctx.suspend();
    }
  },
  // The test's check after a frame put (TARVIK_PRESENT_CHECK): the canvas,
  // read back, against the whole picture turned into bytes here on its own;
  // Module.presentCheck counts the frames and the pixels that differ.
  tarvik_check_canvas: function (pixels, width, height) {
    var c = Module.presentCheck || (Module.presentCheck = { frames: 0, badFrames: 0, badPixels: 0, first: null });
    c.frames++;
    var shown = Module['canvas'].getContext('2d').getImageData(0, 0, width, height).data;
    var at = pixels >> 2, bad = 0;
    for (var i = 0; i < width * height; i++) {
      var w = HEAPU32[at + i], j = 4 * i;
      if (shown[j] !== ((w >>> 16) & 0xff) || shown[j + 1] !== ((w >>> 8) & 0xff) || shown[j + 2] !== (w & 0xff) ||
          shown[j + 3] !== w >>> 24) {
        if (!c.first) c.first = { frame: c.frames, x: i % width, y: Math.floor(i / width), want: w.toString(16),
          shown: [shown[j], shown[j + 1], shown[j + 2], shown[j + 3]] };
        bad++;
      }
    }
    if (bad) {
      c.badFrames++;
      c.badPixels += bad;
    }
  },
});
