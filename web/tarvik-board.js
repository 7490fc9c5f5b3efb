// SPDX-License-Identifier: Zlib
// tarvik-board.js: the online board beside the game, only when the page is
// served by a tarvik-server: it asks its own origin for /healthz, and a page
// hosted anywhere else (no JSON there) shows no board and sends nothing.
//
// The player picks a name once in an ordinary form (a phone's keyboard, a
// screen reader); the secret the board gives back stays in this browser's
// store, is never shown, and goes out only in the Authorization header of
// the page's own requests to its own origin. The game plays the board as the
// desktop game does (app/board: a run for every new game, DAILY GAME's daily
// run, the rank on the time-up screen); it asks this script to make its
// requests (Module.board.request) and to keep the games not sent yet
// (Module.board.queue*: one entry a game in localStorage, so a reload keeps
// them and every tab sees them). The panel lists today's daily board and the
// week's open board, the top 10 and the rows around the player, fetched when
// the page shows, after each game sent and whenever it comes back into view;
// picking an entry plays its replay over the game (a second game of its own,
// ?replay=ID, in a frame).
'use strict';

(function () {
  var params = new URLSearchParams(location.search);
  // The frame that plays a board's replay has no board of its own.
  if (params.has('replay')) {
    window.tarvikBoard = { on: false, refreshed: 0 };
    return;
  }
  var panel = document.getElementById('board');
  var form = document.getElementById('board-name');
  var input = document.getElementById('board-name-input');
  var status = document.getElementById('board-status');
  var game = document.getElementById('board-game');
  var KEY = 'tarvik.board';
  var QUEUE = 'tarvik.board.queue.';
  var TIMEOUT_MS = 10000;
  var HEALTH_MS = 3000;

  function account() {
    try { return JSON.parse(localStorage.getItem(KEY)) || {}; } catch (e) { return {}; }
  }
  function keep(a) { localStorage.setItem(KEY, JSON.stringify(a)); }

  // The form's own words; the game's (a run, a rank, a refusal) come from
  // the game itself (Module.board.said), in the words the desktop shows.
  var WORDS = {
    'name-taken': 'That name is taken; pick another.',
    'name': 'That name is not allowed: 1 to 16 letters, digits, spaces, ".", "_" or "-".',
    'rate': 'The board is busy; try again in a moment.',
    'busy': 'The board is busy; try again in a moment.',
  };
  function say(text) { status.textContent = text; }

  // A request to the board, with the player's secret, given up after
  // TIMEOUT_MS; resolves to {status, text, retryAfter}, status 0 when no
  // answer came.
  function ask(method, path, body, type, limitMs) {
    var headers = {};
    if (body !== undefined && body !== null) headers['Content-Type'] = type || 'application/json';
    var secret = account().secret;
    if (secret) headers.Authorization = 'Bearer ' + secret;
    var ctl = window.AbortController ? new AbortController() : null;
    var timer = ctl && setTimeout(function () { ctl.abort(); }, limitMs || TIMEOUT_MS);
    return fetch(path, { method: method, headers: headers, body: body === null ? undefined : body, cache: 'no-store',
      signal: ctl ? ctl.signal : undefined })
      .then(function (r) {
        return r.text().then(function (text) {
          return { status: r.status, text: text, retryAfter: parseInt(r.headers.get('Retry-After') || '0', 10) || 0 };
        });
      })
      .catch(function () { return { status: 0, text: '', retryAfter: 0 }; })
      .finally(function () { clearTimeout(timer); });
  }
  function api(method, path, body) {
    return ask(method, path, body === undefined ? null : JSON.stringify(body)).then(function (a) {
      var j = {};
      try { j = JSON.parse(a.text); } catch (e) { }
      return { ok: a.status >= 200 && a.status < 300, status: a.status, body: j || {} };
    });
  }

  function grouped(n) { return String(n).replace(/\B(?=(\d{3})+(?!\d))/g, ','); }

  // The top 10, then the page around the player's best entry, without the rows they share.
  function page(path, player) {
    var top = api('GET', path + 'limit=10');
    var near = player ? api('GET', path + 'limit=5&around=' + encodeURIComponent(player)) : Promise.resolve(null);
    return Promise.all([top, near]).then(function (r) {
      if (!r[0].ok || !Array.isArray(r[0].body.entries)) throw new Error('board');
      var entries = r[0].body.entries.slice();
      if (r[1] && r[1].ok && Array.isArray(r[1].body.entries))
        r[1].body.entries.forEach(function (e) {
          if (!entries.length || e.rank > entries[entries.length - 1].rank) entries.push(e);
        });
      return { entries: entries, of: r[0].body.of };
    });
  }

  function show(list, title, label, p, name) {
    title.textContent = label + ' (' + grouped(p.of) + ')';
    list.textContent = '';
    if (!p.entries.length) {
      var none = document.createElement('li');
      none.className = 'none';
      none.textContent = 'no games yet';
      list.appendChild(none);
    }
    p.entries.forEach(function (e) {
      var li = document.createElement('li');
      li.value = e.rank;
      if (e.name === name) { li.className = 'mine'; li.setAttribute('aria-current', 'true'); }
      // The whole row is the button that plays the entry's game.
      var watch = document.createElement('button');
      watch.type = 'button';
      watch.className = 'watch';
      watch.dataset.replay = e.replay;
      watch.title = 'Watch ' + e.name + '\'s game';
      watch.setAttribute('aria-label', 'Rank ' + e.rank + ', ' + e.name + ', ' + grouped(e.score) + ': watch the game');
      var who = document.createElement('span');
      who.textContent = e.name;
      var score = document.createElement('span');
      score.className = 'score';
      score.textContent = grouped(e.score);
      watch.appendChild(who);
      watch.appendChild(score);
      watch.addEventListener('click', function () { watchReplay(String(e.replay), e.name); });
      li.appendChild(watch);
      list.appendChild(li);
    });
  }

  function refresh() {
    var a = account();
    var day = new Date().toISOString().slice(0, 10);
    return Promise.all([page('/api/v1/boards/daily/' + day + '?', a.player), page('/api/v1/boards/open?period=week&', a.player)])
      .then(function (p) {
        show(document.getElementById('board-daily'), document.getElementById('board-daily-title'), "Today's daily", p[0], a.name);
        show(document.getElementById('board-open'), document.getElementById('board-open-title'), 'This week', p[1], a.name);
        window.tarvikBoard.refreshed++;
      })
      .catch(function () { say('The board cannot be reached just now.'); });
  }

  function showAccount() {
    var a = account();
    form.hidden = !!a.secret;
    if (a.secret) say('You are ' + a.name + ' on the board.');
  }

  // ---- a board's replay, played over the game by a second game ----
  var overlay = null;
  // The player's own game waits, paused and silent, while a replay covers it.
  function coverGame(covered) {
    var m = window.Module;
    if (m && m.calledRun && m._tarvik_page_covered) m._tarvik_page_covered(covered ? 1 : 0);
  }
  function closeReplay() {
    if (!overlay) return;
    overlay.remove();
    overlay = null;
    coverGame(false);
    window.tarvikBoard.watching = null;
    document.getElementById('canvas').focus();
  }
  function watchReplay(replay, name) {
    closeReplay();
    overlay = document.createElement('div');
    overlay.id = 'replay';
    overlay.setAttribute('role', 'dialog');
    overlay.setAttribute('aria-label', name + '\'s game, replayed');
    var frame = document.createElement('iframe');
    frame.title = name + '\'s game, replayed';
    frame.src = '?replay=' + encodeURIComponent(replay) + '&replay-name=' + encodeURIComponent(name);
    var close = document.createElement('button');
    close.type = 'button';
    close.id = 'replay-close';
    close.textContent = 'Close the replay';
    close.addEventListener('click', closeReplay);
    overlay.appendChild(frame);
    overlay.appendChild(close);
    document.getElementById('stage').appendChild(overlay);
    frame.addEventListener('load', function () { frame.focus(); });
    coverGame(true);
    window.tarvikBoard.watching = { replay: replay, name: name };
  }
  window.addEventListener('message', function (event) {
    if (event.origin !== location.origin || !event.data) return;
    if (event.data.tarvik === 'replay-close') closeReplay();
    if (event.data.tarvik === 'replay-ended' && window.tarvikBoard.watching) window.tarvikBoard.watching.ended = true;
  });
  window.addEventListener('keydown', function (event) {
    if (overlay && event.key === 'Escape') { event.stopPropagation(); closeReplay(); }
  }, true);

  // What is typed in the field is the field's: the game listens for keys on
  // the whole window, and would take them (and stop them) on their way up.
  ['keydown', 'keyup', 'keypress'].forEach(function (type) {
    input.addEventListener(type, function (event) { event.stopPropagation(); });
  });

  // The game learns of the player between two frames; before it runs, it
  // reads the account when it starts.
  function tellGame() {
    if (window.Module && window.Module.calledRun && window.Module._tarvik_board_joined) window.Module._tarvik_board_joined();
  }

  form.addEventListener('submit', function (event) {
    event.preventDefault();
    var name = input.value.trim();
    if (!input.checkValidity() || !name) { say(WORDS.name); input.focus(); return; }
    say('Joining the board...');
    api('POST', '/api/v1/players', { name: name }).then(function (r) {
      if (r.ok && r.body.secret) {
        keep({ player: r.body.player, name: r.body.name, secret: r.body.secret });
        showAccount();
        tellGame();
        refresh();
      } else if (r.status === 0) {
        say('The board cannot be reached just now.');
      } else {
        say(WORDS[r.body.check] || 'The board did not take the name.');
        input.focus();
      }
    });
  });

  // Whether a board serves this page; settled before the game starts, which
  // waits for it at most HEALTH_MS.
  var served = ask('GET', '/healthz', null, null, HEALTH_MS).then(function (a) {
    try { return a.status === 200 && JSON.parse(a.text).ok === true; } catch (e) { return false; }
  });
  var boardOn = false;
  var ready = served.then(function (up) {
    // A player who joined here before keeps the board on while it is out of
    // reach: the games wait in the queue, and the game says it is offline.
    boardOn = up || !!account().secret;
    window.tarvikBoard.on = boardOn;
    if (!boardOn) return false;
    document.body.classList.add('board');
    panel.hidden = false;
    window.dispatchEvent(new Event('resize'));
    showAccount();
    if (up) refresh(); else say('The board cannot be reached just now.');
    document.addEventListener('visibilitychange', function () { if (!document.hidden) refresh(); });
    return true;
  });

  function queued() {
    var out = [];
    for (var i = 0; i < localStorage.length; i++) {
      var k = localStorage.key(i);
      if (k && k.indexOf(QUEUE) === 0) {
        try { out.push(JSON.parse(localStorage.getItem(k))); } catch (e) { }
      }
    }
    out.sort(function (a, b) { return (a.at || 0) - (b.at || 0); });
    return out;
  }

  // The game's side (app/board/BoardWeb.cpp). Answers go back through a
  // file in the game's memory, read at once.
  var bridge = {
    account: function (path) {
      var a = account();
      FS.writeFile(path, JSON.stringify({ on: boardOn, server: location.origin, player: a.player ? String(a.player) : '',
        name: a.name || '', secret: !!a.secret }));
    },
    forget: function () { localStorage.removeItem(KEY); },
    request: function (id, method, path, body) {
      var replay = /\/replay$/.test(path);
      ask(method, path, body, replay ? 'text/plain' : 'application/json').then(function (a) {
        if (!window.Module._tarvik_board_answer) return;
        FS.writeFile('/tmp/board-answer', a.text);
        window.Module._tarvik_board_answer(id, a.status, a.retryAfter);
      });
    },
    queueAdd: function (run, text) {
      try {
        localStorage.setItem(QUEUE + run, JSON.stringify({ at: Date.now(), game: text }));
        return 1;
      } catch (e) {
        console.error('board: the store cannot keep the game: ' + e);
        return 0;
      }
    },
    queueRemove: function (run) { localStorage.removeItem(QUEUE + run); },
    queueLoad: function (path) {
      FS.writeFile(path, JSON.stringify(queued().map(function (q) { return q.game; })));
    },
    // What the game shows: its line in play, and the words on the time-up
    // screen (the rank, or why not).
    said: function (line, timeUp) {
      var t = window.tarvikBoard;
      t.line = line;
      t.timeUp = timeUp;
      // Without a name the form says all there is to say.
      game.textContent = account().secret ? timeUp || line : '';
      if (timeUp && !/\.\.\.$/.test(timeUp)) t.placed = timeUp;
    },
    delivered: function (run, settled, words) {
      window.tarvikBoard.deliveries.push({ run: run, settled: !!settled, words: words });
      if (settled) refresh();
    },
  };

  window.tarvikBoard = {
    on: false, refreshed: 0, refresh: refresh, ready: ready, line: '', timeUp: '', placed: null, deliveries: [],
    watching: null, queued: queued, watch: watchReplay, closeReplay: closeReplay,
  };
  // tarvik-page.js has made the Module before this script runs.
  if (window.Module) window.Module.board = bridge;
})();
