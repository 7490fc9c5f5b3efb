// SPDX-License-Identifier: Zlib
// tarvik-page.js: the page's side of the game. Before the game starts it
// reads the data folder back from the browser's lasting store (tarvik-store.js),
// names the font, and picks the run: the player's game, or (?script=URL) a
// scripted headless game whose trace the tests read. It sizes the canvas by
// whole factors or to fill, and has the store keep the data folder after
// every write the game makes.
'use strict';

(function () {
  var HOME = '/home/tarvik';
  var params = new URLSearchParams(location.search);
  var canvas = document.getElementById('canvas');
  var status = document.getElementById('status');

  // ---- scaling: the largest whole factor, or the largest size of the
  // picture's shape; either way nearest-pixel (crisp) ----
  var fill = localStorage.getItem('tarvik.scale') === 'fill';
  var scaleButton = document.getElementById('scale');
  // Whole factors of the screen's own pixels (a phone has two or three to a
  // CSS pixel), so that every picture pixel is the same square. A screen
  // too small for one whole factor gets the picture scaled down to fit, and
  // a phone held upright gives it the whole width: neither ever cuts it.
  // The buttons go where the picture leaves room: below it, else in a
  // column beside it; when neither has room the picture is made smaller by
  // the bar's height, so that they never cover it.
  var bar = document.getElementById('bar');
  var margin = 8;
  function scaleFor(w, h, dpr) {
    var s = Math.min(w * dpr / 400, h * dpr / 240);
    var upright = h > w;
    if (!fill && !upright && s >= 1) s = Math.floor(s);
    return s;
  }
  // The online board's panel, when it shows, takes a column at the right
  // (or, on a narrow screen, the lower part): the picture and the buttons
  // share what it leaves.
  function boardRoom() {
    var panel = document.getElementById('board');
    if (!panel || panel.hidden) return { w: 0, h: 0 };
    var r = panel.getBoundingClientRect();
    return r.top > 1 ? { w: 0, h: window.innerHeight - r.top } : { w: r.width, h: 0 };
  }
  function fit() {
    var dpr = window.devicePixelRatio || 1;
    var board = boardRoom();
    var w = window.innerWidth - board.w, h = window.innerHeight - board.h;
    bar.style.right = (margin + board.w) + 'px';
    bar.style.bottom = (margin + board.h) + 'px';
    scaleButton.textContent = fill ? 'Whole' : 'Fill';
    var s = scaleFor(w, h, dpr);
    var pw = Math.floor(400 * s) / dpr, ph = Math.floor(240 * s) / dpr;
    bar.style.flexDirection = 'row';
    var barW = bar.offsetWidth, barH = bar.offsetHeight;
    var stage = document.getElementById('stage');
    stage.style.bottom = board.h + 'px';
    stage.style.right = board.w + 'px';
    if ((h - ph) / 2 < barH + 2 * margin) {
      bar.style.flexDirection = 'column';
      barW = bar.offsetWidth;
      if ((w - pw) / 2 < barW + 2 * margin) {
        // No room either way: the picture gives up the bar's strip.
        bar.style.flexDirection = 'row';
        barH = bar.offsetHeight;
        var reserved = barH + 2 * margin;
        stage.style.bottom = (board.h + reserved) + 'px';
        s = scaleFor(w, h - reserved, dpr);
        if (h - reserved < 1) s = 0;
        pw = Math.floor(400 * s) / dpr;
        ph = Math.floor(240 * s) / dpr;
      }
    }
    canvas.style.width = pw + 'px';
    canvas.style.height = ph + 'px';
  }
  window.addEventListener('resize', fit);
  function switchScale() {
    fill = !fill;
    localStorage.setItem('tarvik.scale', fill ? 'fill' : 'integer');
    fit();
    canvas.focus();
  }
  function toggleFullscreen() {
    var full = document.fullscreenElement || document.webkitFullscreenElement;
    if (full) (document.exitFullscreen || document.webkitExitFullscreen).call(document);
    else {
      var el = document.documentElement;
      var ask = el.requestFullscreen || el.webkitRequestFullscreen;
      if (ask) Promise.resolve(ask.call(el)).catch(function () { });
    }
    canvas.focus();
  }
  // The buttons, and the game's own keys (F10, F11) through the host.
  scaleButton.addEventListener('click', switchScale);
  document.getElementById('fullscreen').addEventListener('click', toggleFullscreen);
  fit();

  // A headless run for the tests: ?headless=ARGS, with ?script=URL as its
  // --input.
  var scriptUrl = params.get('script');
  var headless = scriptUrl !== null || params.has('headless');
  // A board's replay (?replay=ID&replay-name=NAME): the panel plays one in a
  // frame over the game, a second game that reads and writes nothing of the
  // player's.
  var replayId = params.get('replay');
  var Module = window.Module = {
    canvas: canvas,
    print: function (t) { console.log(t); },
    printErr: function (t) { console.error(t); },
    // The benchmark's marks: when the first picture showed, and (when it
    // asks, with frameTimes = []) what each frame cost.
    onFirstFrame: function () { Module.firstFrameMs = performance.now(); },
    onFrameTimed: function (ms) { if (Module.frameTimes) Module.frameTimes.push(ms); },
    switchScale: switchScale,
    toggleFullscreen: toggleFullscreen,
    // The data folder's lasting copy (tarvik-store.js).
    onStoreWritten: function () { if (replayId === null) TarvikStore.written(); },
    storeIdle: function () { return TarvikStore.idle(); },
    setStatus: function (t) { status.textContent = t; status.hidden = !t; },
    onGameEnded: function () {
      Module.gameEnded = true;
      if (replayId !== null) {
        Module.setStatus('The replay has ended.');
        if (parent !== window) parent.postMessage({ tarvik: 'replay-ended' }, location.origin);
        return;
      }
      Module.setStatus('The game has ended. Reload the page to play again.');
    },
    preRun: [function () {
      ENV.TARVIK_FONT = '/font/tarvik.ttf';
      // Whether a board serves the page, which the game reads as it starts
      // (it waits no longer than one request to the board may take).
      if (window.tarvikBoard && window.tarvikBoard.ready) {
        addRunDependency('board');
        window.tarvikBoard.ready.then(function () { removeRunDependency('board'); });
      }
      if (replayId !== null) {
        addRunDependency('replay');
        fetch('/api/v1/replays/' + encodeURIComponent(replayId), { cache: 'no-store' })
          .then(function (r) { if (!r.ok) throw new Error('HTTP ' + r.status); return r.text(); })
          .then(function (text) { FS.writeFile('/replay.txt', text); removeRunDependency('replay'); },
            function (e) { Module.setStatus('The replay cannot be fetched from the board (' + e.message + ').'); });
        return;
      }
      FS.mkdirTree(HOME);
      addRunDependency('store');
      TarvikStore.load(function () { removeRunDependency('store'); });
      if (scriptUrl) {
        addRunDependency('script');
        fetch(scriptUrl).then(function (r) { return r.text(); }).then(function (text) {
          FS.writeFile('/script.txt', text);
          removeRunDependency('script');
        });
      }
    }],
    onRuntimeInitialized: function () {
      Module.setStatus('');
      if (headless) {
        // The same run as `tarvik --headless [--input SCRIPT] --trace FILE ARGS`;
        // with ?hold it waits for Module.start(), so that a test can have
        // several tabs read the store before any of them writes.
        var runHeadless = function () {
          var args = ['--headless', '--res', '/res', '--trace', '/trace.jsonl'];
          if (scriptUrl) args = args.concat(['--input', '/script.txt']);
          args = args.concat((params.get('headless') || '').split(' ').filter(Boolean));
          var t0 = performance.now();
          var code = Module.callMain(args);
          var trace = '';
          try { trace = FS.readFile('/trace.jsonl', { encoding: 'utf8' }); } catch (e) { console.error('trace: ' + e); }
          Module.scriptResult = { code: code, trace: trace, ms: performance.now() - t0 };
        };
        if (params.has('hold')) Module.start = runHeadless;
        else runHeadless();
        return;
      }
      if (replayId !== null) {
        var name = params.get('replay-name');
        Module.callMain(['--res', '/res', '--replay', '/replay.txt'].concat(name ? ['--replay-name', name] : []));
        canvas.focus();
        return;
      }
      var exportWhich = params.get('export');
      if (exportWhich) {
        // A kept game as a replay file (best, last or N), offered as a
        // download; `tarvik --verify FILE` checks it on the desktop.
        var code = Module.callMain(['--home', HOME, '--export-replay', exportWhich, '/replay.txt']);
        var text = '';
        try { text = FS.readFile('/replay.txt', { encoding: 'utf8' }); } catch (e) { }
        Module.exportResult = { code: code, text: text };
        if (code === 0) {
          var a = document.createElement('a');
          a.href = URL.createObjectURL(new Blob([text], { type: 'text/plain' }));
          a.download = 'tarvik-' + exportWhich + '.txt';
          a.textContent = 'Save the replay (' + a.download + ')';
          status.textContent = '';
          status.appendChild(a);
          status.style.pointerEvents = 'auto';
          status.hidden = false;
        } else {
          Module.setStatus('No such game to export.');
        }
        return;
      }
      // ?args=... adds options (a seed for a test), as on the command line.
      var extraArgs = (params.get('args') || '').split(' ').filter(Boolean);
      Module.callMain(['--res', '/res', '--home', HOME].concat(extraArgs));
      canvas.focus();
    },
  };

  TarvikStore.setUp(HOME, Module);

  // In the board panel's frame, Esc closes the replay (before the game's own
  // keys see it) and goes back to the game under it.
  if (replayId !== null && parent !== window) {
    window.addEventListener('keydown', function (event) {
      if (event.key !== 'Escape') return;
      event.stopImmediatePropagation();
      event.preventDefault();
      parent.postMessage({ tarvik: 'replay-close' }, location.origin);
    }, true);
  }

  if ('serviceWorker' in navigator && !headless && !params.has('export') && replayId === null && params.get('sw') !== '0')
    navigator.serviceWorker.register('sw.js').catch(function (e) { console.error('offline: ' + e); });
})();
