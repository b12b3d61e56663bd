// The service worker: one complete set of the page's files per build (the page, its program,
// files.json and the game's files), kept for offline play and for starts that never wait for the
// network. The site build writes the build's hash in below, so a new build is a new worker.
//
// - A set is named from its build and made whole before it is used: each file is stored only when
//   it is what this build's files.json says (status 200 from this origin, its size and SHA-256), so
//   an HTML page from a captive portal or a single-page-app fallback is never kept as a program.
//   A file is taken from the HTTP cache when its bytes are the listed ones (a first visit then
//   fetches nothing twice), else fetched past it (cache: 'no-cache').
// - A start (a navigation) is answered from the newest complete set at once, online or not, and
//   every file the page asks for afterwards from that same set, so that two builds never mix. A new
//   build's set, once whole, answers the next start; the pages open meanwhile are told it is ready.
'use strict';

// The build's hash over the site's files (web/site.cmake writes it in).
const kBuild = '@BONKO_BUILD@';
const kSetPrefix = 'bonko-set-';
// Which set answers a start ("ready"), and which set each open page was started from.
const kSets = 'bonko-sets';
// A fetch of the install that stalls this long fails the install (the kept set stays as it was).
const kInstallStallMs = 30000;
const kTypes = {
  html: 'text/html', js: 'text/javascript', wasm: 'application/wasm', json: 'application/json',
  css: 'text/css', webmanifest: 'application/manifest+json', png: 'image/png', ogg: 'audio/ogg',
};

const scope = self.registration.scope;
const at = (name) => new URL(name, scope).href;
const readyKey = at('__bonko/ready');
const pageKey = (id) => at('__bonko/page/' + encodeURIComponent(id));

// A request's name in the sets (its path below the worker's scope, "index.html" for the scope
// itself), or null for anything outside it.
function nameOf(url) {
  const href = url.origin + url.pathname;
  if (!href.startsWith(scope)) return null;
  let name;
  try {
    name = decodeURIComponent(href.slice(scope.length));
  } catch (e) {
    return null;
  }
  return name === '' ? 'index.html' : name;
}

function typeOf(name) {
  return kTypes[name.slice(name.lastIndexOf('.') + 1)] || 'application/octet-stream';
}

async function note(key) {
  const kept = await (await caches.open(kSets)).match(key);
  return kept ? kept.text() : null;
}
async function setNote(key, value) {
  const cache = await caches.open(kSets);
  if (value === null) await cache.delete(key);
  else await cache.put(key, new Response(value));
}

// --- a build's set, made whole -------------------------------------------------------------------
function hex(buffer) {
  return Array.from(new Uint8Array(buffer), (b) => b.toString(16).padStart(2, '0')).join('');
}

// `fetch` that gives up after `ms` of waiting for the whole body.
async function fetchBytes(name, cacheMode, ms) {
  const abort = new AbortController();
  const timer = setTimeout(() => abort.abort(), ms);
  try {
    const response = await fetch(at(name), { cache: cacheMode, signal: abort.signal, redirect: 'error' });
    if (response.status !== 200 || response.type !== 'basic') return null;
    return new Uint8Array(await response.arrayBuffer());
  } catch (e) {
    return null;
  } finally {
    clearTimeout(timer);
  }
}

// The bytes of `name` as this build lists it (size and SHA-256), or null when neither the HTTP
// cache nor the server has them. The page is in the HTTP cache as the scope's own address when it
// was opened by it.
async function take(name, entry) {
  const tries = name === 'index.html' ? [['', 'force-cache'], [name, 'force-cache'], [name, 'no-cache']]
                                      : [[name, 'force-cache'], [name, 'no-cache']];
  for (const [path, mode] of tries) {
    const bytes = await fetchBytes(path, mode, kInstallStallMs);
    if (bytes && bytes.length === entry.size &&
        hex(await crypto.subtle.digest('SHA-256', bytes)) === entry.sha256) return bytes;
  }
  return null;
}

// This build's list, {site, game} of {name, size, sha256}, from files.json's bytes; null when it
// is not of that shape or of another build.
function parseList(bytes) {
  let list;
  try {
    list = JSON.parse(new TextDecoder().decode(bytes));
  } catch (e) {
    return null;
  }
  const entry = (f) => f && typeof f.name === 'string' && !f.name.split('/').includes('..') &&
    Number.isInteger(f.size) && f.size >= 0 && typeof f.sha256 === 'string';
  if (!list || list.build !== kBuild || !Array.isArray(list.site) || !Array.isArray(list.game) ||
      !list.site.every(entry) || !list.game.every(entry)) return null;
  return list;
}

// Every file the set holds, by name, with what it must be; a game file the build lacks (size 0)
// is not part of it.
function wanted(list) {
  const files = new Map(list.site.map((f) => [f.name, f]));
  for (const f of list.game)
    if (f.size > 0) files.set('game/' + f.name, f);
  return files;
}

