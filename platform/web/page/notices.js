// The lines under the canvas: what the page tells the player (a missing file, a save that failed,
// the end of the game), each also in the console; and the one failure that stops the start.
const notices = document.getElementById('notices');
const loading = document.getElementById('loading');
const said = new Set();
const onFail = [];

// A line under the canvas; the same `once` key says it only the first time.
export function notice(text, { once = null, error = false } = {}) {
  if (once !== null) {
    if (said.has(once)) return null;
    said.add(once);
  }
  if (error) console.error('BONKO: ' + text);
  const p = document.createElement('p');
  p.textContent = text;
  notices.appendChild(p);
  return p;
}

let failed = false;
export function hasFailed() { return failed; }

// The start cannot go on: the loading goes, the reason stays, and whatever was claimed for the
// start (the one-tab lock) is given back.
export function fail(text) {
  if (failed) return;
  failed = true;
  loading.hidden = true;
  notice(text, { error: true });
  for (const f of onFail.splice(0)) {
    try { f(); } catch (e) { /* the reason is said already */ }
  }
}
export function whenFailed(f) {
  if (failed) f();
  else onFail.push(f);
}

export function hideLoading() { loading.hidden = true; }
