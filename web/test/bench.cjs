// SPDX-License-Identifier: Zlib
// bench.cjs: `make bench-web`. The browser build against yardsticks of the
// same run on this machine:
//  - transfer: every byte the page loads, each file precompressed (X.br or
//    X.gz, as the browser takes it) the way `make web-run` serves the site;
//  - first frame: from navigation to the first picture on the canvas, with
//    the cache off, against the floor pages (empty emscripten programs
//    presenting one 400 x 240 frame, in C alone and through SDL2's window
//    surface), built and loaded from the same server the same way;
//  - CPU a frame: the page's main-thread busy time over 60 s of play (the
//    first-time hint, then the demo bot), per game frame, against the native
//    window's process CPU time per frame over 60 s under Xvfb, the two
//    taking turns of 20 s (each from a fresh start);
//  - long frames: the slowest game frame's own time in those 60 s.
// Prints one table and the number of goals not met; exits non-zero only
// when something could not be measured.
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const { spawn } = require('child_process');
const h = require('./harness.cjs');

const site = path.resolve(process.env.TARVIK_SITE || 'build-web/site');
const floor = path.resolve(process.env.TARVIK_FLOOR || path.join(site, '..', 'floor'));
const floorSdl = path.resolve(process.env.TARVIK_FLOOR_SDL || path.join(site, '..', 'floor-sdl'));
const ROUNDS = Number(process.env.BENCH_ROUNDS || 5);
const PLAY_MS = Number(process.env.BENCH_PLAY_MS || 60000);
const TURNS = Number(process.env.BENCH_TURNS || 3);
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

// The CPU time (ns, from the kernel's schedstat) of the renderers under the
// browser's process: of each one's main thread, and of all its threads.
function rendererCpu(browserPid) {
  const parentOf = (pid) => Number(fs.readFileSync(`/proc/${pid}/stat`, 'utf8').split(') ')[1].split(' ')[1]);
  const descends = (pid) => {
    for (let p = pid, hops = 0; p > 1 && hops < 10; hops++) {
      p = parentOf(p);
      if (p === browserPid) return true;
    }
    return false;
  };
  const ns = (file) => Number(fs.readFileSync(file, 'utf8').split(' ')[0]);
  const out = new Map();
  for (const d of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(d)) continue;
    try {
      if (!fs.readFileSync(`/proc/${d}/cmdline`, 'utf8').includes('--type=renderer') || !descends(Number(d))) continue;
      let main = 0, all = 0;
      for (const t of fs.readdirSync(`/proc/${d}/task`)) {
        const cpu = ns(`/proc/${d}/task/${t}/schedstat`);
        all += cpu;
        if (t === d) main += cpu;  // the main thread's id is the process's
      }
      out.set(d, { main, all });
    } catch (e) {
      // a process that ended meanwhile
    }
  }
  return out;
}

async function webPlay(server, playMs) {
  const { browser } = await h.launch();
  try {
    const page = await browser.newPage();
    await page.goto(`${server.url}/?sw=0`);
    await h.waitFor(page, () => window.Module && window.Module.firstFrameMs, 60000, 'the game');
    await page.evaluate(() => { window.Module.frameTimes = []; });
    const m0 = await page.metrics();
    const c0 = rendererCpu(browser.process().pid);
    await sleep(playMs);
    const m1 = await page.metrics();
    const c1 = rendererCpu(browser.process().pid);
    const times = await page.evaluate(() => window.Module.frameTimes);
    const busyMs = (m1.TaskDuration - m0.TaskDuration) * 1000;
    // The game's renderer: the one whose main thread worked most meanwhile.
    let mainMs = 0, allMs = 0;
    for (const [pid, after] of c1) {
      const before = c0.get(pid) || { main: 0, all: 0 };
      if ((after.main - before.main) / 1e6 > mainMs) {
        mainMs = (after.main - before.main) / 1e6;
        allMs = (after.all - before.all) / 1e6;
      }
    }
    return { frames: times.length, busyMs, mainMs, allMs, maxMs: Math.max(...times),
      meanMs: times.reduce((a, b) => a + b, 0) / times.length, over34: times.filter((t) => t > 34).length };
  } finally {
    await browser.close();
  }
}

// The native window under a private Xvfb: process CPU time per frame drawn.
async function nativePlay(playMs) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'tarvik-bench-'));
  const display = ':' + (90 + Math.floor(Math.random() * 100));
  const xvfb = spawn('Xvfb', [display, '-screen', '0', '1280x800x24', '-nolisten', 'tcp'], { stdio: 'ignore' });
  await sleep(1000);
  const log = path.join(dir, 'frames.log');
  // The log outside the data folder, which the game keeps to itself.
  const game = spawn(h.nativeExe(), ['--home', path.join(dir, 'home'), '--frame-log', log],
    { stdio: 'ignore', env: { ...process.env, DISPLAY: display, SDL_AUDIODRIVER: 'dummy' } });
  const ticks = () => {
    const f = fs.readFileSync(`/proc/${game.pid}/stat`, 'utf8').split(') ')[1].split(' ');
    return Number(f[11]) + Number(f[12]);  // utime + stime, in clock ticks
  };
  await sleep(3000);
  const t0 = ticks();
  await sleep(playMs);
  const t1 = ticks();
  game.kill('SIGTERM');
  await new Promise((r) => game.on('exit', r));
  xvfb.kill('SIGTERM');
  // The log is written whole at the end; count the frames of the measured span.
  const lines = fs.readFileSync(log, 'utf8').split('\n').filter(Boolean).map((l) => Number(l.split(' ')[1]));
  const first = lines[0];
  const span = lines.filter((t) => t >= first + 3000 && t < first + 3000 + playMs).length;
  fs.rmSync(dir, { recursive: true, force: true });
  const hz = 100;  // USER_HZ on Linux
  return { frames: span || lines.length, cpuMs: ((t1 - t0) * 1000) / hz };
}

