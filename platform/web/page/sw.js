// The service worker: the page, its program and the game's files kept for offline play after the
// first visit. The network comes first, so a new build is taken at once and a file the server
// lacks stays missing; the kept copy answers only when the network does not.
'use strict';
const kCache = 'bonko-v1';
const kFiles = ['./', 'index.html', 'start.js', 'state.js', 'notices.js', 'storage.js', 'one_tab.js', 'files.js',
                'audio.js', 'input.js', 'gamepad.js', 'display.js', 'seam.js', 'style.css', 'bonko.js', 'bonko.wasm', 'files.json',
                'manifest.webmanifest', 'icon-192.png', 'icon-512.png'];

// The page and its program, and the game's files that files.json names (each one that the server
// has: a missing one stays missing).
self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(kCache).then(async (cache) => {
    await cache.addAll(kFiles).catch(() => {});
    const list = await fetch('files.json').then((r) => r.json()).catch(() => []);
    await Promise.all((Array.isArray(list) ? list : []).map((f) =>
      (f && typeof f.name === 'string' && !f.name.includes('..')) ? cache.add('game/' + f.name).catch(() => {}) : null));
  }));
  self.skipWaiting();
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys().then((keys) => Promise.all(keys.filter((k) => k !== kCache).map((k) => caches.delete(k))))
    .then(() => self.clients.claim()));
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith(fetch(request).then((response) => {
    if (response.ok) {
      const copy = response.clone();
      caches.open(kCache).then((cache) => cache.put(request, copy)).catch(() => {});
    }
    return response;
  }).catch(() => caches.match(request, { ignoreSearch: true }).then((kept) => kept || Response.error())));
});