async function makeSet() {
  let listBytes = await fetchBytes('files.json', 'force-cache', kInstallStallMs);
  let list = listBytes && parseList(listBytes);
  if (!list) {
    listBytes = await fetchBytes('files.json', 'no-cache', kInstallStallMs);
    list = listBytes && parseList(listBytes);
  }
  if (!list) throw new Error('files.json is not this build\'s (' + kBuild + ')');
  const set = await caches.open(kSetPrefix + kBuild);
  await Promise.all(Array.from(wanted(list), async ([name, entry]) => {
    if (await set.match(at(name))) return;  // kept by an install that did not finish
    const bytes = await take(name, entry);
    if (!bytes) throw new Error(name + ' is not the file this build lists');
    await set.put(at(name), new Response(bytes, { headers: { 'Content-Type': typeOf(name) } }));
  }));
  // The list last: a set with its list is whole.
  await set.put(at('files.json'), new Response(listBytes, { headers: { 'Content-Type': typeOf('files.json') } }));
}

// --- which set answers ---------------------------------------------------------------------------
const pageSets = new Map();  // an open page's id: the build it was started from
const lists = new Map();     // a build: its list, read from its set

async function pageSet(id) {
  if (!id) return null;
  if (!pageSets.has(id)) pageSets.set(id, await note(pageKey(id)));
  return pageSets.get(id);
}

async function listOf(build) {
  if (!lists.has(build)) {
    const kept = await (await caches.open(kSetPrefix + build)).match(at('files.json'));
    const list = kept ? JSON.parse(await kept.text()) : null;
    lists.set(build, list);
  }
  return lists.get(build);
}

async function answer(event, name) {
  const request = event.request;
  let build;
  if (request.mode === 'navigate') {
    build = await note(readyKey);
    if (build && name === 'index.html' && event.resultingClientId) {
      const id = event.resultingClientId;
      pageSets.set(id, build);
      event.waitUntil(setNote(pageKey(id), build).then(() => tidy(id)));
    }
  } else {
    build = (await pageSet(event.clientId)) || (await note(readyKey));
  }
  if (build) {
    const set = await caches.open(kSetPrefix + build);
    const kept = await set.match(at(name));
    if (kept) return kept;
    // A game file the build lacks stays missing, without asking a network that may stall.
    const list = await listOf(build);
    if (list && list.game.some((f) => f.size === 0 && 'game/' + f.name === name))
      return new Response('', { status: 404, statusText: 'Not in this build' });
  }
  return fetch(request);
}

// Sets that no start and no open page uses are let go, with the notes of pages that are gone
// (`starting`: a page being started now, which the browser does not list yet).
async function tidy(starting) {
  const ready = await note(readyKey);
  const open = await self.clients.matchAll({ includeUncontrolled: true, type: 'window' });
  const keep = new Set([kBuild, ready]);
  const live = new Set(starting ? [pageKey(starting)] : []);
  for (const c of open) {
    live.add(pageKey(c.id));
    const build = await pageSet(c.id);
    if (build) keep.add(build);
  }
  const notes = await caches.open(kSets);
  for (const key of await notes.keys())
    if (key.url.startsWith(at('__bonko/page/')) && !live.has(key.url)) await notes.delete(key);
  for (const name of await caches.keys())
    if (name.startsWith('bonko-') && name !== kSets && !keep.has(name.slice(kSetPrefix.length))) await caches.delete(name);
}

// The open pages started from another build hear that this one is ready.
async function announce(previous) {
  const open = await self.clients.matchAll({ includeUncontrolled: true, type: 'window' });
  for (const c of open) {
    const mine = (await pageSet(c.id)) || previous;
    if (mine && mine !== kBuild) c.postMessage({ bonko: 'sets', mine, ready: kBuild });
  }
}

self.addEventListener('install', (event) => {
  event.waitUntil((async () => {
    await makeSet();
    const previous = await note(readyKey);
    await setNote(readyKey, kBuild);
    await announce(previous);
    await self.skipWaiting();
  })());
});

self.addEventListener('activate', (event) => {
  event.waitUntil(tidy(null));
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || request.headers.has('range')) return;
  const url = new URL(request.url);
  if (url.origin !== self.location.origin) return;
  const name = nameOf(url);
  if (name === null || name.startsWith('__bonko/')) return;
  event.respondWith(answer(event, name));
});

// A page asks which set it was started from and which answers the next start.
self.addEventListener('message', (event) => {
  if (!event.data || event.data.bonko !== 'sets?' || !event.source) return;
  event.waitUntil((async () => {
    event.source.postMessage({ bonko: 'sets', mine: await pageSet(event.source.id), ready: await note(readyKey) });
  })());
});