(async () => {
  // The site as `make web-run` serves it: each file's precompressed form
  // when the browser takes it.
  const server = await h.serve({ '/': site, '/floor/': floor, '/floor-sdl/': floorSdl }, { precompressed: true });
  const game = [], flo = [], floSdl = [];
  for (let i = 0; i < ROUNDS; i++) {
    flo.push(await coldLoad(server, `${server.url}/floor/`));
    floSdl.push(await coldLoad(server, `${server.url}/floor-sdl/`));
    game.push(await coldLoad(server, `${server.url}/?sw=0`));
  }
  // The page and the native window take turns, so that both meet the
  // machine's load of the same minutes; the figures sum the turns.
  const play = { frames: 0, busyMs: 0, mainMs: 0, allMs: 0, maxMs: 0, sumMs: 0, over34: 0 }, native = { frames: 0, cpuMs: 0 };
  for (let turn = 0; turn < TURNS; turn++) {
    const w = await webPlay(server, PLAY_MS / TURNS);
    play.frames += w.frames;
    play.busyMs += w.busyMs;
    play.mainMs += w.mainMs;
    play.allMs += w.allMs;
    play.maxMs = Math.max(play.maxMs, w.maxMs);
    play.sumMs += w.meanMs * w.frames;
    play.over34 += w.over34;
    const n = await nativePlay(PLAY_MS / TURNS);
    native.frames += n.frames;
    native.cpuMs += n.cpuMs;
  }
  play.meanMs = play.sumMs / play.frames;
  server.close();

  const gameFirst = median(game.map((r) => r.firstFrameMs)), floorFirst = median(flo.map((r) => r.firstFrameMs));
  const sdlFirst = median(floSdl.map((r) => r.firstFrameMs));
  const bytes = median(game.map((r) => r.bytes)), floorBytes = median(flo.map((r) => r.bytes));
  const sdlBytes = median(floSdl.map((r) => r.bytes));
  const webCpu = play.busyMs / play.frames, nativeCpu = native.cpuMs / native.frames;
  let notMet = 0;
  // Every figure as a ratio to its yardstick (or its limit), with the goal
  // that ratio must meet; a goal not met counts below.
  const row = (name, value, ratio, goal, ok) => {
    if (ok === false) ++notMet;
    console.log(`${name.padEnd(34)} ${value.padEnd(62)} ${ratio.padEnd(8)} ${goal.padEnd(10)} ${ok === undefined ? 'reported' : ok ? 'met' : 'NOT MET'}`);
  };
  const LIMIT_BYTES = 1.0e6, PERIOD_MS = 34;
  console.log(`web bench: ${ROUNDS} cold loads each, ${PLAY_MS / 1000} s of play, Chromium on 127.0.0.1`);
  row('figure', 'measured', 'ratio', 'goal', true);
  row('transfer (as make web-run sends it)', `${(bytes / 1e6).toFixed(3)} MB / the 1.0 MB limit (C floor ${(floorBytes / 1e6).toFixed(3)} MB, SDL2 floor ${(sdlBytes / 1e6).toFixed(3)} MB)`,
    (bytes / LIMIT_BYTES).toFixed(3), '<= 1', bytes <= LIMIT_BYTES);
  row('first frame, cache off', `${gameFirst.toFixed(0)} ms / SDL2 floor ${sdlFirst.toFixed(0)} ms`, (gameFirst / sdlFirst).toFixed(2), '<= 2', gameFirst <= 2 * sdlFirst);
  row('first frame, cache off', `${gameFirst.toFixed(0)} ms / C floor ${floorFirst.toFixed(0)} ms`, (gameFirst / floorFirst).toFixed(2), '-', undefined);
  row('CPU a frame (main thread busy)', `${webCpu.toFixed(2)} ms / native window ${nativeCpu.toFixed(2)} ms`, (webCpu / nativeCpu).toFixed(2), '<= 2', webCpu <= 2 * nativeCpu);
  // The kernel's CPU time beside the busy time: the busy time is the wall
  // time of the main thread's tasks, which also counts a task waiting (for
  // the compositor's commit) or preempted on a loaded machine.
  row('CPU a frame (main thread CPU time)', `${(play.mainMs / play.frames).toFixed(2)} ms / native window ${nativeCpu.toFixed(2)} ms`,
    (play.mainMs / play.frames / nativeCpu).toFixed(2), '-', undefined);
  row('CPU a frame (renderer, all threads)', `${(play.allMs / play.frames).toFixed(2)} ms / native window ${nativeCpu.toFixed(2)} ms`,
    (play.allMs / play.frames / nativeCpu).toFixed(2), '-', undefined);
  row('the game\'s own frame in the page', `${play.meanMs.toFixed(2)} ms / native window ${nativeCpu.toFixed(2)} ms`, (play.meanMs / nativeCpu).toFixed(2), '-', undefined);
  row('slowest frame in the play', `${play.maxMs.toFixed(2)} ms / the ${PERIOD_MS} ms frame period (${play.frames} frames)`, (play.maxMs / PERIOD_MS).toFixed(3), '<= 1', play.over34 === 0);
  console.log('files (bytes sent):', JSON.stringify(server.stats.files));
  console.log('codings:', JSON.stringify(server.stats.codings));
  console.log(`\nGoals not met: ${notMet}`);
})().catch((e) => {
  console.error(e);
  process.exit(1);
});
