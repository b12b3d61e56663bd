// The captions' switch under the canvas, remembered in the page's own storage (never in the game's
// settings), and the caption shown also as text in a live region, so that a screen reader says
// what the voices say.
import { page, program } from './state.js';

const kChoiceKey = 'bonko.captions';
const toggle = document.getElementById('captions-switch');
const live = document.getElementById('caption-text');
// How often the program's caption is looked at: a line is said for a second and more.
const kPollMs = 100;

// The remembered choice (off when the storage has none or is not there).
export function captionsChosen() {
  try {
    return localStorage.getItem(kChoiceKey) === '1';
  } catch (e) {
    return false;
  }
}

function follow() {
  const m = program.module;
  const text = toggle.checked && program.running && m && m._bonko_web_caption
    ? m.UTF8ToString(m._bonko_web_caption()) : '';
  if (live.textContent !== text) live.textContent = text;
}

export function attachCaptions() {
  toggle.checked = captionsChosen();
  toggle.addEventListener('change', () => {
    // A replay leaves the player's choices as they were, as it leaves the saved game.
    if (!page.replaying) {
      try {
        localStorage.setItem(kChoiceKey, toggle.checked ? '1' : '0');
      } catch (e) { /* not remembered: the switch still holds for this page */ }
    }
    const m = program.module;
    if (program.running && m && m._bonko_web_set_captions) m._bonko_web_set_captions(toggle.checked ? 1 : 0);
    follow();
    watch();
  });
  watch();
}

// The caption is looked at only while the switch is on: a page in its menu wakes for nothing else.
let watching = 0;
function watch() {
  if (toggle.checked && !watching) watching = setInterval(follow, kPollMs);
  else if (!toggle.checked && watching) {
    clearInterval(watching);
    watching = 0;
  }
}
