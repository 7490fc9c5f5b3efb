// SPDX-License-Identifier: Zlib
// tarvik-board.js: the online board beside the game, only when the page is
// served by a tarvik-server: it asks its own origin for /healthz, and a page
// hosted anywhere else (no JSON there) shows no board and sends nothing.
// The player picks a name once in an ordinary form (a phone's keyboard, a
// screen reader); the secret the board gives back stays in this browser's
// store and is never shown. The panel lists today's daily board and the
// week's open board, the top 10 and the rows around the player, fetched
// when the page shows and again whenever it comes back into view.
'use strict';

(function () {
  var panel = document.getElementById('board');
  var form = document.getElementById('board-name');
  var input = document.getElementById('board-name-input');
  var status = document.getElementById('board-status');
  var KEY = 'tarvik.board';

  function account() {
    try { return JSON.parse(localStorage.getItem(KEY)) || {}; } catch (e) { return {}; }
  }
  function keep(a) { localStorage.setItem(KEY, JSON.stringify(a)); }

  var WORDS = {
    'name-taken': 'That name is taken; pick another.',
    'name': 'That name is not allowed: 1 to 16 letters, digits, spaces, ".", "_" or "-".',
    'rate': 'The board is busy; try again in a moment.',
    'busy': 'The board is busy; try again in a moment.',
  };
  function say(text) { status.textContent = text; }

  function api(method, path, body, secret) {
    var headers = {};
    if (body !== undefined) headers['Content-Type'] = 'application/json';
    if (secret) headers.Authorization = 'Bearer ' + secret;
    return fetch(path, { method: method, headers: headers, body: body === undefined ? undefined : JSON.stringify(body) })
      .then(function (r) {
        return r.json().catch(function () { return {}; }).then(function (j) { return { ok: r.ok, status: r.status, body: j }; });
      });
  }

  function grouped(n) { return String(n).replace(/\B(?=(\d{3})+(?!\d))/g, ','); }

  // The top 10, then the page around the player's best entry, without the rows they share.
  function page(path, player) {
    var top = api('GET', path + 'limit=10');
    var near = player ? api('GET', path + 'limit=5&around=' + encodeURIComponent(player)) : Promise.resolve(null);
    return Promise.all([top, near]).then(function (r) {
      if (!r[0].ok) throw new Error('board');
      var entries = r[0].body.entries.slice();
      if (r[1] && r[1].ok)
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
      none.textContent = 'no games yet';
      list.appendChild(none);
    }
    p.entries.forEach(function (e) {
      var li = document.createElement('li');
      li.value = e.rank;
      if (e.name === name) { li.className = 'mine'; li.setAttribute('aria-current', 'true'); }
      var who = document.createElement('span');
      who.textContent = e.name;
      var score = document.createElement('span');
      score.className = 'score';
      score.textContent = grouped(e.score);
      li.appendChild(who);
      li.appendChild(score);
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

  // What is typed in the field is the field's: the game listens for keys on
  // the whole window, and would take them (and stop them) on their way up.
  ['keydown', 'keyup', 'keypress'].forEach(function (type) {
    input.addEventListener(type, function (event) { event.stopPropagation(); });
  });

  form.addEventListener('submit', function (event) {
    event.preventDefault();
    var name = input.value.trim();
    if (!input.checkValidity() || !name) { say(WORDS.name); input.focus(); return; }
    say('Joining the board...');
    api('POST', '/api/v1/players', { name: name }).then(function (r) {
      if (r.ok && r.body.secret) {
        keep({ player: r.body.player, name: r.body.name, secret: r.body.secret });
        showAccount();
        refresh();
      } else {
        say(WORDS[r.body.check] || 'The board did not take the name.');
        input.focus();
      }
    }, function () { say('The board cannot be reached just now.'); });
  });

  // The run the page's first game plays, or null (no board, no name, no answer).
  var healthy = fetch('/healthz', { cache: 'no-store' })
    .then(function (r) { return r.ok ? r.json() : null; })
    .then(function (j) { return !!(j && j.ok === true); }, function () { return false; });
  var run = null, sent = false, taking = null;
  // Once a page: its first game is the one on the board.
  function takeRun() {
    if (taking) return taking;
    return taking = healthy.then(function (on) {
      var a = account();
      if (!on || !a.secret) return null;
      return api('POST', '/api/v1/runs', { board: 'open' }, a.secret).then(function (r) {
        run = r.ok ? r.body : null;
        if (!run) say(r.status === 401 ? 'The board does not know this browser\'s name; join again.' : 'offline: not on the board');
        return run;
      }, function () { say('offline: not on the board'); return null; });
    });
  }
  var REFUSED = {
    'seed': 'Not on the board: the game was not played on the board\'s spots.',
    'time-up': 'Not on the board: the game did not end as the board replays it.',
    'score': 'Not on the board: the board\'s replay scored differently.',
    'pace': 'Not on the board: played faster than the clock allows.',
    'expired': 'Not on the board: the game took too long to send.',
    'twice': 'Already on the board.',
  };
  // The first game after the page loads played the run; later ones did not.
  function gameKept() {
    if (!run || sent) return;
    sent = true;
    var text = FS.readFile('/board-kept.replay', { encoding: 'utf8' });
    say('Sending the game to the board...');
    fetch('/api/v1/runs/' + encodeURIComponent(run.run) + '/replay', {
      method: 'POST', headers: { 'Content-Type': 'text/plain', Authorization: 'Bearer ' + account().secret }, body: text,
    }).then(function (r) {
      return r.json().catch(function () { return {}; }).then(function (j) {
        if (r.ok && j.rank) say('BOARD RANK ' + grouped(j.rank) + ' OF ' + grouped(j.of));
        else if (r.ok) say('Score ' + grouped(j.score) + ': practice, not ranked.');
        else say(REFUSED[j.check] || 'Not on the board: the board refused the game.');
        window.tarvikBoard.placed = status.textContent;
        refresh();
      });
    }, function () { sent = false; say('Not sent: the board cannot be reached.'); });
  }

  window.tarvikBoard = { on: false, refreshed: 0, refresh: refresh, takeRun: takeRun, placed: null };
  // tarvik-page.js has made the Module before this script runs.
  if (window.Module) window.Module.onBoardGameKept = gameKept;
  fetch('/healthz', { cache: 'no-store' })
    .then(function (r) { return r.ok ? r.json() : null; })
    .then(function (j) {
      if (!j || j.ok !== true) return;
      window.tarvikBoard.on = true;
      document.body.classList.add('board');
      panel.hidden = false;
      window.dispatchEvent(new Event('resize'));
      showAccount();
      refresh();
      document.addEventListener('visibilitychange', function () { if (!document.hidden) refresh(); });
    })
    .catch(function () { });
})();
