// SPDX-License-Identifier: Zlib
// exact.test.cjs: the game in the browser is the same game, frame for frame.
// Each script runs headless twice, natively and in Chromium (fed through
// the page, which runs the same --headless --input), and the two traces must
// be equal line for line: positions and speeds of every ball to the last
// bit of a float, score, clock, badges, sounds, volumes.
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const h = require('./harness.cjs');

const site = path.resolve(process.env.TARVIK_SITE || 'build-web/site');
const top = path.resolve(__dirname, '..', '..');
const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'tarvik-exact-'));

// A long, busy script: shots from every kind of drag (short, long, up,
// down, off the ball), volume keys, the silent switch, trips to the
// background, the settings screen and play-again taps, over two whole games.
function busyScript(seed, frames) {
  let s = seed >>> 0;
  const rnd = (n) => {
    s = (Math.imul(s, 1664525) + 1013904223) >>> 0;
    return s % n;
  };
  const lines = [`# seed ${seed}`];
  let f = 5;
  while (f < frames) {
    const what = rnd(20);
    if (what < 14) {
      // A drag from near the waiting ball's side of the court.
      const x0 = 200 + rnd(200), y0 = 60 + rnd(180);
      lines.push(`${f} press ${x0} ${y0}`);
      const steps = 1 + rnd(6);
      for (let i = 1; i <= steps; i++) lines.push(`${f + i} move ${rnd(400)} ${rnd(240)}`);
      lines.push(`${f + steps + 1} release ${rnd(400)} ${rnd(240)}`);
      f += steps + 2 + rnd(40);
    } else if (what < 16) {
      lines.push(`${f} key ${rnd(2) ? 'up' : 'down'}`);
      f += 1 + rnd(10);
    } else if (what < 17) {
      lines.push(`${f} silent ${rnd(2) ? 'on' : 'off'}`);
      f += 1 + rnd(10);
    } else if (what < 18) {
      lines.push(`${f} background`);
      f += 2 + rnd(30);
      lines.push(`${f} foreground`);
      f += 2;
    } else {
      // A tap anywhere: the settings button, a court, play again, back.
      const x = rnd(400), y = rnd(240);
      lines.push(`${f} press ${x} ${y}`, `${f + 1} release ${x} ${y}`);
      f += 3 + rnd(20);
    }
  }
  return lines.join('\n') + '\n';
}

fs.writeFileSync(path.join(scratch, 'busy.txt'), busyScript(29, 6200));
for (const name of ['clean.txt', 'popups.txt', 'settings.txt'])
  fs.copyFileSync(path.join(top, 'docs', 'screens', name), path.join(scratch, name));

// The first frame where the traces part, or null.
function compare(native, web) {
  const n = Math.max(native.length, web.length);
  for (let i = 0; i < n; i++) {
    if (native[i] !== web[i]) return { line: i + 1, native: native[i] ?? '(none)', web: web[i] ?? '(none)' };
  }
  return null;
}

async function webTrace(server, page, query) {
  const lines = [];
  h.watch(page, lines);
  await page.goto(`${server.url}/?${query}`);
  await h.waitFor(page, () => window.Module && window.Module.scriptResult, 180000, 'the headless run in the page');
  const result = await page.evaluate(() => window.Module.scriptResult);
  if (result.code !== 0) throw new Error(`the page's run ended with ${result.code}:\n${lines.join('\n')}`);
  return { lines: result.trace.split('\n').filter(Boolean), ms: result.ms };
}

let totalFrames = 0;
const cases = [
  ['clean.txt', ['--seed', '20', '--frames', '60']],
  ['popups.txt', ['--seed', '20', '--frames', '2800']],
  ['settings.txt', ['--seed', '20', '--frames', '40']],
  ['busy.txt', []],
  [null, ['--autoplay', '--seed', '7', '--frames', '3000']],
].map(([script, args]) => [`same trace natively and in the browser: ${script || 'the bot'} ${args.join(' ')}`, async () => {
  const native = h.nativeTrace(script ? path.join(scratch, script) : '', args);
  const server = await h.serve({ '/': site, '/scripts/': scratch });
  const { browser } = await h.launch();
  try {
    const page = await browser.newPage();
    const query = (script ? `script=scripts/${script}&` : '') + `headless=${encodeURIComponent(args.join(' '))}`;
    const web = await webTrace(server, page, query);
    const diff = compare(native, web.lines);
    if (diff) throw new Error(`the traces part at line ${diff.line}:\n native ${diff.native}\n web    ${diff.web}`);
    if (native.length < 10) throw new Error(`only ${native.length} frames traced`);
    totalFrames += native.length;
    console.log(`     ${native.length} frames equal (the page's run: ${(web.ms / 1000).toFixed(1)} s)`);
  } finally {
    await browser.close();
    server.close();
  }
}]);

// The web build's PNGs are recompressed: they must decode to the same
// pixels. Native screenshots from the two folders of the screens that show
// every image (the settings with its four courts; play with popups, badges,
// the time-up overlay) must be the same files.
const resWeb = path.join(site, '..', 'res-web');
cases.push(['the recompressed images show the same pixels', async () => {
  const shots = [['settings.txt', 5], ['popups.txt', 153], ['popups.txt', 253], ['popups.txt', 2800]];
  for (const [script, frame] of shots) {
    const files = [];
    for (const res of [path.join(top, 'res'), resWeb]) {
      const shot = path.join(scratch, `shot-${files.length}.png`);
      h.nativeTrace(path.join(scratch, script), ['--seed', '20', '--frames', String(frame), '--res', res, '--screenshot', shot]);
      files.push(fs.readFileSync(shot));
    }
    if (!files[0].equals(files[1])) throw new Error(`${script} frame ${frame}: the screenshots differ`);
  }
}]);

