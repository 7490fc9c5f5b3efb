// SPDX-License-Identifier: Zlib
// harness.cjs: what the browser tests and the benchmark share. A static
// server on 127.0.0.1 for the site (gzip when asked, counting the bytes it
// sends), Debian's Chromium started headless with a fresh profile, and the
// native executable's headless runs to compare against.
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const http = require('http');
const zlib = require('zlib');
const { execFileSync } = require('child_process');
const puppeteer = require('puppeteer-core');

const TYPES = {
  '.html': 'text/html', '.js': 'text/javascript', '.cjs': 'text/javascript', '.wasm': 'application/wasm',
  '.data': 'application/octet-stream', '.png': 'image/png', '.json': 'application/json',
  '.webmanifest': 'application/manifest+json', '.txt': 'text/plain',
};

// The codings an Accept-Encoding header allows (q above 0), as tools/web/serve.py reads it.
function acceptedCodings(header) {
  const allowed = new Set(), refused = new Set();
  for (const part of (header || '').split(',')) {
    const [name, ...params] = part.split(';').map((f) => f.trim());
    if (!name) continue;
    const q = params.find((p) => p.toLowerCase().startsWith('q='));
    (q && !(Number(q.slice(2)) > 0) ? refused : allowed).add(name.toLowerCase());
  }
  if (allowed.has('*')) for (const c of ['br', 'gzip']) if (!refused.has(c)) allowed.add(c);
  for (const c of refused) allowed.delete(c);
  return allowed;
}

// Serves each root's files under its prefix ({'/': site, '/floor/': floor}).
// gzip: every answer compressed at level 9, as a static host would;
// precompressed: X.br or X.gz from beside X when the request takes that
// coding (brotli first), else X, as `make web-run` serves the site; `sent`
// counts the bytes of the bodies as they went out, `codings` how each went.
function serve(roots, { gzip = false, precompressed = false } = {}) {
  const stats = { sent: 0, files: {}, codings: {} };
  const server = http.createServer((req, res) => {
    const url = new URL(req.url, 'http://x');
    const prefix = Object.keys(roots).sort((a, b) => b.length - a.length).find((p) => url.pathname.startsWith(p));
    // Outside every root (the page asking its origin for a board): nothing here.
    if (prefix === undefined) {
      res.writeHead(404);
      res.end();
      return;
    }
    let rel = decodeURIComponent(url.pathname.slice(prefix.length));
    if (rel === '' || rel.endsWith('/')) rel += 'index.html';
    const file = path.join(roots[prefix], rel);
    if (!file.startsWith(roots[prefix]) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      res.writeHead(404);
      res.end();
      return;
    }
    let body = fs.readFileSync(file);
    const headers = { 'Content-Type': TYPES[path.extname(file)] || 'application/octet-stream', 'Cache-Control': 'no-store' };
    if (precompressed) {
      const allowed = acceptedCodings(req.headers['accept-encoding']);
      const form = [['br', '.br'], ['gzip', '.gz']].find(([c, suffix]) => allowed.has(c) && fs.existsSync(file + suffix));
      if (form) {
        body = fs.readFileSync(file + form[1]);
        headers['Content-Encoding'] = form[0];
      }
      if (fs.existsSync(file + '.br') || fs.existsSync(file + '.gz')) headers['Vary'] = 'Accept-Encoding';
      stats.codings[url.pathname] = form ? form[0] : 'identity';
    } else if (gzip) {
      body = zlib.gzipSync(body, { level: 9 });
      headers['Content-Encoding'] = 'gzip';
    }
    headers['Content-Length'] = body.length;
    stats.sent += body.length;
    stats.files[url.pathname] = body.length;
    res.writeHead(200, headers);
    res.end(body);
  });
  return new Promise((resolve) => {
    server.listen(0, '127.0.0.1', () => {
      resolve({ url: `http://127.0.0.1:${server.address().port}`, stats, close: () => server.close() });
    });
  });
}

function findChromium() {
  if (process.env.TARVIK_CHROMIUM) return process.env.TARVIK_CHROMIUM;
  for (const dir of (process.env.PATH || '').split(':')) {
    for (const name of ['chromium', 'chromium-browser']) {
      const p = path.join(dir, name);
      if (fs.existsSync(p)) return p;
    }
  }
  throw new Error('no chromium on PATH (install Debian\'s chromium, or set TARVIK_CHROMIUM)');
}

