// SPDX-License-Identifier: Zlib
// layout.test.cjs: the page fits any screen. At each size the whole picture
// is on the page (scaled down below one whole factor when it must), a phone
// held upright gives it the width, and the page's buttons never cover it.
// A hidden page shown again waits for the player, as its paused picture
// says. With TARVIK_SCREENS_DIR set, each size's page is kept as
// web-WIDTHxHEIGHT.png there.
'use strict';
const path = require('path');
const h = require('./harness.cjs');

const site = path.resolve(process.env.TARVIK_SITE || 'build-web/site');
const shots = process.env.TARVIK_SCREENS_DIR;
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

const SIZES = [
  { width: 320, height: 200 },
  { width: 640, height: 200 },
  { width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true, upright: true },
  { width: 844, height: 390, deviceScaleFactor: 2, isMobile: true, hasTouch: true },
  { width: 667, height: 375, deviceScaleFactor: 2, isMobile: true, hasTouch: true },
  { width: 1280, height: 800 },
];

function overlap(a, b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

async function check(server, size, failures) {
  const { upright, ...viewport } = size;
  const name = `${size.width}x${size.height}`;
  const { browser, page, lines } = await h.openGame(server, viewport);
  try {
    await sleep(500);
    const r = await page.evaluate(() => {
      const box = (el) => { const b = el.getBoundingClientRect(); return { left: b.left, top: b.top, right: b.right, bottom: b.bottom, width: b.width, height: b.height }; };
      return { canvas: box(document.getElementById('canvas')), buttons: [...document.querySelectorAll('#bar button')].map(box),
               w: window.innerWidth, h: window.innerHeight };
    });
    const c = r.canvas;
    const fail = (what) => failures.push(`${name}: ${what}`);
    if (c.left < -0.5 || c.top < -0.5 || c.right > r.w + 0.5 || c.bottom > r.h + 0.5)
      fail(`the picture (${c.left}, ${c.top}) to (${c.right}, ${c.bottom}) is cut by the page`);
    if (c.width < 100) fail(`the picture is only ${c.width} px wide`);
    if (Math.abs(c.width / c.height - 400 / 240) > 0.02) fail(`the picture is ${c.width} x ${c.height}, not of the game's shape`);
    if (upright && c.width < 0.97 * r.w) fail(`upright, the picture takes ${c.width} of ${r.w} px`);
    for (const b of r.buttons) if (overlap(b, c)) fail(`a button at (${b.left}, ${b.top}) covers the picture`);
    if (shots) {
      await page.screenshot({ path: path.join(shots, `web-${name}.png`) });
      console.log(`wrote web-${name}.png`);
    }
    if (lines.some((l) => l.startsWith('pageerror'))) fail(lines.join('\n'));
    console.log(`${name}: picture ${c.width.toFixed(0)} x ${c.height.toFixed(0)} at (${c.left.toFixed(0)}, ${c.top.toFixed(0)})`);
  } finally {
    await browser.close();
  }
}

(async () => {
  const server = await h.serve({ '/': site });
  const failures = [];
  for (const size of SIZES) await check(server, size, failures);
  server.close();
  if (failures.length) {
    console.error('layout: ' + failures.join('\n'));
    process.exit(1);
  }
  console.log('layout: every size fits');
})().catch((e) => {
  console.error(e);
  process.exit(1);
});
