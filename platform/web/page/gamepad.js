// Game pads through the Gamepad API's standard mapping, read once a frame, posted as the seam's
// pad messages (what the desktop's game controllers post): the buttons' presses and releases, and
// the left stick whenever it moves. The game turns them into taps; nothing here knows its screens.
import { Msg, PadButton } from './seam.js';
import { program } from './state.js';

// The standard mapping's button indices of the seam's pad buttons.
const kButtons = [
  [0, PadButton.a], [1, PadButton.b], [2, PadButton.x], [3, PadButton.y], [8, PadButton.back],
  [9, PadButton.start], [12, PadButton.up], [13, PadButton.down], [14, PadButton.left], [15, PadButton.right],
];

// What was last posted, for all pads together: a button is held while any pad holds it, and the
// stick is the first pad's that is away from the middle.
const held = new Set();
let stick = { x: 0, y: 0 };

function post(message, first) {
  if (!program.running) return;
  program.module._bonko_web_post(message, first >>> 0, 0);
  program.module.bonkoWake();
}

function axis(value) {
  const v = Number(value);
  if (!Number.isFinite(v)) return 0;
  return Math.round(Math.max(-1, Math.min(1, v)) * 32767);
}

function pressed(button) {
  if (!button) return false;
  return typeof button === 'object' ? !!button.pressed : button === 1.0;
}

// A pad is read once a frame while one is there; with none, a look once a second (and at the
// browser's word that one came) costs next to nothing, where a frame loop of its own would keep a
// page in its menu busy for nothing.
let waiting = 0;

function schedule(padsThere) {
  if (padsThere) requestAnimationFrame(poll);
  else waiting = setTimeout(poll, 1000);
}

function poll() {
  waiting = 0;
  let pads = [];
  if (typeof navigator.getGamepads === 'function') {
    try { pads = Array.from(navigator.getGamepads() || []); } catch (_) { pads = []; }
  }
  pads = pads.filter((pad) => pad && pad.connected !== false && pad.mapping === 'standard');
  schedule(pads.length > 0 || held.size > 0 || stick.x !== 0 || stick.y !== 0);
  if (!program.running) return;
  const now = new Set();
  let next = { x: 0, y: 0 };
  for (const pad of pads) {
    const buttons = pad.buttons || [];
    for (const [index, button] of kButtons)
      if (pressed(buttons[index])) now.add(button);
    const axes = pad.axes || [];
    const at = { x: axis(axes[0]), y: axis(axes[1]) };
    if ((next.x === 0 && next.y === 0) && (at.x !== 0 || at.y !== 0)) next = at;
  }
  for (const [, button] of kButtons) {
    if (now.has(button) && !held.has(button)) post(Msg.PadButtonDown, button);
    else if (!now.has(button) && held.has(button)) post(Msg.PadButtonUp, button);
  }
  held.clear();
  for (const button of now) held.add(button);
  if (next.x !== stick.x || next.y !== stick.y) {
    stick = next;
    post(Msg.PadStick, ((next.y & 0xFFFF) << 16) | (next.x & 0xFFFF));
  }
}

export function attachGamepads() {
  window.addEventListener('gamepadconnected', () => {
    if (!waiting) return;  // already read once a frame
    clearTimeout(waiting);
    waiting = 0;
    requestAnimationFrame(poll);
  });
  poll();
}