// A fresh, empty profile each time: nothing cached or stored from before,
// unless the caller passes the profile of an earlier launch.
async function launch({ profile, viewport = { width: 1280, height: 800 } } = {}) {
  const userDataDir = profile || fs.mkdtempSync(path.join(os.tmpdir(), 'tarvik-chromium-'));
  const args = ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
    '--disable-component-update', '--disable-sync', `--user-data-dir=${userDataDir}`,
    // Sound may start without a gesture only where the test says so; the
    // page's own first-gesture path is what players get.
    '--autoplay-policy=user-gesture-required'];
  if (process.getuid?.() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({ executablePath: findChromium(), headless: true, args, defaultViewport: viewport });
  return { browser, userDataDir };
}

// Collects the page's console lines, and fails loudly on an uncaught error.
function watch(page, lines) {
  page.on('console', (m) => lines.push(m.text()));
  page.on('pageerror', (e) => lines.push('pageerror: ' + e.message));
}

function nativeExe() {
  const exe = process.env.TARVIK_NATIVE;
  if (!exe || !fs.existsSync(exe)) throw new Error('TARVIK_NATIVE must name the native tarvik executable');
  return exe;
}

// The native headless run of a script; returns the trace's lines.
function nativeTrace(scriptFile, extraArgs = []) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'tarvik-native-'));
  const trace = path.join(dir, 'trace.jsonl');
  const input = scriptFile ? ['--input', scriptFile] : [];
  execFileSync(nativeExe(), ['--headless', ...input, '--trace', trace, ...extraArgs],
    { stdio: ['ignore', 'inherit', 'inherit'], env: { ...process.env, SDL_AUDIODRIVER: 'dummy' } });
  const text = fs.readFileSync(trace, 'utf8');
  fs.rmSync(dir, { recursive: true, force: true });
  return text.split('\n').filter(Boolean);
}

// Runs the page until `done()` holds in it, or fails after `ms`.
async function waitFor(page, fn, ms, what, ...args) {
  try {
    await page.waitForFunction(fn, { timeout: ms, polling: 100 }, ...args);
  } catch (e) {
    throw new Error(`${what}: not within ${ms / 1000} s (${e.message.split('\n')[0]})`);
  }
}

// The page point over picture point (x, y): the middle of that pixel on
// the scaled canvas.
async function canvasPoint(page, x, y) {
  return page.evaluate((x, y) => {
    const b = document.getElementById('canvas').getBoundingClientRect();
    const s = b.width / 400;
    return [b.left + (x + 0.5) * s, b.top + (y + 0.5) * s];
  }, x, y);
}

// A drag on the canvas from one picture point to another, with the mouse
// or a finger, at about a player's pace.
async function drag(page, from, to, { touch = false } = {}) {
  const pause = (ms) => new Promise((r) => setTimeout(r, ms));
  const [x0, y0] = await canvasPoint(page, ...from);
  const [x1, y1] = await canvasPoint(page, ...to);
  if (touch) {
    await page.touchscreen.touchStart(x0, y0);
    await pause(80);
    await page.touchscreen.touchMove(x1, y1);
    await pause(300);
    await page.touchscreen.touchEnd();
    return;
  }
  await page.mouse.move(x0, y0);
  await page.mouse.down();
  await pause(80);
  await page.mouse.move(x1, y1, { steps: 5 });
  await pause(300);
  await page.mouse.up();
}

// A tiny test runner: each case prints ok / FAIL, the process exits non-zero
// on any failure.
// TARVIK_TEST_ONLY=TEXT runs only the cases whose names contain TEXT.
async function run(cases) {
  if (process.env.TARVIK_TEST_ONLY) cases = cases.filter(([name]) => name.includes(process.env.TARVIK_TEST_ONLY));
  let failed = 0;
  for (const [name, fn] of cases) {
    const t0 = Date.now();
    try {
      await fn();
      console.log(`ok   ${name} (${((Date.now() - t0) / 1000).toFixed(1)} s)`);
    } catch (e) {
      failed++;
      console.log(`FAIL ${name}: ${e.stack || e}`);
    }
  }
  if (failed) {
    console.log(`${failed} of ${cases.length} failed`);
    process.exit(1);
  }
}

// A page of the site's game (seed 20, no service worker) at `viewport`, once
// its first picture shows; `lines` collects what the page logs.
async function openGame(server, viewport) {
  const { browser } = await launch({ viewport });
  const page = await browser.newPage();
  const lines = [];
  watch(page, lines);
  await page.goto(`${server.url}/?sw=0&args=--seed%2020`);
  await waitFor(page, () => window.Module && window.Module.firstFrameMs, 60000, 'the game');
  return { browser, page, lines };
}

module.exports = { serve, launch, watch, nativeExe, nativeTrace, waitFor, canvasPoint, drag, run, openGame };