// The page shows the game's picture as the desktop has it: channel order,
// the images, the sprites, the aim curve. The page's own host (not headless)
// stops after frame 30 with that frame on the canvas, which must be the
// native screenshot of frame 30 pixel for pixel, except where text is drawn:
// the desktop's SDL_ttf and FreeType are Debian's, built with HarfBuzz
// (shaping, the auto-hinter's coverage), the browser's are built without it,
// and their glyphs land a pixel or so apart. The text boxes (the clock and
// score panels, the first-time hint) are left out and their differing pixels
// printed, a known difference and not a hidden one. So is the box of the
// on-screen pause and sound buttons (50, 5, 52 x 24), which the page's host
// draws over the game's picture as the window does, and a screenshot leaves
// out.
const TEXT_BOXES = [[240, 0, 160, 36], [40, 196, 320, 44], [50, 5, 52, 24]];
// The canvas is made of the rows that changed from frame to frame; stopped
// at frames of different phases of the hint's loop (the pointer coming, the
// drag, the ghost ball's flight), it must still be the whole picture.
for (const frames of [30, 47, 83]) cases.push([`the canvas shows the native picture at frame ${frames}`, async () => {
  const still = path.join(scratch, `still${frames}.png`);
  h.nativeTrace('', ['--seed', '20', '--frames', String(frames), '--screenshot', still]);
  const server = await h.serve({ '/': site, '/scripts/': scratch });
  const { browser } = await h.launch();
  try {
    const page = await browser.newPage();
    await page.goto(`${server.url}/?sw=0&args=${encodeURIComponent(`--seed 20 --frames ${frames}`)}`);
    await h.waitFor(page, () => window.Module && window.Module.gameEnded, 60000, `the game to stop after frame ${frames}`);
    const diff = await page.evaluate(async (boxes, file) => {
      const rows = 240;
      const shown = document.getElementById('canvas').getContext('2d').getImageData(0, 0, 400, rows).data;
      const img = new Image();
      img.src = 'scripts/' + file;
      await img.decode();
      const c = document.createElement('canvas');
      c.width = 400;
      c.height = 240;
      const ctx = c.getContext('2d');
      ctx.drawImage(img, 0, 0);
      const want = ctx.getImageData(0, 0, 400, rows).data;
      let count = 0, inText = 0, first = null;
      for (let i = 0; i < want.length; i += 4) {
        if (want[i] !== shown[i] || want[i + 1] !== shown[i + 1] || want[i + 2] !== shown[i + 2]) {
          const x = (i / 4) % 400, y = Math.floor(i / 1600);
          if (boxes.some(([bx, by, bw, bh]) => x >= bx && x < bx + bw && y >= by && y < by + bh)) { inText++; continue; }
          if (!first) first = { x, y, want: [...want.slice(i, i + 3)], shown: [...shown.slice(i, i + 3)] };
          count++;
        }
      }
      return { count, inText, first };
    }, TEXT_BOXES, path.basename(still));
    if (diff.count) throw new Error(`${diff.count} pixels differ outside the text; first ${JSON.stringify(diff.first)}`);
    console.log(`     outside the text: equal; inside the left-out boxes ${diff.inText} pixels differ (text shaping, the on-screen buttons)`);
  } finally {
    await browser.close();
    server.close();
  }
}]);

// The canvas the page builds of changed rows, after every frame of each of
// the docs' scripts: the headless run in the page also puts each frame on the
// canvas as the page's host does (only the rows that changed), and the page
// reads the canvas back and compares it with the whole frame. Each runs to
// the last frame the docs show of it, or 60, with the reward cues a player's
// page draws; every traced frame must have been checked (and the first
// picture, shown before frame 1, is checked too).
const docsScripts = fs.readdirSync(path.join(top, 'docs', 'screens')).filter((f) => f.endsWith('.txt')).sort();
const docsFrames = { 'popups.txt': 2800 };
for (const script of docsScripts) {
  const args = `--seed 20 --cues --frames ${docsFrames[script] || 60}`;
  if (!fs.existsSync(path.join(scratch, script))) fs.copyFileSync(path.join(top, 'docs', 'screens', script), path.join(scratch, script));
  cases.push([`after every frame of docs/screens/${script} ${args} the canvas of changed rows is the whole frame`, async () => {
    const server = await h.serve({ '/': site, '/scripts/': scratch });
    const { browser } = await h.launch();
    try {
      const page = await browser.newPage();
      const web = await webTrace(server, page, `script=scripts/${script}&headless=${encodeURIComponent(args)}&presentcheck`);
      const check = await page.evaluate(() => window.Module.presentCheck);
      if (!check || check.frames < web.lines.length || web.lines.length < 10)
        throw new Error(`${check ? check.frames : 0} frames checked, ${web.lines.length} traced`);
      if (check.badFrames)
        throw new Error(`${check.badFrames} of ${check.frames} frames differ (${check.badPixels} pixels); first ${JSON.stringify(check.first)}`);
      console.log(`     ${check.frames} frames, each the whole frame on the canvas`);
    } finally {
      await browser.close();
      server.close();
    }
  }]);
}

h.run(cases).then(() => {
  console.log(`exactness: ${totalFrames} frames compared, all equal`);
  fs.rmSync(scratch, { recursive: true, force: true });
});
