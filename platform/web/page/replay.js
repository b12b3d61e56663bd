// Watching a recorded play in the page: the recording named by ?play=URL (on this site alone) or
// one dropped onto the page, given to the program as --play. The program's window title (the
// replay's speed, pause and end) becomes the page's.
import { page } from './state.js';
import { notice } from './notices.js';
import { kStallMs } from './files.js';

export const kReplayPath = '/tmp/replay.sim';
// A recording is at most this long (twenty minutes of play are about a megabyte).
const kMaxRecordingBytes = 64 * 1024 * 1024;
// A dropped recording waits here for the reload that plays it.
const kDroppedKey = 'bonko.dropped-play';

function refuse(text) {
  notice(text, { error: true });
  return null;
}

async function fetchRecording(url) {
  const controller = new AbortController();
  const timer = setTimeout(() => controller.abort(), kStallMs);
  try {
    // A redirect could lead off the site: none is followed.
    const response = await fetch(url, { credentials: 'same-origin', redirect: 'error', signal: controller.signal });
    if (!response.ok) throw new Error('HTTP ' + response.status);
    const length = Number(response.headers.get('Content-Length') || 0);
    if (length > kMaxRecordingBytes) throw new Error('longer than any recording');
    const text = await response.text();
    if (text.length > kMaxRecordingBytes) throw new Error('longer than any recording');
    return text;
  } finally {
    clearTimeout(timer);
  }
}

// The recording to play, or null (the page then plays as always, having said why it did not).
export async function chosenReplay(params) {
  if (params.has('dropped')) {
    let text = null;
    try {
      text = sessionStorage.getItem(kDroppedKey);
      sessionStorage.removeItem(kDroppedKey);
    } catch (e) { /* no session storage: nothing was kept */ }
    return text !== null ? text : refuse('The dropped recording is no longer here: drop it onto the page again.');
  }
  const named = params.get('play');
  if (named === null) return null;
  let url = null;
  try {
    url = new URL(named, location.href);
  } catch (e) { /* said below */ }
  if (!url || url.origin !== location.origin) {
    return refuse('?play names ' + JSON.stringify(named) + ', which is not on this site: the page plays ' +
                  'recordings from its own site only, so the game starts as always.');
  }
  try {
    return await fetchRecording(url);
  } catch (e) {
    const why = e.name === 'AbortError' ? 'nothing arrived in ' + kStallMs / 1000 + ' s' : (e.message || e);
    return refuse('The recording ' + url.pathname + ' could not be fetched (' + why + '): the game starts as always.');
  }
}

// A recording dropped onto the page: kept for the session, and the page starts again to play it.
export function attachDrop() {
  const dragsFiles = (e) => e.dataTransfer && Array.from(e.dataTransfer.types || []).includes('Files');
  document.addEventListener('dragover', (e) => {
    if (dragsFiles(e)) e.preventDefault();
  });
  document.addEventListener('drop', (e) => {
    if (!dragsFiles(e)) return;
    e.preventDefault();
    const file = e.dataTransfer.files[0];
    if (!file) return;
    if (file.size > kMaxRecordingBytes) {
      refuse(file.name + ' is longer than any recording: it is not played.');
      return;
    }
    file.text().then((text) => {
      try {
        sessionStorage.setItem(kDroppedKey, text);
      } catch (err) {
        refuse(file.name + ' could not be kept for the replay (' + (err.message || err) + ').');
        return;
      }
      const params = new URLSearchParams(location.search);
      params.delete('play');
      params.set('dropped', '1');
      location.search = params.toString();
    }, (err) => refuse(file.name + ' could not be read (' + (err.message || err) + ').'));
  });
}

// The program's title for its window: the page's, and the end of the replay said under the canvas.
page.title = function (text) {
  document.title = text;
  if (text.endsWith('the replay has ended')) notice('The replay has ended; the last picture stays.', { once: 'replay-end' });
};
