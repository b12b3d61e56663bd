// The game directory's files as files.json lists them: each fetched with its bytes counted in the
// progress bar, a cut download tried once more, a stalled one given up after a bound, and each
// checked against the list (size, SHA-256, kind) before the game may read it. A file that is not
// what the list says is damaged; the game goes on without it, as the desktop does.
import { notice } from './notices.js';

export const kStallMs = 20000;  // a download that brings no byte for this long is given up

// The progress bar over everything the start fetches: the game's files and the program's two.
export class Progress {
  constructor(bar) { this.bar = bar; this.total = 0; this.done = 0; }
  expect(bytes) { this.total += Math.max(0, Number(bytes) || 0); this.show(); }
  add(bytes) { this.done += bytes; this.show(); }
  show() { if (this.bar && this.total > 0) this.bar.value = Math.min(1, this.done / this.total); }
}

function safeName(name) {
  return typeof name === 'string' && /^[A-Za-z0-9_][A-Za-z0-9_.-]*(\/[A-Za-z0-9_][A-Za-z0-9_.-]*)*$/.test(name) &&
         !name.split('/').some((part) => part === '.' || part === '..');
}
function validEntry(f) {
  return f && typeof f === 'object' && safeName(f.name) && Number.isSafeInteger(f.size) && f.size >= 0 &&
         (f.sha256 === undefined || (typeof f.sha256 === 'string' && /^([0-9a-f]{64})?$/.test(f.sha256)));
}

// The list: {game: [{name, size, sha256}], site: [...], build}, or {damaged: reason}. An array of
// game files (an older site's list) is taken as the game's list.
export async function fetchList() {
  let response, list;
  try {
    response = await fetch('files.json', { cache: 'no-cache' });
  } catch (e) {
    return { damaged: 'it could not be fetched: ' + (e.message || e) };
  }
  if (!response.ok) return { damaged: 'it could not be fetched: HTTP ' + response.status };
  try {
    list = JSON.parse(await response.text());
  } catch (e) {
    return { damaged: 'it is not JSON' };
  }
  const shaped = Array.isArray(list) ? { game: list, site: [] } : list;
  if (!shaped || typeof shaped !== 'object' || !Array.isArray(shaped.game) ||
      !(shaped.site === undefined || Array.isArray(shaped.site)) ||
      !shaped.game.every(validEntry) || !(shaped.site || []).every(validEntry)) {
    return { damaged: 'it does not list the game\'s files as the page expects' };
  }
  return { game: shaped.game, site: shaped.site || [], build: typeof shaped.build === 'string' ? shaped.build : '' };
}

// The size the list gives a file of the site (bonko.wasm...), or 0.
export function siteSize(list, name) {
  const f = (list.site || []).find((e) => e.name === name);
  return f ? f.size : 0;
}

// The response's body read whole, each chunk counted; ends with {bytes} or {error, counted}. No
// byte for kStallMs aborts it.
async function readBody(response, progress, controller, stall) {
  const chunks = [];
  let length = 0;
  try {
    if (response.body && response.body.getReader) {
      const reader = response.body.getReader();
      for (;;) {
        stall.restart();
        const { done, value } = await reader.read();
        if (done) break;
        chunks.push(value);
        length += value.length;
        progress.add(value.length);
      }
    } else {
      const all = new Uint8Array(await response.arrayBuffer());
      chunks.push(all);
      length = all.length;
      progress.add(length);
    }
  } catch (e) {
    return { error: stall.fired ? 'stalled' : 'cut', counted: length };
  }
  const bytes = new Uint8Array(length);
  let at = 0;
  for (const c of chunks) { bytes.set(c, at); at += c.length; }
  return { bytes };
}

// A timer that aborts the fetch when it runs out, restarted by each chunk.
function stallTimer(controller) {
  const t = { fired: false, id: 0 };
  t.restart = () => {
    clearTimeout(t.id);
    t.id = setTimeout(() => { t.fired = true; controller.abort(); }, kStallMs);
  };
  t.stop = () => clearTimeout(t.id);
  return t;
}

// One try at a file: {bytes}, {notFound: the HTTP status} or {error: 'cut'|'stalled'|'network', counted}.
async function fetchOnce(url, progress) {
  const controller = typeof AbortController === 'function' ? new AbortController() : { abort() {}, signal: undefined };
  const stall = stallTimer(controller);
  stall.restart();
  try {
    let response;
    try {
      response = await fetch(url, { signal: controller.signal });
    } catch (e) {
      return { error: stall.fired ? 'stalled' : 'network', counted: 0 };
    }
    if (!response.ok) return { notFound: response.status };
    return await readBody(response, progress, controller, stall);
  } finally {
    stall.stop();
  }
}

