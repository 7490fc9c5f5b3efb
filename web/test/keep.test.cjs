// SPDX-License-Identifier: Zlib
// keep.test.cjs: the browser loses none of a player's data without saying
// so. Two tabs of one origin that both play keep both games and the higher
// best; a store that is full says so on the page and keeps the best once
// there is room again; a store that refuses to open, errs or never answers
// is told on the page while the game plays on; a store emptied while the
// page is open is written again at the next write; a folder stored by an
// earlier build reads back. Each game is a scripted headless run in the page
// (?headless, ?hold), writing the real data folder.
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const { execFileSync } = require('child_process');
const h = require('./harness.cjs');

const site = path.resolve(process.env.TARVIK_SITE || 'build-web/site');
const scripts = path.resolve(__dirname, '../../docs/screens');
const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'tarvik-keep-'));
const HOME = '/home/tarvik';

// The scripted games (seed 20): three shots for 225, one clean one for 75.
const GAMES = { popups: 225, clean: 75 };

function gameUrl(server, script) {
  const args = encodeURIComponent(`--home ${HOME} --frames 6000`);
  return `${server.url}/?sw=0&hold&script=/screens/${script}.txt&headless=${args}`;
}

// A page whose headless game is held until start(); resolves once the store
// was read back and the runtime is up.
async function openHeld(browser, url, beforeLoad) {
  const page = await browser.newPage();
  const lines = [];
  h.watch(page, lines);
  if (beforeLoad) await page.evaluateOnNewDocument(beforeLoad);
  await page.goto(url);
  await h.waitFor(page, () => window.Module && window.Module.start, 60000, 'the page to start');
  return { page, lines };
}

async function play(tab) {
  await tab.page.evaluate(() => window.Module.start());
  const result = await tab.page.evaluate(() => window.Module.scriptResult);
  if (!result || result.code !== 0) throw new Error(`the game did not run: ${JSON.stringify(result)}\n${tab.lines.join('\n')}`);
}

// The best score and the kept games' scores of the data folder a new tab of
// this browser reads back.
async function storedValues(browser, server) {
  const tab = await openHeld(browser, `${server.url}/?sw=0&hold&headless=`);
  const bytes = await tab.page.evaluate((file) => {
    const FS = window.Module.FS;
    return FS.analyzePath(file).exists ? Array.from(FS.readFile(file)) : null;
  }, `${HOME}/Tarvik.Db`);
  await tab.page.close();
  if (!bytes) return { best: null, games: [] };
  const file = path.join(scratch, `read-${Date.now()}.db`);
  fs.writeFileSync(file, Buffer.from(bytes));
  const py = `
import json, sqlite3, sys
c = sqlite3.connect(sys.argv[1])
best = c.execute("select value from Score where type = 1").fetchone()
games = [r[0] for r in c.execute("select score from History order by keyId")]
print(json.dumps({"best": best[0] if best else None, "games": games}))`;
  return JSON.parse(execFileSync('python3', ['-c', py, file], { encoding: 'utf8' }));
}

async function note(page) {
  return page.evaluate(() => {
    const el = document.getElementById('storenote');
    return el && !el.hidden ? el.textContent : '';
  });
}

async function withBrowser(fn) {
  const server = await h.serve({ '/': site, '/screens/': scripts });
  const { browser, userDataDir } = await h.launch();
  try {
    await fn(browser, server);
  } finally {
    await browser.close();
    server.close();
    fs.rmSync(userDataDir, { recursive: true, force: true });
  }
}

const same = (a, b) => JSON.stringify(a) === JSON.stringify(b);

// Stores that cannot be used, put in place before the page's own script
// runs: open() throws, errs, or never answers at all.
const UNUSABLE = [
  ['refuses to open', () => {
    indexedDB.open = () => { throw new DOMException('refused for the test', 'InvalidStateError'); };
  }, /IndexedDB refused to open.*refused for the test/],
  ['errs on opening', () => {
    indexedDB.open = () => {
      const req = {};
      setTimeout(() => {
        req.error = new DOMException('the disk went away', 'UnknownError');
        if (req.onerror) req.onerror();
      }, 10);
      return req;
    };
  }, /IndexedDB refused to open.*the disk went away/],
  ['never answers', () => { indexedDB.open = () => ({}); }, /did not answer when opened within 10 s/],
];

