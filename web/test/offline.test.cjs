// SPDX-License-Identifier: Zlib
// offline.test.cjs: the installed game plays without a network. After one
// visit the service worker holds the whole site; with the network gone a
// reload must still start the game and draw its frames. The site is served
// under a sub-path, as a static host may put it, so that a path that is
// not relative shows as a failed load.
'use strict';
const path = require('path');
const h = require('./harness.cjs');

const site = path.resolve(process.env.TARVIK_SITE || 'build-web/site');

h.run([
  ['the site starts again from the service worker with the network off, from a sub-path', async () => {
    const server = await h.serve({ '/games/tarvik/': site });
    const { browser } = await h.launch();
    try {
      const page = await browser.newPage();
      const lines = [];
      h.watch(page, lines);
      await page.goto(`${server.url}/games/tarvik/`);
      await h.waitFor(page, () => window.Module && window.Module.firstFrameMs, 60000, 'the first visit');
      await h.waitFor(page, async () => {
        const r = await navigator.serviceWorker.getRegistration();
        return r && r.active && r.active.state === 'activated';
      }, 30000, 'the service worker');
      const manifest = await page.evaluate(async () => (await fetch(document.querySelector('link[rel=manifest]').href)).json());
      if (!manifest.icons.length || manifest.start_url !== './') throw new Error('manifest: ' + JSON.stringify(manifest));
      await page.setOfflineMode(true);
      server.close();
      await page.reload();
      await h.waitFor(page, () => window.Module && window.Module.firstFrameMs, 60000, 'the offline start');
      const frames = await page.evaluate(async () => {
        window.Module.frameTimes = [];
        await new Promise((r) => setTimeout(r, 1000));
        return window.Module.frameTimes.length;
      });
      if (frames < 10) throw new Error(`only ${frames} frames in a second offline:\n${lines.join('\n')}`);
      console.log(`     offline: ${frames} frames in 1 s`);
    } finally {
      await browser.close();
      server.close();
    }
  }],
]);
