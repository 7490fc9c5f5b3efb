// SPDX-License-Identifier: Zlib
// bench.cjs: `make bench-web`. The browser build against yardsticks of the
// same run on this machine:
//  - transfer: every byte the page loads, gzip as a static host sends it;
//  - first frame: from navigation to the first picture on the canvas, with
//    the cache off, against the floor page (an empty emscripten program
//    presenting one 400 x 240 frame), loaded from the same server;
//  - CPU a frame: the page's main-thread busy time over 60 s of play (the
//    first-time hint, then the demo bot), per game frame, against the native
//    window's process CPU time per frame over the same 60 s under Xvfb;
//  - long frames: the slowest game frame's own time in those 60 s.
// Prints one table; exits non-zero only when something could not be
// measured. The limits are printed beside the figures, met or not.
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const { spawn } = require('child_process');
const h = require('./harness.cjs');

const site = path.resolve(process.env.TARVIK_SITE || 'build-web/site');
const floor = path.resolve(process.env.TARVIK_FLOOR || path.join(site, '..', 'floor'));
const ROUNDS = Number(process.env.BENCH_ROUNDS || 5);
const PLAY_MS = Number(process.env.BENCH_PLAY_MS || 60000);
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const median = (a) => [...a].sort((x, y) => x - y)[Math.floor(a.length / 2)];

// One cold load: a fresh profile, the cache off; the time of the first
// frame after navigation, and the bytes the server sent for it.
async function coldLoad(server, url) {
  const { browser } = await h.launch();
  try {
    const page = await browser.newPage();
    const cdp = await page.createCDPSession();
    await cdp.send('Network.setCacheDisabled', { cacheDisabled: true });
    const sentBefore = server.stats.sent;
    await page.goto(url);
    await h.waitFor(page, () => window.Module && window.Module.firstFrameMs, 60000, 'the first frame of ' + url);
    await sleep(300);  // whatever the page fetches after its first frame counts too
    const firstFrameMs = await page.evaluate(() => window.Module.firstFrameMs);
    return { firstFrameMs, bytes: server.stats.sent - sentBefore };
  } finally {
    await browser.close();
  }
}

async function webPlay(server) {
  const { browser } = await h.launch();
  try {
    const page = await browser.newPage();
    await page.goto(`${server.url}/?sw=0`);
    await h.waitFor(page, () => window.Module && window.Module.firstFrameMs, 60000, 'the game');
    await page.evaluate(() => { window.Module.frameTimes = []; });
    const m0 = await page.metrics();
    await sleep(PLAY_MS);
    const m1 = await page.metrics();
    const times = await page.evaluate(() => window.Module.frameTimes);
    const busyMs = (m1.TaskDuration - m0.TaskDuration) * 1000;
    return { frames: times.length, busyMs, maxMs: Math.max(...times), meanMs: times.reduce((a, b) => a + b, 0) / times.length,
      over34: times.filter((t) => t > 34).length };
  } finally {
    await browser.close();
  }
}

// The native window under a private Xvfb: process CPU time per frame drawn.
async function nativePlay() {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'tarvik-bench-'));
  const display = ':' + (90 + Math.floor(Math.random() * 100));
  const xvfb = spawn('Xvfb', [display, '-screen', '0', '1280x800x24', '-nolisten', 'tcp'], { stdio: 'ignore' });
  await sleep(1000);
  const log = path.join(dir, 'frames.log');
  const game = spawn(h.nativeExe(), ['--home', dir, '--frame-log', log],
    { stdio: 'ignore', env: { ...process.env, DISPLAY: display, SDL_AUDIODRIVER: 'dummy' } });
  const ticks = () => {
    const f = fs.readFileSync(`/proc/${game.pid}/stat`, 'utf8').split(') ')[1].split(' ');
    return Number(f[11]) + Number(f[12]);  // utime + stime, in clock ticks
  };
  await sleep(3000);
  const t0 = ticks();
  const frames0 = fs.existsSync(log) ? 0 : 0;
  await sleep(PLAY_MS);
  const t1 = ticks();
  game.kill('SIGTERM');
  await new Promise((r) => game.on('exit', r));
  xvfb.kill('SIGTERM');
  // The log is written whole at the end; count the frames of the measured span.
  const lines = fs.readFileSync(log, 'utf8').split('\n').filter(Boolean).map((l) => Number(l.split(' ')[1]));
  const first = lines[0];
  const span = lines.filter((t) => t >= first + 3000 && t < first + 3000 + PLAY_MS).length;
  fs.rmSync(dir, { recursive: true, force: true });
  const hz = 100;  // USER_HZ on Linux
  return { frames: span || lines.length - frames0, cpuMs: ((t1 - t0) * 1000) / hz };
}

(async () => {
  const server = await h.serve({ '/': site, '/floor/': floor }, { gzip: true });
  const game = [], flo = [];
  for (let i = 0; i < ROUNDS; i++) {
    flo.push(await coldLoad(server, `${server.url}/floor/`));
    game.push(await coldLoad(server, `${server.url}/?sw=0`));
  }
  const play = await webPlay(server);
  server.close();
  const native = await nativePlay();

  const gameFirst = median(game.map((r) => r.firstFrameMs)), floorFirst = median(flo.map((r) => r.firstFrameMs));
  const bytes = median(game.map((r) => r.bytes)), floorBytes = median(flo.map((r) => r.bytes));
  const webCpu = play.busyMs / play.frames, nativeCpu = native.cpuMs / native.frames;
  const row = (name, value, limit, ok) => console.log(`${name.padEnd(34)} ${value.padEnd(44)} ${limit.padEnd(22)} ${ok ? 'met' : 'NOT met'}`);
  console.log(`web bench: ${ROUNDS} cold loads each, ${PLAY_MS / 1000} s of play, Chromium on 127.0.0.1`);
  row('figure', 'measured', 'limit', true);
  row('transfer (gzip)', `${(bytes / 1e6).toFixed(3)} MB (floor ${(floorBytes / 1e6).toFixed(3)} MB)`, '<= 1.2 MB', bytes <= 1.2e6);
  row('first frame, cache off', `${gameFirst.toFixed(0)} ms = ${(gameFirst / floorFirst).toFixed(2)} x floor (${floorFirst.toFixed(0)} ms)`, '<= 1.5 x floor', gameFirst <= 1.5 * floorFirst);
  row('CPU a frame', `${webCpu.toFixed(2)} ms = ${(webCpu / nativeCpu).toFixed(2)} x native window (${nativeCpu.toFixed(2)} ms)`, '<= 2 x native', webCpu <= 2 * nativeCpu);
  row('slowest frame in the play', `${play.maxMs.toFixed(2)} ms (mean ${play.meanMs.toFixed(2)}, ${play.frames} frames)`, '<= 34 ms', play.over34 === 0);
  console.log('files (gzip bytes):', JSON.stringify(server.stats.files));
})().catch((e) => {
  console.error(e);
  process.exit(1);
});
