// SPDX-License-Identifier: Zlib
// screens.cjs: `make web-screens`, the pictures of the game in the browser in
// docs/screens/: a desktop window (mouse) and a phone held sideways (touch,
// the page in fullscreen-like standalone size). Each plays the first shot of
// docs/screens/popups.txt (seed 20) and takes the page while the ball flies.
'use strict';
const path = require('path');
const h = require('./harness.cjs');

const site = path.resolve(process.env.TARVIK_SITE || 'build-web/site');
const out = path.resolve(__dirname, '..', '..', 'docs', 'screens');
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

async function shoot(server, name, viewport, touch) {
  const { browser, page, lines } = await h.openGame(server, viewport);
  try {
    await sleep(800);
    await h.drag(page, [324, 167], [209, 5], { touch });
    await sleep(1900);
    await page.screenshot({ path: path.join(out, name) });
    if (lines.some((l) => l.startsWith('pageerror'))) throw new Error(lines.join('\n'));
    console.log(`wrote docs/screens/${name}`);
  } finally {
    await browser.close();
  }
}

(async () => {
  const server = await h.serve({ '/': site });
  await shoot(server, 'web-desktop.png', { width: 1280, height: 800 }, false);
  await shoot(server, 'web-phone.png', { width: 844, height: 390, deviceScaleFactor: 2, isMobile: true, hasTouch: true }, true);
  server.close();
})().catch((e) => {
  console.error(e);
  process.exit(1);
});
