// SPDX-License-Identifier: Zlib
// board.test.cjs: the page's online board against the real tarvik-server,
// which serves the site itself (--site): the panel beside the game on a
// desktop and below it on a phone, the name picked in its form with the
// keyboard, the secret kept in the store and never shown, the boards with the
// player's rows; whole games played in real time by mouse and by finger,
// each on a run of the board's and ranked on its own time-up screen (two in
// one visit, the second the DAILY GAME's daily run); a game the board could
// not take kept in the page's store across a reload and sent once; an entry
// of the panel played over the game; and no board at all on a page hosted
// without a server.
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const { spawn, execFileSync } = require('child_process');
const h = require('./harness.cjs');

const site = path.resolve(process.env.TARVIK_SITE || 'build-web/site');
const native = h.nativeExe();
const serverExe = path.join(path.dirname(path.dirname(native)), 'server', 'tarvik-server');
const shots = process.env.TARVIK_WEB_SHOTS;  // where the pictures go, when given

// tarvik-server on 127.0.0.1 with a fresh board, serving the site.
function startServer(data) {
  return new Promise((resolve, reject) => {
    const child = spawn(serverExe, ['--listen', '127.0.0.1:0', '--data', data, '--site', site, '--pace-check', 'off',
      '--workers', '2', '--res', path.join(path.dirname(native), 'res')], { stdio: ['ignore', 'pipe', 'inherit'] });
    let out = '';
    child.stdout.on('data', (d) => {
      out += d;
      const m = out.match(/listening on (http:\/\/[0-9.]+:[0-9]+)\//);
      if (m) resolve({ url: m[1], stop: () => child.kill('SIGTERM') });
    });
    child.on('exit', (code) => reject(new Error(`tarvik-server ended (${code}): ${out}`)));
    // The runner ends the process on a failure, past any finally.
    process.on('exit', () => child.kill('SIGTERM'));
  });
}

// A player's game on the board, played by the native game headless.
// Returns the player's account as the desktop game keeps it.
function play(url, name, work) {
  const script = path.join(work, 'game.txt');
  fs.writeFileSync(script, '10 press 300 150\n11 move 40 20\n12 release 40 20\n');
  const home = fs.mkdtempSync(path.join(work, 'home-'));
  execFileSync(native, ['--headless', '--server', url, '--name', name, '--input', script, '--frames', '3700',
    '--home', home], { env: { ...process.env, SDL_AUDIODRIVER: 'dummy' } });
  const kept = JSON.parse(fs.readFileSync(path.join(home, 'board.json'), 'utf8'));
  return { player: Number(kept.player), name: kept.name, secret: fs.readFileSync(path.join(home, 'board-secret'), 'utf8').trim() };
}

// A player who joined the board earlier in this browser: the store holds the
// account before the page's scripts run.
async function joinedPage(browser, url, name, { before } = {}) {
  const joined = await (await fetch(`${url}/api/v1/players`, {
    method: 'POST', headers: { 'Content-Type': 'application/json' }, body: JSON.stringify({ name }),
  })).json();
  const page = await browser.newPage();
  const lines = [];
  h.watch(page, lines);
  const account = { player: joined.player, name: joined.name, secret: joined.secret };
  await page.evaluateOnNewDocument((a) => {
    if (!localStorage.getItem('tarvik.board')) localStorage.setItem('tarvik.board', JSON.stringify(a));
  }, account);
  if (before) await before(page);
  await page.goto(`${url}/?sw=0`);
  return { page, lines, account };
}

// What the game draws in the time-up screen's band where the board's words go:
// the pixels of their colour.
function wordsDrawn(page) {
  return page.evaluate(() => {
    const c = document.getElementById('canvas');
    const d = c.getContext('2d').getImageData(0, 204, 400, 28).data;
    let n = 0;
    for (let i = 0; i < d.length; i += 4) if (d[i] === 255 && d[i + 1] === 220 && d[i + 2] === 60) n++;
    return n;
  });
}

// A whole game in real time: a few shots by mouse or finger, then the clock
// runs out (90 s, a little more for each clean basket), the replay is sent
// and the game draws the board's answer on its time-up screen.
async function playToTimeUp(page, lines, line, { touch = false } = {}) {
  await h.waitFor(page, (l) => window.tarvikBoard.line === l, 30000, `the run (${line})`, line);
  await page.evaluate(() => { window.tarvikBoard.placed = null; });
  for (let i = 0; i < 3; i++) {
    await h.drag(page, [300, 150], [40 + 30 * i, 20], { touch });
    await new Promise((r) => setTimeout(r, 1500));
  }
  await h.waitFor(page, () => window.tarvikBoard.placed, 240000, `the answer on the time-up screen\n${lines.join('\n')}`);
  return page.evaluate(() => window.tarvikBoard.placed);
}

async function entries(url, board) {
  const day = new Date().toISOString().slice(0, 10);
  const path = board === 'daily' ? `/api/v1/boards/daily/${day}?limit=100` : '/api/v1/boards/open?period=week&limit=100';
  return (await (await fetch(url + path)).json()).entries;
}

async function boardShown(page) {
  await h.waitFor(page, () => window.tarvikBoard && window.tarvikBoard.refreshed > 0, 30000, 'the boards');
}

async function box(page, selector) {
  return page.$eval(selector, (el) => { const r = el.getBoundingClientRect(); return { top: r.top, bottom: r.bottom, left: r.left, right: r.right }; });
}

// The game kept by the page for a run of the board, not sent yet: a replay
// the native game made on the run's seed.
function nativeReplay(work, seed) {
  const dir = fs.mkdtempSync(path.join(work, 'replay-'));
  const home = path.join(dir, 'home');
  const script = path.join(dir, 'game.txt');
  fs.writeFileSync(script, '10 press 300 150\n11 move 40 20\n12 release 40 20\n');
  const env = { env: { ...process.env, SDL_AUDIODRIVER: 'dummy' } };
  execFileSync(native, ['--headless', '--seed', String(seed), '--input', script, '--frames', '3700', '--home', home], env);
  execFileSync(native, ['--home', home, '--export-replay', 'last', path.join(dir, 'replay.txt')], env);
  return fs.readFileSync(path.join(dir, 'replay.txt'), 'utf8');
}

async function queueCase(url, work) {
  const { browser } = await h.launch();
  try {
    // The board is out of reach for the game's runs and its replays (the
    // page itself and its boards still load): requests that fail on the way.
    let cut = true;
    const sent = [];
    const { page, lines, account } = await joinedPage(browser, url, 'Gus', {
      before: async (p) => {
        await p.setRequestInterception(true);
        p.on('request', (r) => {
          const u = new URL(r.url());
          const game = r.method() === 'POST' && /^\/api\/v1\/runs(\/|$)/.test(u.pathname);
          if (game && /\/replay$/.test(u.pathname)) sent.push(Date.now());
          if (game && cut) r.abort('internetdisconnected'); else r.continue();
        });
      },
    });
    // Offline: the game starts at once on its own seed and says so.
    await h.waitFor(page, () => window.Module && window.Module.firstFrameMs, 60000, 'the game');
    await h.waitFor(page, () => window.tarvikBoard.line === 'offline: not on the board', 20000, 'the offline line');
    // A game played earlier on a run of Gus's, kept in the store and not sent.
    const run = await (await fetch(`${url}/api/v1/runs`, {
      method: 'POST', headers: { 'Content-Type': 'application/json', Authorization: `Bearer ${account.secret}` },
      body: JSON.stringify({ board: 'open' }),
    })).json();
    const replay = nativeReplay(work, run.seed);
    const key = `tarvik.board.queue.${run.run}`;
    const entry = JSON.stringify({ at: Date.now(), game: JSON.stringify({ run: String(run.run), board: 'open', replay }) });
    await page.evaluate((k, v) => localStorage.setItem(k, v), key, entry);
    // A reload: the page sends what its store kept; it cannot get through, so
    // the game stays kept, and is tried again after a wait that grows.
    await page.reload();
    await h.waitFor(page, () => window.tarvikBoard.deliveries.length >= 2, 30000, 'two attempts');
    const words = await page.evaluate(() => window.tarvikBoard.deliveries.map((d) => d.settled + ' ' + d.words));
    if (!/^false not sent yet/.test(words[0])) throw new Error('the first attempt: ' + words.join(' | '));
    if (!(await page.evaluate((k) => localStorage.getItem(k) !== null, key))) throw new Error('the game left the store unsent');
    const gaps = sent.slice(-2);
    if (gaps[1] - gaps[0] < 1500) throw new Error(`tried again without waiting: ${gaps[1] - gaps[0]} ms`);
    // Once the board is back, the next attempt delivers it, once.
    cut = false;
    await h.waitFor(page, () => window.tarvikBoard.deliveries.some((d) => d.settled), 30000, `the delivery\n${lines.join('\n')}`);
    const settled = await page.evaluate(() => window.tarvikBoard.deliveries.find((d) => d.settled).words);
    if (!/^BOARD RANK \d+ OF \d+$/.test(settled)) throw new Error('delivered: ' + settled);
    if (await page.evaluate((k) => localStorage.getItem(k), key) !== null) throw new Error('a delivered game stays queued');
    // The same game once more, as if its answer had been lost: the board says
    // it has it, and it is settled, not counted twice.
    await page.evaluate((k, v) => localStorage.setItem(k, v), key, entry);
    await page.reload();
    await h.waitFor(page, () => window.tarvikBoard.deliveries.some((d) => d.settled), 30000, 'the second sending');
    const again = await page.evaluate(() => window.tarvikBoard.deliveries.find((d) => d.settled).words);
    if (again !== 'already on the board') throw new Error('sent again: ' + again);
    if (await page.evaluate((k) => localStorage.getItem(k), key) !== null) throw new Error('a game the board has stays queued');
    const gus = (await entries(url, 'open')).filter((e) => e.name === 'Gus');
    if (gus.length !== 1) throw new Error('Gus on the board: ' + JSON.stringify(gus));
    // With the board in reach again the game plays a run of the board's.
    await h.waitFor(page, () => window.tarvikBoard.line === 'OPEN BOARD: Gus', 30000, 'the run after the board came back');
  } finally {
    await browser.close();
  }
}

// The games in real time (about 90 s each) run side by side, each in a
// browser of its own.
let long = null;
function startLong(url) {
  const mouse = (async () => {
    const { browser } = await h.launch();
    try {
      const dailyRuns = [];
      const { page, lines } = await joinedPage(browser, url, 'Eve', {
        before: async (p) => p.on('response', async (r) => {
          if (r.request().method() === 'POST' && /\/api\/v1\/runs$/.test(r.url()) && /daily/.test(r.request().postData()))
            dailyRuns.push(await r.json());
        }),
      });
      const first = await playToTimeUp(page, lines, 'OPEN BOARD: Eve');
      if (!/^BOARD RANK \d+ OF \d+$/.test(first)) throw new Error('the open game: ' + first);
      if (await wordsDrawn(page) < 30) throw new Error('the rank is not drawn on the time-up screen');
      await h.waitFor(page, (t) => document.getElementById('board-game').textContent === t, 5000, 'the rank in the panel', first);
      if (shots) await page.screenshot({ path: path.join(shots, 'web-board-timeup.png') });
      // The statistics (Tab), its DAILY GAME button, then PLAY AGAIN: the
      // next game plays the board's daily run.
      await page.keyboard.press('Tab');
      await new Promise((r) => setTimeout(r, 300));
      const [dx, dy] = await h.canvasPoint(page, 336, 217);
      await page.mouse.click(dx, dy);
      await new Promise((r) => setTimeout(r, 300));
      const [px, py] = await h.canvasPoint(page, 275, 172);
      await page.mouse.click(px, py);
      const second = await playToTimeUp(page, lines, 'DAILY BOARD: Eve');
      if (!/^DAILY RANK \d+ OF \d+$/.test(second)) throw new Error('the daily game: ' + second);
      // The next daily game's run is asked for after this one's game went in: a practice run of its own.
      const ranked = dailyRuns[0];
      const deadline = Date.now() + 10000;
      while (!dailyRuns.some((d) => d.run !== ranked.run) && Date.now() < deadline) await new Promise((r) => setTimeout(r, 100));
      const next = dailyRuns.find((d) => d.run !== ranked.run);
      if (!ranked.ranked || !next || next.ranked) throw new Error('daily runs handed out: ' + JSON.stringify(dailyRuns));
      const open = (await entries(url, 'open')).filter((e) => e.name === 'Eve');
      const daily = (await entries(url, 'daily')).filter((e) => e.name === 'Eve');
      if (open.length !== 1 || daily.length !== 1) throw new Error(`Eve's entries: ${JSON.stringify({ open, daily })}`);
    } finally {
      await browser.close();
    }
  })();
  const touch = (async () => {
    const { browser } = await h.launch({ viewport: { width: 390, height: 844, isMobile: true, hasTouch: true, deviceScaleFactor: 2 } });
    try {
      const { page, lines } = await joinedPage(browser, url, 'Fay');
      const placed = await playToTimeUp(page, lines, 'OPEN BOARD: Fay', { touch: true });
      if (!/^BOARD RANK \d+ OF \d+$/.test(placed)) throw new Error('the game by touch: ' + placed);
      if (await wordsDrawn(page) < 30) throw new Error('the rank is not drawn on the time-up screen');
      if (shots) await page.screenshot({ path: path.join(shots, 'web-board-timeup-phone.png') });
      if (!(await entries(url, 'open')).some((e) => e.name === 'Fay')) throw new Error('Fay is not on the board');
    } finally {
      await browser.close();
    }
  })();
  const replay = (async () => {
    const { browser } = await h.launch();
    try {
      const page = await browser.newPage();
      const lines = [];
      h.watch(page, lines);
      await page.goto(`${url}/?sw=0`);
      await boardShown(page);
      await h.waitFor(page, () => window.Module && window.Module.firstFrameMs, 60000, 'the game');
      const top = await page.$eval('#board-open li:first-child button.watch', (b) => ({ replay: b.dataset.replay, name: b.firstChild.textContent }));
      await page.click('#board-open li:first-child button.watch');
      const frame = await (await page.waitForSelector('#replay iframe')).contentFrame();
      await h.waitFor(frame, () => window.Module && window.Module.firstFrameMs, 60000, 'the replay');
      const args = await frame.evaluate(() => location.search);
      const want = `?replay=${top.replay}&replay-name=${encodeURIComponent(top.name)}`;
      if (args !== want) throw new Error(`the replay asked for: ${args}, not ${want}`);
      const stage = await box(page, '#stage'), shown = await box(page, '#replay');
      if (Math.abs(stage.left - shown.left) > 1 || Math.abs(stage.right - shown.right) > 1) throw new Error('the replay is not over the game');
      await new Promise((r) => setTimeout(r, 2000));
      if (shots) await page.screenshot({ path: path.join(shots, 'web-board-replay.png') });
      // Under the replay the player's own game waits: its picture (the first
      // hint's moving pointer, uncovered) stands still.
      const still = async () => page.evaluate(() => document.getElementById('canvas').toDataURL());
      const before = await still();
      await new Promise((r) => setTimeout(r, 700));
      if ((await still()) !== before) throw new Error('the player\'s game went on under the replay');
      // It plays to its end in real time; the player's own game was left as it was.
      await h.waitFor(page, () => window.tarvikBoard.watching && window.tarvikBoard.watching.ended, 200000, `the replay's end\n${lines.join('\n')}`);
      if (await page.evaluate(() => window.Module.gameEnded)) throw new Error('the player\'s game ended with the replay');
      // Esc in the replay's frame goes back to the game.
      await frame.focus('canvas');
      await page.keyboard.press('Escape');
      await h.waitFor(page, () => !document.getElementById('replay'), 5000, 'the replay closed by Esc');
    } finally {
      await browser.close();
    }
  })();
  // Each is awaited by its own case; none fails the process unawaited.
  for (const p of [mouse, touch, replay]) p.catch(() => { });
  return { mouse, touch, replay };
}

(async () => {
  const work = fs.mkdtempSync(path.join(os.tmpdir(), 'tarvik-board-web-'));
  const server = await startServer(path.join(work, 'data'));
  try {
    play(server.url, 'Ann', work);
    const bob = play(server.url, 'Bob', work);
    await h.run([
      ['on a desktop: the panel beside the game, a name typed in its form, the boards with the player\'s row', async () => {
        const { browser } = await h.launch();
        try {
          const page = await browser.newPage();
          const lines = [];
          h.watch(page, lines);
          await page.goto(`${server.url}/?sw=0`);
          await boardShown(page);
          const open = await page.$$eval('#board-open li', (li) => li.map((l) => l.textContent));
          if (open.length !== 2 || !open[0].startsWith('Ann')) throw new Error('open board: ' + JSON.stringify(open));
          const canvas = await box(page, '#canvas'), panel = await box(page, '#board');
          if (canvas.right > panel.left) throw new Error(`the panel covers the game: ${JSON.stringify({ canvas, panel })}`);
          // The form is an ordinary labelled field: typed on the keyboard, sent with Enter.
          const label = await page.$eval('label[for=board-name-input]', (l) => l.textContent);
          if (!/name/i.test(label)) throw new Error('label: ' + label);
          await page.focus('#board-name-input');
          await page.keyboard.type('Web Cy');
          await page.keyboard.press('Enter');
          await h.waitFor(page, () => /You are Web Cy/.test(document.getElementById('board-status').textContent), 20000, 'the name');
          // The game, already running, takes the board's run for its first shot.
          await h.waitFor(page, () => window.tarvikBoard.line === 'OPEN BOARD: Web Cy', 20000, 'the run after joining');
          const kept = await page.evaluate(() => JSON.parse(localStorage.getItem('tarvik.board')));
          if (!kept.secret || kept.name !== 'Web Cy') throw new Error('store: ' + JSON.stringify(Object.keys(kept)));
          const text = await page.evaluate(() => document.body.innerText);
          if (text.includes(kept.secret)) throw new Error('the secret shows on the page');
          const formShown = await page.$eval('#board-name', (f) => getComputedStyle(f).display !== 'none');
          if (formShown) throw new Error('the form stays after the name is taken');
          // A name that is taken is said so, in words.
          await page.evaluate(() => { localStorage.removeItem('tarvik.board'); });
          await page.reload();
          await boardShown(page);
          await page.type('#board-name-input', 'ann');
          await page.keyboard.press('Enter');
          await h.waitFor(page, () => /taken/.test(document.getElementById('board-status').textContent), 20000, 'the refusal');
          const live = await page.$eval('#board-status', (s) => s.getAttribute('aria-live'));
          if (live !== 'polite') throw new Error('the status is not read out: ' + live);
          // Bob's own rows marked, as Bob's browser would show them.
          await page.evaluate((a) => localStorage.setItem('tarvik.board', JSON.stringify(a)), bob);
          await page.reload();
          await boardShown(page);
          const mine = await page.$$eval('#board-open li.mine', (li) => li.map((l) => l.textContent));
          if (mine.length !== 1 || !mine[0].startsWith('Bob')) throw new Error('marked: ' + JSON.stringify(mine));
          if (shots) await page.screenshot({ path: path.join(shots, 'web-board-desktop.png') });
        } finally {
          await browser.close();
        }
      }],
      ['a game the board cannot take waits in the page\'s store, survives a reload and goes once; offline the game starts at once', async () => {
        await queueCase(server.url, work);
      }],
      ['a reload keeps the day\'s ranked daily run for the DAILY GAME until it is played', async () => {
        const { browser } = await h.launch();
        try {
          const daily = [];
          const { page } = await joinedPage(browser, server.url, 'Hal', {
            before: async (p) => p.on('response', async (r) => {
              if (r.request().method() === 'POST' && /\/api\/v1\/runs$/.test(r.url()) && /daily/.test(r.request().postData()))
                daily.push(await r.json());
            }),
          });
          for (let load = 0; load < 2; load++) {
            if (load) await page.reload();
            await h.waitFor(page, () => window.tarvikBoard.line === 'OPEN BOARD: Hal', 30000, 'the open run');
          }
          await new Promise((r) => setTimeout(r, 500));
          // Each load asks for the day's run ahead; the board hands out its ranked one each time.
          if (daily.length !== 2 || daily.some((d) => !d.ranked || d.run !== daily[0].run))
            throw new Error('daily runs handed out: ' + JSON.stringify(daily));
          // DAILY GAME (from the statistics, Tab) plays it; the next one asked for is practice.
          await page.keyboard.press('Tab');
          await new Promise((r) => setTimeout(r, 300));
          const [dx, dy] = await h.canvasPoint(page, 336, 217);
          await page.mouse.click(dx, dy);
          await h.waitFor(page, () => window.tarvikBoard.line === 'DAILY BOARD: Hal', 10000, 'the daily run');
        } finally {
          await browser.close();
        }
      }],
      ['by mouse: two games of one visit on the board, an open game then the DAILY GAME\'s daily run, each rank on its time-up screen', async () => {
        long = long || startLong(server.url);
        await long.mouse;
      }],
      ['by touch on a phone: a whole game on the board, its rank on the time-up screen', async () => {
        long = long || startLong(server.url);
        await long.touch;
      }],
      ['an entry picked in the panel plays its replay over the game, under REPLAY with the player\'s name', async () => {
        long = long || startLong(server.url);
        await long.replay;
      }],
      ['on a phone held upright: the panel below the game, within the screen', async () => {
        const { browser } = await h.launch({ viewport: { width: 390, height: 844, isMobile: true, hasTouch: true, deviceScaleFactor: 2 } });
        try {
          const page = await browser.newPage();
          await page.goto(`${server.url}/?sw=0`);
          await boardShown(page);
          const canvas = await box(page, '#canvas'), panel = await box(page, '#board');
          if (canvas.bottom > panel.top) throw new Error(`the panel covers the game: ${JSON.stringify({ canvas, panel })}`);
          if (panel.right > 390 || panel.bottom > 844) throw new Error('the panel leaves the screen: ' + JSON.stringify(panel));
          const input = await box(page, '#board-name-input');
          if (input.bottom - input.top < 30) throw new Error('the field is too small for a finger');
          if (shots) await page.screenshot({ path: path.join(shots, 'web-board-phone.png') });
        } finally {
          await browser.close();
        }
      }],
      ['hosted without a server: no board, nothing asked of the board', async () => {
        const plain = await h.serve({ '/': site });
        const { browser } = await h.launch();
        try {
          const page = await browser.newPage();
          const asked = [];
          page.on('request', (r) => { if (r.url().includes('/api/')) asked.push(r.url()); });
          await page.goto(`${plain.url}/?sw=0`);
          await h.waitFor(page, () => window.Module && window.Module.firstFrameMs, 60000, 'the game');
          await new Promise((r) => setTimeout(r, 500));
          const state = await page.evaluate(() => ({ on: window.tarvikBoard.on, hidden: document.getElementById('board').hidden }));
          if (state.on || !state.hidden) throw new Error('a board without a server: ' + JSON.stringify(state));
          if (asked.length) throw new Error('asked the board: ' + asked.join(' '));
        } finally {
          await browser.close();
          plain.close();
        }
      }],
    ]);
  } finally {
    server.stop();
    fs.rmSync(work, { recursive: true, force: true });
  }
})();
