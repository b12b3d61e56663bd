// The page's events as the window seam's messages: the stylus (a finger, a pen or the mouse), the
// desktop's keys, and the page's focus, visibility and close. The page hidden always asks the game
// to keep what it has (the hibernate message), whatever order the browser sends blur,
// visibilitychange and pagehide in.
import { Key, Msg, Screen, kKeyCtrlDown } from './seam.js';
import { page, program } from './state.js';
import { unlockAudio, audioHidden } from './audio.js';
import { toggleFullScreen, screenHidden } from './display.js';

const canvas = document.getElementById('screen');
const stage = document.getElementById('stage');
const box = document.getElementById('box');

function post(message, first, second) {
  if (!program.running) return;
  program.module._bonko_web_post(message, first >>> 0, second | 0);
  program.module.bonkoWake();  // a wait for input ends; a message box's does not
}

function pack(point) { return ((point.y & 0xFFFF) << 16) | (point.x & 0xFFFF); }
function toScreen(e, clamp) {
  const r = canvas.getBoundingClientRect();
  let x = Math.floor((e.clientX - r.left) * Screen.Width / r.width);
  let y = Math.floor((e.clientY - r.top) * Screen.Height / r.height);
  if (clamp) {
    x = Math.min(Screen.Width - 1, Math.max(0, x));
    y = Math.min(Screen.Height - 1, Math.max(0, y));
  } else if (x < 0 || y < 0 || x >= Screen.Width || y >= Screen.Height) {
    return null;  // a press on the bars is no tap on the screen
  }
  return { x, y };
}

// The 3 x 3 letter block by physical position (QWERTY's R T Y / F G H / V B N), whatever the
// keyboard's layout prints on those keys: reported with the block's codes, never their letters.
const kBlock = ['KeyR', 'KeyT', 'KeyY', 'KeyF', 'KeyG', 'KeyH', 'KeyV', 'KeyB', 'KeyN'];

// The desktop's keys in the handheld's codes (the README's table). The browser keeps Escape and
// its function keys (reload, full screen, tools): Escape leaves full screen or a dialog there, and
// never ends the game.
function keyCode(e) {
  const code = e.code || '';
  // The keypad's digits by place, with Num Lock on or off.
  if (/^Numpad[1-9]$/.test(code)) return Key.Pad1 + code.charCodeAt(6) - 0x31;
  const block = kBlock.indexOf(code);
  if (block >= 0) return Key.Block0 + block;
  if (code === 'Pause') return Key.Pause;
  if (e.key && e.key.length === 1 && /[a-z0-9]/i.test(e.key)) return e.key.toUpperCase().charCodeAt(0);
  if (/^Key[A-Z]$/.test(code)) return code.charCodeAt(3);
  if (/^Digit[0-9]$/.test(code)) return code.charCodeAt(5);
  switch (code || e.key) {
    case 'Enter': case 'NumpadEnter': return Key.Return;
    case 'ArrowLeft': return Key.Left;
    case 'ArrowUp': return Key.Up;
    case 'ArrowRight': return Key.Right;
    case 'ArrowDown': return Key.Down;
    case 'Space': case ' ': return Key.Space;
    // Not keys of the seam; passed on as their character codes, as they always were.
    case 'Backspace': return 0x08;
    case 'Tab': return 0x09;
    default: return 0;
  }
}

function onKey(e) {
  if (!program.running || box.open) return;
  const down = e.type === 'keydown';
  if (down) unlockAudio();
  if (down && e.altKey && e.key === 'Enter') {
    e.preventDefault();
    toggleFullScreen();
    return;
  }
  const code = keyCode(e);
  if (!code) return;
  e.preventDefault();
  post(down ? Msg.KeyDown : Msg.KeyUp, code, e.ctrlKey ? kKeyCtrlDown : 0);
}

// The page hidden is the focus loss of a minimised window (the game keeps what it has), the window
// left an ordinary focus loss, and either's return the focus gain.
let focused = true, hidden = document.hidden;
function loseFocus() {
  if (!focused) return;
  focused = false;
  post(Msg.KillFocus, 0, 0);
}
function gainFocus() {
  if (focused || document.hidden) return;
  focused = true;
  post(Msg.SetFocus, 0, 0);
}
function onVisibility() {
  if (document.hidden === hidden) return;
  hidden = document.hidden;
  audioHidden(hidden);
  screenHidden(hidden);
  if (hidden) {
    focused = false;
    post(Msg.Hibernate, 0, 0);
  } else {
    gainFocus();
  }
}

export function attachInput() {
  // A finger, a pen and the mouse are the one stylus; the right mouse button is the secondary.
  let pen = null;
  stage.addEventListener('pointerdown', (e) => {
    e.preventDefault();
    if (e.pointerType === 'mouse') unlockAudio();
    if (pen || !e.isPrimary) return;
    const alt = e.pointerType === 'mouse' && e.button === 2;
    if (e.pointerType === 'mouse' && e.button !== 0 && !alt) return;
    const point = toScreen(e, false);
    if (!point) return;
    pen = { id: e.pointerId, alt };
    try { stage.setPointerCapture(e.pointerId); } catch (_) { /* released already */ }
    post(alt ? Msg.AltStylusDown : Msg.StylusDown, 0, pack(point));
  }, { passive: false });
  function lift(e) {
    unlockAudio();
    if (!pen || e.pointerId !== pen.id) return;
    const alt = pen.alt;
    pen = null;
    // A release follows its press wherever it happens, at the nearest point of the screen.
    post(alt ? Msg.AltStylusUp : Msg.StylusUp, 0, pack(toScreen(e, true)));
  }
  stage.addEventListener('pointerup', lift);
  stage.addEventListener('pointercancel', lift);
  // No scrolling, zooming, double-tap zoom or long-press menu on the game.
  stage.addEventListener('touchstart', (e) => e.preventDefault(), { passive: false });
  stage.addEventListener('touchend', (e) => { e.preventDefault(); unlockAudio(); }, { passive: false });
  stage.addEventListener('contextmenu', (e) => e.preventDefault());
  stage.addEventListener('dblclick', (e) => e.preventDefault());

  window.addEventListener('keydown', onKey);
  window.addEventListener('keyup', onKey);

  document.addEventListener('visibilitychange', onVisibility);
  window.addEventListener('blur', loseFocus);
  window.addEventListener('focus', gainFocus);

  // The page going is the orderly close: the program runs it to its end (settings written and
  // stored) before this handler returns, an open message box closed by it.
  window.addEventListener('pagehide', () => {
    if (!program.running) return;
    page.closing = true;
    program.module._bonko_web_close();
    program.module.bonkoClose();
  });
  window.addEventListener('pageshow', (e) => { if (e.persisted && !program.running) location.reload(); });
}