const kinds = [
  { ends: '.dat', magic: [0x50, 0x4B, 0x03, 0x04], what: 'a ZIP archive' },
  { ends: '.ogg', magic: [0x4F, 0x67, 0x67, 0x53], what: 'an Ogg stream' },
];

async function sha256Hex(bytes) {
  const digest = new Uint8Array(await crypto.subtle.digest('SHA-256', bytes));
  return Array.from(digest, (b) => b.toString(16).padStart(2, '0')).join('');
}

// Why the bytes are not the listed file, or null when they are.
async function mismatch(entry, bytes) {
  if (entry.size > 0 && bytes.length !== entry.size)
    return 'it has ' + bytes.length + ' bytes where the list says ' + entry.size;
  const kind = kinds.find((k) => entry.name.toLowerCase().endsWith(k.ends));
  if (kind && (bytes.length < 4 || kind.magic.some((b, i) => bytes[i] !== b))) return 'it is not ' + kind.what;
  if (entry.sha256 && typeof crypto === 'object' && crypto.subtle && crypto.subtle.digest) {
    try {
      if (await sha256Hex(bytes) !== entry.sha256) return 'its SHA-256 is not the one the list gives';
    } catch (e) { /* no digest here: the size and kind are all that can be checked */ }
  }
  return null;
}

// Fetches and checks every game file of the list: {got: [{name, bytes}], missing: [names],
// damaged: [names]}, each missing or damaged file named on the page.
export async function fetchGame(list, progress) {
  const got = [], missing = [], damaged = [];
  for (const f of list.game) progress.expect(f.size);
  await Promise.all(list.game.map(async (f) => {
    if (f.size === 0 && f.sha256 === '') {  // the site's build did not have it
      missing.push(f.name);
      notice(f.name + ' is missing on the server: the game goes on without it.', { error: true });
      return;
    }
    let result = null;
    for (let attempt = 0; attempt < 2; ++attempt) {
      result = await fetchOnce('game/' + f.name, progress);
      if (result.counted) progress.add(-result.counted);
      if (result.bytes || result.notFound || result.error === 'stalled') break;
    }
    if (!result.bytes) {
      progress.add(f.size);
      missing.push(f.name);
      const why = result.notFound === 404 || result.notFound === 410
                ? 'is missing on the server (HTTP ' + result.notFound + ')'
                : result.notFound ? 'could not be fetched (HTTP ' + result.notFound + ')'
                : result.error === 'stalled' ? 'could not be fetched: its download stalled for ' + kStallMs / 1000 + ' s'
                : result.error === 'network' ? 'could not be fetched: the network failed twice'
                : 'could not be fetched: its download broke off twice';
      notice(f.name + ' ' + why + ': the game goes on without it.', { error: true });
      return;
    }
    const wrong = await mismatch(f, result.bytes);
    if (wrong) {
      damaged.push(f.name);
      notice(f.name + ' is damaged (' + wrong + '): the game goes on without it.', { error: true });
      return;
    }
    got.push({ name: f.name, bytes: result.bytes });
  }));
  return { got, missing, damaged };
}

// The program's bonko.wasm as a response whose body counts into the progress bar and gives up
// after the stall bound; for streaming compilation. `broken.why` says what broke the body, if
// anything did (the compiler's own error does not name the file).
export async function fetchProgram(url, progress, size, broken = {}) {
  const controller = typeof AbortController === 'function' ? new AbortController() : { abort() {}, signal: undefined };
  const stall = stallTimer(controller);
  stall.restart();
  let response;
  try {
    response = await fetch(url, { signal: controller.signal, credentials: 'same-origin' });
  } catch (e) {
    stall.stop();
    throw new Error(url + ' could not be fetched' + (stall.fired ? ': nothing came for ' + kStallMs / 1000 + ' s' : ''));
  }
  if (!response.ok) {
    stall.stop();
    throw new Error(url + ' could not be fetched (HTTP ' + response.status + ')');
  }
  // The list's size is counted by the caller; an older list gives none: the response's own length
  // then (none when it is compressed).
  if (!size) progress.expect(Number(response.headers.get('Content-Length')) || 0);
  if (!response.body || typeof ReadableStream !== 'function') {
    stall.stop();
    progress.add(size);
    return response;
  }
  const reader = response.body.getReader();
  const counted = new ReadableStream({
    async pull(c) {
      stall.restart();
      let part;
      try {
        part = await reader.read();
      } catch (e) {
        stall.stop();
        broken.why = url + (stall.fired ? ' stalled: nothing came for ' + kStallMs / 1000 + ' s' : ' broke off');
        c.error(new Error(broken.why));
        return;
      }
      if (part.done) { stall.stop(); c.close(); return; }
      progress.add(part.value.length);
      c.enqueue(part.value);
    },
    cancel() { stall.stop(); controller.abort(); },
  });
  return new Response(counted, { headers: { 'Content-Type': 'application/wasm' } });
}