h.run([
  ['two tabs that both play keep both games and the higher best', () => withBrowser(async (browser, server) => {
    // Both tabs read the (empty) store before either writes: each holds a
    // copy without the other's game.
    const a = await openHeld(browser, gameUrl(server, 'popups'));
    const b = await openHeld(browser, gameUrl(server, 'clean'));
    await play(a);
    await h.waitFor(a.page, () => window.Module.storeSyncs > 0 && window.Module.storeIdle(), 30000, 'tab A stored');
    await play(b);
    await h.waitFor(b.page, () => window.Module.storeSyncs > 0 && window.Module.storeIdle(), 30000, 'tab B stored');
    // The games in any order: each tab numbers its own, so the one merged in
    // comes after the writer's own.
    const kept = await storedValues(browser, server);
    kept.games.sort((x, y) => y - x);
    const want = { best: GAMES.popups, games: [GAMES.popups, GAMES.clean] };
    if (!same(kept, want)) throw new Error(`kept ${JSON.stringify(kept)}, want ${JSON.stringify(want)}\n${b.lines.join('\n')}`);
    console.log(`     kept after both tabs: ${JSON.stringify(kept)}`);
  })],

  ['a full store is told on the page, and the best is kept once there is room', () => withBrowser(async (browser, server) => {
    const a = await openHeld(browser, gameUrl(server, 'popups'));
    const cdp = await a.page.target().createCDPSession();
    await cdp.send('Storage.overrideQuotaForOrigin', { origin: server.url, quotaSize: 1 });
    await play(a);
    await h.waitFor(a.page, () => window.Module.storeError, 30000, 'the store error');
    const said = await note(a.page);
    if (!/^Scores are not kept in this browser: .*full.*QuotaExceededError/.test(said))
      throw new Error(`the page said: "${said}"\n${a.lines.join('\n')}`);
    console.log(`     on the page: ${said}`);
    if (await a.page.evaluate(() => window.Module.storeSyncs) !== 0) throw new Error('a write was counted as done');
    // Room again: a later try keeps the game, and the page says so.
    await cdp.send('Storage.overrideQuotaForOrigin', { origin: server.url });
    await h.waitFor(a.page, () => window.Module.storeSyncs > 0 && window.Module.storeIdle(), 40000, 'the write tried again');
    const after = await note(a.page);
    if (!/kept in this browser again/.test(after)) throw new Error(`after the retry the page said: "${after}"`);
    const kept = await storedValues(browser, server);
    if (kept.best !== GAMES.popups || kept.games.length !== 1) throw new Error(`kept ${JSON.stringify(kept)}`);
  })],

  ...UNUSABLE.map(([how, breakIt, said]) => [`a store that ${how} is told on the page; the game plays on`,
    () => withBrowser(async (browser, server) => {
      const a = await openHeld(browser, gameUrl(server, 'clean'), breakIt);
      await h.waitFor(a.page, () => window.Module.storeError, 30000, 'the store error');
      await play(a);
      const text = await note(a.page);
      if (!/^Scores are not kept in this browser: /.test(text) || !said.test(text))
        throw new Error(`the page said: "${text}"\n${a.lines.join('\n')}`);
      if (await a.page.evaluate(() => window.Module.storeSyncs) !== 0) throw new Error('a write was counted as done');
      console.log(`     on the page: ${text}`);
    })]),

  ['a folder kept in the layout of earlier builds (emscripten\'s IDBFS) reads back', () => withBrowser(async (browser, server) => {
    // The data folder of the same game played natively, stored as IDBFS
    // stored it: a record per path, Date stamps, the folder's own record.
    const home = path.join(scratch, 'native-home');
    fs.mkdirSync(home);
    h.nativeTrace(path.join(scripts, 'popups.txt'), ['--home', home, '--frames', '6000']);
    const bytes = Array.from(fs.readFileSync(path.join(home, 'Tarvik.Db')));
    const a = await openHeld(browser, `${server.url}/?sw=0&hold&headless=`);
    await a.page.evaluate((home, bytes) => new Promise((resolve, reject) => {
      const req = indexedDB.open(home, 21);
      req.onerror = () => reject(req.error);
      req.onsuccess = () => {
        const db = req.result;
        const tx = db.transaction(['FILE_DATA'], 'readwrite');
        const files = tx.objectStore('FILE_DATA');
        const when = new Date(2026, 0, 1);
        files.put({ timestamp: when, mode: 0o40755 }, home);
        files.put({ timestamp: when, mode: 0o100644, contents: new Uint8Array(bytes) }, home + '/Tarvik.Db');
        tx.oncomplete = () => { db.close(); resolve(); };
        tx.onabort = () => reject(tx.error);
      };
    }), HOME, bytes);
    await a.page.close();
    const kept = await storedValues(browser, server);
    if (kept.best !== GAMES.popups || !same(kept.games, [GAMES.popups])) throw new Error(`read back ${JSON.stringify(kept)}`);
  })],

  ['a store emptied while the page is open is written again at the next write', () => withBrowser(async (browser, server) => {
    const a = await openHeld(browser, gameUrl(server, 'popups'));
    await play(a);
    await h.waitFor(a.page, () => window.Module.storeSyncs > 0 && window.Module.storeIdle(), 30000, 'the first write');
    // What "clear site data" does, while the tab stays open.
    const cdp = await a.page.target().createCDPSession();
    await cdp.send('Storage.clearDataForOrigin', { origin: server.url, storageTypes: 'indexeddb' });
    const emptied = await storedValues(browser, server);
    if (emptied.best !== null) throw new Error(`the store was not emptied: ${JSON.stringify(emptied)}`);
    await a.page.evaluate(() => window.Module.onStoreWritten());
    await h.waitFor(a.page, () => window.Module.storeSyncs > 1 && window.Module.storeIdle(), 30000, 'the next write');
    const said = await note(a.page);
    if (!/emptied while this page was open/.test(said)) throw new Error(`the page said: "${said}"`);
    const kept = await storedValues(browser, server);
    if (kept.best !== GAMES.popups || kept.games.length !== 1) throw new Error(`kept ${JSON.stringify(kept)}`);
  })],
]).then(() => fs.rmSync(scratch, { recursive: true, force: true }));
