// SPDX-License-Identifier: Zlib
// sw.js: keeps the whole site in the browser's cache, so that the game
// installed on a home screen starts and plays without a network. The cache's
// name changes with every build (BUILD below is a hash of the build's files,
// written in by the build), so a new build replaces the old copy.
'use strict';
var BUILD = '@TARVIK_WEB_BUILD@';
var CACHE = 'tarvik-' + BUILD;
var SITE = ['./', 'index.html', 'tarvik-page.js', 'tarvik-store.js', 'tarvik-board.js', 'tarvik.js', 'tarvik.wasm',
            'tarvik.data', 'tarvik.webmanifest', 'icons/128.png', 'icons/256.png'];

self.addEventListener('install', function (e) {
  e.waitUntil(caches.open(CACHE).then(function (c) { return c.addAll(SITE); }).then(function () {
    return self.skipWaiting();
  }));
});

self.addEventListener('activate', function (e) {
  e.waitUntil(caches.keys().then(function (keys) {
    return Promise.all(keys.filter(function (k) { return k.indexOf('tarvik-') === 0 && k !== CACHE; })
      .map(function (k) { return caches.delete(k); }));
  }).then(function () { return self.clients.claim(); }));
});

// The cached copy first (the site only changes with a new build, which brings
// a new worker); anything else from the network.
self.addEventListener('fetch', function (e) {
  if (e.request.method !== 'GET') return;
  var url = new URL(e.request.url);
  if (url.origin !== location.origin) return;
  e.respondWith(caches.open(CACHE).then(function (c) {
    return c.match(e.request, { ignoreSearch: true }).then(function (hit) { return hit || fetch(e.request); });
  }));
});
