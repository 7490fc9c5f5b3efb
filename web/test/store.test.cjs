// SPDX-License-Identifier: Zlib
// store.test.cjs: what a player does in the browser stays when the tab
// closes, and a game played there replays on the desktop. One whole game is
// played in the page with the mouse and keys (a court chosen, the volume
// raised twice, the silent switch on, one shot that scores); then the
// browser is closed and started again on the same profile, and the data
// folder it reads back must hold the best score, the court, the six volumes,
// the silent switch and the game in the history. The same inputs played
// headless natively give the values to expect. Last, the page exports the
// kept game as a replay file, which the native `--verify` must accept.
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const { execFileSync } = require('child_process');
const h = require('./harness.cjs');

const site = path.resolve(process.env.TARVIK_SITE || 'build-web/site');
const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'tarvik-store-'));

// What the player does, as picture points and keys; the same list becomes
// a script for the native run.
const SEED = 20;
const steps = [
  ['tap', 20, 10],     // the settings button
  ['tap', 130, 226],   // the third court's check box
  ['tap', 25, 224],    // back
  ['key', 'up'], ['key', 'up'],
  ['silent'],
  // Back from the settings a new game starts: seed 20's next spot, and a
  // lob from it that scores.
  ['drag', [191, 171], [137, 5]],
];

function nativeScript() {
  const lines = [`# seed ${SEED}`];
  let f = 2;
  for (const s of steps) {
    if (s[0] === 'tap') { lines.push(`${f} press ${s[1]} ${s[2]}`, `${f + 1} release ${s[1]} ${s[2]}`); f += 3; }
    if (s[0] === 'key') { lines.push(`${f} key ${s[1]}`); f += 2; }
    if (s[0] === 'silent') { lines.push(`${f} silent on`); f += 2; }
    if (s[0] === 'drag') {
      lines.push(`${f} press ${s[1][0]} ${s[1][1]}`, `${f + 1} move ${s[2][0]} ${s[2][1]}`,
        `${f + 2} release ${s[2][0]} ${s[2][1]}`);
      f += 4;
    }
  }
  return lines.join('\n') + '\n';
}

// The kept values of a data folder's database, read with Python's sqlite3:
// every table of settings and scores whole, and of the history what does not
// depend on when the game was played (its frame numbers and times do).
function kept(dbFile) {
  const py = `
import json, sqlite3, sys
c = sqlite3.connect(sys.argv[1])
q = lambda s: [list(r) for r in c.execute(s)]
out = {}
for (name,) in c.execute("select name from sqlite_master where type = 'table' order by name"):
    if not name.startswith("History") and not name.startswith("sqlite_"):
        out[name] = sorted(q('select * from "%s"' % name), key=repr)
out["History"] = q("select seed, court, score, shots, baskets, cleans from History order by keyId")
print(json.dumps(out, sort_keys=True))`;
  return JSON.parse(execFileSync('python3', ['-c', py, dbFile], { encoding: 'utf8' }));
}

async function play(page) {
  const pause = (ms) => new Promise((r) => setTimeout(r, ms));
  for (const s of steps) {
    if (s[0] === 'tap') {
      const [x, y] = await h.canvasPoint(page, s[1], s[2]);
      await page.mouse.move(x, y);
      await page.mouse.down();
      await pause(80);
      await page.mouse.up();
    } else if (s[0] === 'key') {
      await page.keyboard.press('ArrowUp');
    } else if (s[0] === 'silent') {
      await page.keyboard.press('m');
    } else if (s[0] === 'drag') {
      await h.drag(page, s[1], s[2]);
    }
    await pause(150);
  }
}

async function openGame(profile, query) {
  const { browser } = await h.launch({ profile });
  const page = await browser.newPage();
  const lines = [];
  h.watch(page, lines);
  await page.goto(`${server.url}/?sw=0&${query}`);
  await h.waitFor(page, () => window.Module && window.Module.calledRun, 60000, 'the game to start');
  return { browser, page, lines };
}

let server;
h.run([
  ['a closed tab keeps best, court, volumes, silent switch and history; the replay verifies natively', async () => {
    // Expected: the same inputs, headless, natively.
    const scriptFile = path.join(scratch, 'player.txt');
    fs.writeFileSync(scriptFile, nativeScript());
    const nativeHome = path.join(scratch, 'native-home');
    fs.mkdirSync(nativeHome);
    h.nativeTrace(scriptFile, ['--home', nativeHome, '--frames', '2900']);
    const expected = kept(path.join(nativeHome, 'Tarvik.Db'));
    if (!expected.History.length || expected.History[0][2] <= 0 || Object.keys(expected).length < 3)
      throw new Error('the native run kept no scoring game and settings: ' + JSON.stringify(expected));

    server = await h.serve({ '/': site });
    const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'tarvik-profile-'));
    let g = await openGame(profile, `args=--seed%20${SEED}`);
    await new Promise((r) => setTimeout(r, 1000));
    await play(g.page);
    // The clock runs 90 s from the shot; time-up writes the best score and
    // the history, and the page copies the folder to IndexedDB.
    const before = await g.page.evaluate(() => window.Module.storeSyncs);
    await new Promise((r) => setTimeout(r, 92000));
    await h.waitFor(g.page, (n) => window.Module.storeSyncs > n && window.Module.storeIdle(), 30000,
      'the store copied after time-up', before);
    await g.browser.close();

    // A new browser on the same profile: only what IndexedDB kept is there.
    g = await openGame(profile, '');
    const db = await g.page.evaluate(() => Array.from(window.Module.FS.readFile('/home/tarvik/Tarvik.Db')));
    const dbFile = path.join(scratch, 'web.db');
    fs.writeFileSync(dbFile, Buffer.from(db));
    const actual = kept(dbFile);
    await g.browser.close();
    if (JSON.stringify(actual) !== JSON.stringify(expected))
      throw new Error(`kept in the browser:\n ${JSON.stringify(actual)}\nnative:\n ${JSON.stringify(expected)}`);
    console.log(`     kept: ${JSON.stringify(actual)}`);

    // The page exports the game; the desktop verifies it.
    g = await openGame(profile, 'export=last');
    await h.waitFor(g.page, () => window.Module.exportResult, 30000, 'the export');
    const exported = await g.page.evaluate(() => window.Module.exportResult);
    await g.browser.close();
    if (exported.code !== 0) throw new Error(`the export failed (${exported.code}): ${g.lines.join('\n')}`);
    const replay = path.join(scratch, 'replay.txt');
    fs.writeFileSync(replay, exported.text);
    const out = execFileSync(h.nativeExe(), ['--verify', replay], { encoding: 'utf8', env: { ...process.env, SDL_AUDIODRIVER: 'dummy' } });
    console.log(`     native --verify: ${out.trim()}`);
    fs.rmSync(profile, { recursive: true, force: true });
    server.close();
  }],
]).then(() => fs.rmSync(scratch, { recursive: true, force: true }));
