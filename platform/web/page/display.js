// The picture on the page: the canvas at the largest whole multiple of the screen in device pixels
// that fits the stage, placed on whole device pixels so that every pixel of the game is an exact
// square of the screen's; full screen; and the screen kept awake while a day runs.
import { Screen } from './seam.js';
import { page } from './state.js';
import { notice } from './notices.js';

const canvas = document.getElementById('screen');
const stage = document.getElementById('stage');

// The stage's size in device pixels, as the browser measured it where it can say exactly.
let stageDevice = null;

// The device pixel nearest `ideal` (not below 0) whose CSS position is a whole number of 1/64 px.
function exactOffset(ideal, ratio) {
  const exact = (d) => Math.abs(d * 64 / ratio - Math.round(d * 64 / ratio)) < 1e-6;
  for (let step = 0; step <= 64; ++step) {
    if (ideal - step >= 0 && exact(ideal - step)) return ideal - step;
    if (exact(ideal + step)) return ideal + step;
  }
  return Math.max(0, ideal);
}

function layout() {
  const ratio = window.devicePixelRatio || 1;
  const width = stageDevice ? stageDevice[0] : Math.round(stage.clientWidth * ratio);
  const height = stageDevice ? stageDevice[1] : Math.round(stage.clientHeight * ratio);
  const scale = Math.max(1, Math.floor(Math.min(width / Screen.Width, height / Screen.Height)));
  const w = Screen.Width * scale, h = Screen.Height * scale;
  // Centred, its corner on a whole device pixel that is also a whole number of the layout's units
  // (1/64 of a CSS pixel): a box that starts between two is drawn a pixel's row of the picture
  // short or long.
  canvas.style.left = exactOffset(Math.floor((width - w) / 2), ratio) / ratio + 'px';
  canvas.style.top = exactOffset(Math.floor((height - h) / 2), ratio) / ratio + 'px';
  // Scaled by a transform: a CSS size of w / ratio is held in the layout's units, which cannot
  // hold 1280 / 3 (DPR 3), and a box of 1279.97 device pixels repeats a row of the picture.
  canvas.style.width = Screen.Width + 'px';
  canvas.style.height = Screen.Height + 'px';
  canvas.style.transform = 'scale(' + scale / ratio + ')';
}

let ratioQuery = null;
function watchRatio() {
  if (!window.matchMedia) return;
  if (ratioQuery) ratioQuery.removeEventListener('change', onRatio);
  ratioQuery = window.matchMedia('(resolution: ' + (window.devicePixelRatio || 1) + 'dppx)');
  ratioQuery.addEventListener('change', onRatio);
}
function onRatio() { layout(); watchRatio(); }

export function toggleFullScreen() {
  if (document.fullscreenElement) document.exitFullscreen().catch(() => {});
  else if (document.documentElement.requestFullscreen) document.documentElement.requestFullscreen().catch(() => {});
}

// A button beside the notices where the page can go full screen; on a phone whose browser cannot,
// a line that says how to have the game on the whole screen.
function offerFullScreen() {
  const bar = document.getElementById('bar');
  const standalone = window.matchMedia && (matchMedia('(display-mode: fullscreen)').matches ||
                                           matchMedia('(display-mode: standalone)').matches);
  if (document.fullscreenEnabled && document.documentElement.requestFullscreen) {
    const button = document.createElement('button');
    button.id = 'full-screen';
    button.type = 'button';
    const label = () => { button.textContent = document.fullscreenElement ? 'Leave full screen' : 'Full screen'; };
    label();
    button.addEventListener('click', toggleFullScreen);
    document.addEventListener('fullscreenchange', label);
    bar.appendChild(button);
  } else if (!standalone && window.matchMedia && matchMedia('(pointer: coarse)').matches) {
    notice('For the whole screen, add BONKO to the home screen (the browser\'s menu: Add to Home Screen).');
  }
}

// --- the screen kept awake while a day runs -------------------------------------------------
let wanted = false, lock = null, asking = false;
function updateWakeLock() {
  const want = wanted && !document.hidden;
  if (want && !lock && !asking && navigator.wakeLock && navigator.wakeLock.request) {
    asking = true;
    navigator.wakeLock.request('screen').then((l) => {
      asking = false;
      lock = l;
      l.addEventListener('release', () => { if (lock === l) lock = null; });
      updateWakeLock();  // the day may have ended meanwhile
    }).catch(() => { asking = false; });
  } else if (!want && lock) {
    const l = lock;
    lock = null;
    l.release().catch(() => {});
  }
}
// The program says whether a day runs (library.js); the browser drops the lock of a hidden page by
// itself, and it is taken again when the page is shown.
page.keepAwake = function (on) {
  wanted = !!on;
  updateWakeLock();
};
page.awake = () => lock !== null;
export function screenHidden() { updateWakeLock(); }

export function attachDisplay() {
  page.context = canvas.getContext('2d', { alpha: false });
  if (typeof ResizeObserver === 'function') {
    const observer = new ResizeObserver((entries) => {
      const e = entries[entries.length - 1];
      const box = e.devicePixelContentBoxSize && e.devicePixelContentBoxSize[0];
      // Taken only when it agrees with the ratio's estimate to a pixel (an emulated ratio, as in
      // the developer tools, is not always in it).
      const ratio = window.devicePixelRatio || 1;
      stageDevice = box && Math.abs(box.inlineSize - e.contentRect.width * ratio) <= 1 &&
                    Math.abs(box.blockSize - e.contentRect.height * ratio) <= 1
        ? [box.inlineSize, box.blockSize] : null;
      layout();
    });
    try {
      observer.observe(stage, { box: 'device-pixel-content-box' });
    } catch (e) {
      observer.observe(stage);  // a browser that cannot measure in device pixels: the ratio's estimate
    }
  }
  window.addEventListener('resize', layout);
  layout();
  watchRatio();
  offerFullScreen();
}
