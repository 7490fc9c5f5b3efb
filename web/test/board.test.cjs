// SPDX-License-Identifier: Zlib
// board.test.cjs: the page's online board against the real tarvik-server,
// which serves the site itself (--site): the panel beside the game on a
// desktop and below it on a phone, the name picked in its form with the
// keyboard, the secret kept in the store and never shown, the boards with the
// player's rows; and no board at all on a page hosted without a server.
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

async function boardShown(page) {
  await h.waitFor(page, () => window.tarvikBoard && window.tarvikBoard.refreshed > 0, 30000, 'the boards');
}

async function box(page, selector) {
  return page.$eval(selector, (el) => { const r = el.getBoundingClientRect(); return { top: r.top, bottom: r.bottom, left: r.left, right: r.right }; });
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
      ['a game played in the page on the board\'s run goes on the board, its rank shown', async () => {
        const joined = await (await fetch(`${server.url}/api/v1/players`, {
          method: 'POST', headers: { 'Content-Type': 'application/json' }, body: JSON.stringify({ name: 'Dee' }),
        })).json();
        const { browser } = await h.launch();
        try {
          const page = await browser.newPage();
          const lines = [];
          h.watch(page, lines);
          // The player joined earlier in this browser: the store holds the account.
          await page.evaluateOnNewDocument((a) => localStorage.setItem('tarvik.board', JSON.stringify(a)),
            { player: joined.player, name: joined.name, secret: joined.secret });
          // The same headless game the native runs play, in the page, on the board's run.
          const script = encodeURIComponent('data:text/plain,' + encodeURIComponent('10 press 300 150\n11 move 40 20\n12 release 40 20\n'));
          await page.goto(`${server.url}/?sw=0&headless=--frames%203700&script=${script}`);
          await h.waitFor(page, () => window.tarvikBoard && window.tarvikBoard.placed, 60000, 'the rank');
          const placed = await page.evaluate(() => window.tarvikBoard.placed);
          if (!/^BOARD RANK \d OF 3$/.test(placed)) throw new Error(`placed: ${placed}\n${lines.join('\n')}`);
          const seed = await page.evaluate(() => window.Module.boardRun && window.Module.boardRun.seed);
          const trace = await page.evaluate(() => window.Module.scriptResult.code);
          if (trace !== 0 || typeof seed !== 'number') throw new Error(`the run: seed ${seed}, exit ${trace}`);
          await h.waitFor(page, () => [...document.querySelectorAll('#board-open li.mine')].length === 1, 20000, 'Dee\'s row');
        } finally {
          await browser.close();
        }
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
