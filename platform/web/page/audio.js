// The game's sound through Web Audio: a script processor node pulls the program's mix for each
// buffer, the context sleeps while nothing plays, and a hidden page lets its output go.
import { page, program } from './state.js';

// Browsers keep a context suspended until a gesture; it is resumed on the first tap or key (for a
// touch at the lift, where Chromium counts the gesture). Making a context can hold the page for
// a good part of a tenth of a second, so it is made once the game has something to play (its
// menu's music, after the loading) or at the first gesture, whichever comes first, not before
// the game starts. Until then the program mixes for the rate a context most likely has; the
// first pull tells it the real one.
const AudioContextType = window.AudioContext || window.webkitAudioContext;
const kLikelyAudioRate = 48000;
let audioFailed = false, audioAsked = false;

page.audioRate = function () {
  if (page.otherTab || !AudioContextType || audioFailed) return 0;
  return page.audio ? page.audio.sampleRate : kLikelyAudioRate;
};

function ensureAudio() {
  if (page.audio || audioFailed || page.otherTab || !program.running) return;
  page.audio = makeAudio();
  if (!page.audio) {
    // No sound here after all: the mix is pulled anyway, at the rate the program was told and
    // into nothing, so that the game's sounds end in their time as they would have played; not
    // while the page is hidden, where a context would have been suspended too.
    audioFailed = true;
    console.warn('BONKO: no Web Audio context: the game plays without sound');
    const frames = 2048;
    setInterval(() => {
      if (program.running && !document.hidden) program.module._bonko_web_audio_mix(frames, kLikelyAudioRate);
    }, 1000 * frames / kLikelyAudioRate);
  }
}

function makeAudio() {
  let context;
  try {
    context = new AudioContextType({ latencyHint: 'interactive' });
  } catch (e) {
    return null;
  }
  const node = context.createScriptProcessor(2048, 0, 2);
  node.onaudioprocess = (e) => {
    const out = e.outputBuffer, frames = out.length;
    // A buffer that comes later than the one before it ended was not filled in time: a glitch.
    if (page.audioNext !== undefined && e.playbackTime > page.audioNext + 0.5 * frames / context.sampleRate)
      page.audioGlitches++;
    page.audioNext = e.playbackTime + frames / context.sampleRate;
    const left = out.getChannelData(0), right = out.getChannelData(1);
    const module = program.module;
    const ptr = program.running ? module._bonko_web_audio_mix(frames, context.sampleRate) : 0;
    if (!ptr) { left.fill(0); right.fill(0); return; }
    const at = ptr >> 2, heap = module.HEAPF32;
    left.set(heap.subarray(at, at + frames));
    right.set(heap.subarray(at + frames, at + 2 * frames));
    let peak = page.audioPeak;
    for (let i = 0; i < frames; i += 16) peak = Math.max(peak, Math.abs(left[i]), Math.abs(right[i]));
    page.audioPeak = peak;
  };
  node.connect(context.destination);
  page.audioNode = node;  // kept: a node nobody holds may be collected
  if (context.state === 'running') {  // a browser that allows sound without a gesture
    unlocked = true;
    setTimeout(() => { if (!playing) scheduleSleep(); }, 0);
  }
  return context;
}

// The output sleeps (the context suspended) while nothing plays, for a second after the last
// sound: a running context costs the browser a share of a core even when silent. It wakes when
// the program has something to play again, once a gesture has allowed sound at all.
let unlocked = false, playing = false, sleepTimer = 0, wasRunning = false;

export function unlockAudio() {
  ensureAudio();
  if (!page.audio || page.audio.state === 'running') return;
  page.audio.resume().then(() => {
    unlocked = true;
    if (!playing) scheduleSleep();
  }).catch(() => {});
}

function scheduleSleep() {
  clearTimeout(sleepTimer);
  sleepTimer = setTimeout(() => {
    if (!playing && page.audio && page.audio.state === 'running') page.audio.suspend().catch(() => {});
  }, 1000);
}

page.audioPlaying = function (now) {
  playing = now;
  // Made after the frame that asked, not inside it.
  if (now && !page.audio && !audioAsked) {
    audioAsked = true;
    setTimeout(() => { ensureAudio(); if (page.audio) page.audioPlaying(playing); }, 0);
  }
  if (!page.audio || !unlocked) return;
  if (!now) {
    scheduleSleep();
  } else if (!document.hidden) {
    clearTimeout(sleepTimer);
    if (page.audio.state !== 'running') page.audio.resume().catch(() => {});
  }
};

// A hidden tab also lets its sound output go: a page with running audio counts as audible, and
// the browser would neither throttle its timers nor stop pulling the mix.
export function audioHidden(hidden) {
  if (hidden) {
    if (page.audio && page.audio.state === 'running') {
      wasRunning = true;
      page.audio.suspend().catch(() => {});
    }
  } else {
    if (page.audio && (wasRunning || playing) && unlocked) page.audio.resume().catch(() => {});
    wasRunning = false;
  }
}
