// The page around the game's program: fetches the game directory's files (with a progress bar)
// and the stored settings before the start, turns the page's events into the window seam's
// messages, sizes the canvas, feeds Web Audio, keeps one game per browser, and says in words
// what went wrong when something did.
'use strict';
(function () {
  const kInstallDir = '/game/';
  const kDataHome = '/data';          // XDG_DATA_HOME: the settings file lives below it
  const kRecordPath = '/tmp/play.sim';
  const kWidth = 240, kHeight = 320;
  // Message numbers of the window seam (platform/window.h).
  const Msg = {
    SetFocus: 7, KillFocus: 8, KeyDown: 256, KeyUp: 257, StylusDown: 513, StylusUp: 514,
    AltDown: 516, AltUp: 517, Hibernate: 1023,
  };
  const kCtrlDown = 1 << 28;

  const canvas = document.getElementById('screen');
  const stage = document.getElementById('stage');
  const loading = document.getElementById('loading');
  const progressBar = document.getElementById('progress');
  const notices = document.getElementById('notices');
  const params = new URLSearchParams(location.search);

  function notice(text) {
    const p = document.createElement('p');
    p.textContent = text;
    notices.appendChild(p);
    return p;
  }

  let failed = false;
  function fail(text) {
    if (failed) return;
    failed = true;
    console.error('BONKO: ' + text);
    loading.hidden = true;
    notice(text);
  }

  if (typeof WebAssembly !== 'object' || typeof fetch !== 'function') {
    fail('This browser cannot run BONKO: it has no WebAssembly.');
    return;
  }

  // What the program's JavaScript half (library.js) and the tests reach.
  const page = {
    context: canvas.getContext('2d', { alpha: false }),
    presented: 0,
    otherTab: false,
    audio: null,
    audioPeak: 0,
    audioGlitches: 0,
    missing: [],
    ended: null,
    persist: null,
    messageBox: null,
    exitCode: null,
    started: false,  // the program's runtime is up (its functions may be called)
  };
  window.bonkoPage = page;
  // The test site (its testing.js) asks for the test object: the program's module and this page.
  if (globalThis.bonkoTesting) window.bonkoTest = { get module() { return window.Module; }, page };
  let running = false;

  // --- the settings file, kept in IndexedDB ---------------------------------------------------
  // One store of files by path. A save is one put, issued at once: IDBFS's syncfs reads the store
  // before it writes, and a save made while the page closes would not get that far.
  let db = null;
  function openStore() {
    return new Promise((resolve) => {
      let request;
      try {
        request = indexedDB.open('bonko', 1);
      } catch (e) {
        resolve(null);
        return;
      }
      request.onupgradeneeded = () => request.result.createObjectStore('files');
      request.onsuccess = () => resolve(request.result);
      request.onerror = () => resolve(null);
      request.onblocked = () => resolve(null);
    });
  }
  function readStore(store) {
    return new Promise((resolve) => {
      if (!store) { resolve([]); return; }
      const files = [];
      try {
        const cursor = store.transaction('files', 'readonly').objectStore('files').openCursor();
        cursor.onsuccess = () => {
          const c = cursor.result;
          if (!c) { resolve(files); return; }
          if (typeof c.key === 'string' && c.value instanceof Uint8Array) files.push({ path: c.key, bytes: c.value });
          c.continue();
        };
        cursor.onerror = () => resolve(files);
      } catch (e) {
        resolve(files);
      }
    });
  }
  page.persist = function (path, bytes) {
    if (!db || !path.startsWith(kDataHome + '/')) return false;
    try {
      const transaction = db.transaction('files', 'readwrite');
      transaction.objectStore('files').put(new Uint8Array(bytes), path);
      // Sent at once: a page being closed may not finish the task it runs in.
      if (transaction.commit) transaction.commit();
      return true;
    } catch (e) {
      console.error('BONKO: the settings could not be stored: ' + e);
      return false;
    }
  };

  // --- one game per browser -------------------------------------------------------------------
  function claimInstance() {
    if (navigator.locks && navigator.locks.request) {
      return new Promise((resolve) => {
        navigator.locks.request('bonko-game', { ifAvailable: true }, (lock) => {
          if (!lock) { resolve(false); return undefined; }
          resolve(true);
          return new Promise((release) => { page.releaseInstance = release; });  // until the game ends
        }).catch(() => resolve(true));
      });
    }
    // Without Web Locks: a running game answers on the channel at once.
    if (typeof BroadcastChannel === 'function') {
      return new Promise((resolve) => {
        const channel = new BroadcastChannel('bonko-game');
        let other = false;
        channel.onmessage = (e) => {
          if (e.data === 'here?' && running) channel.postMessage('here');
          if (e.data === 'here') other = true;
        };
        channel.postMessage('here?');
        setTimeout(() => resolve(!other), 300);
      });
    }
    return Promise.resolve(true);
  }

  // --- the game directory's files -------------------------------------------------------------
  function safeName(name) {
    return typeof name === 'string' && /^[A-Za-z0-9_][A-Za-z0-9_.-]*(\/[A-Za-z0-9_][A-Za-z0-9_.-]*)*$/.test(name);
  }
  async function fetchFiles(progress) {
    let list;
    try {
      const response = await fetch('files.json', { cache: 'no-cache' });
      if (!response.ok) throw new Error('HTTP ' + response.status);
      list = await response.json();
    } catch (e) {
      throw new Error('The list of the game\'s files could not be fetched (' + e.message + ').');
    }
    // {build, site: [...], game: [{name, size, sha256}, ...]}: the game's files are fetched here.
    list = (list && Array.isArray(list.game) ? list.game : []).filter((f) => f && safeName(f.name));
    const total = list.reduce((sum, f) => sum + (Number(f.size) > 0 ? Number(f.size) : 0), 0) || 1;
    let done = 0;
    const got = [], missing = [];
    await Promise.all(list.map(async (f) => {
      let response = null;
      try {
        response = await fetch('game/' + f.name);
      } catch (e) {
        response = null;
      }
      if (!response || !response.ok) {
        missing.push(f.name);
        done += Number(f.size) || 0;
        progress(done / total);
        return;
      }
      const chunks = [];
      let length = 0;
      if (response.body && response.body.getReader) {
        const reader = response.body.getReader();
        for (;;) {
          const { done: end, value } = await reader.read();
          if (end) break;
          chunks.push(value);
          length += value.length;
          done += value.length;
          progress(done / total);
        }
      } else {
        const all = new Uint8Array(await response.arrayBuffer());
        chunks.push(all);
        length = all.length;
        done += length;
        progress(done / total);
      }
      const bytes = new Uint8Array(length);
      let at = 0;
      for (const c of chunks) { bytes.set(c, at); at += c.length; }
      got.push({ name: f.name, bytes });
    }));
    return { got, missing };
  }

  // --- sound ----------------------------------------------------------------------------------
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
    if (page.audio || audioFailed || page.otherTab || !running) return;
    page.audio = makeAudio();
    if (!page.audio) {
      // No sound here after all: the mix is pulled anyway, at the rate the program was told and
      // into nothing, so that the game's sounds end in their time as they would have played; not
      // while the page is hidden, where a context would have been suspended too.
      audioFailed = true;
      console.warn('BONKO: no Web Audio context: the game plays without sound');
      const frames = 2048;
      setInterval(() => {
        if (running && !document.hidden) Module._bonko_web_audio_mix(frames, kLikelyAudioRate);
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
      const ptr = running ? Module._bonko_web_audio_mix(frames, context.sampleRate) : 0;
      if (!ptr) { left.fill(0); right.fill(0); return; }
      const at = ptr >> 2, heap = Module.HEAPF32;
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
  let unlocked = false, playing = false, sleepTimer = 0;
  function unlockAudio() {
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

  // --- the canvas's size: the largest whole multiple in device pixels that fits -----------------
  function layout() {
    const ratio = window.devicePixelRatio || 1;
    const scale = Math.max(1, Math.floor(Math.min(stage.clientWidth * ratio / kWidth,
                                                  stage.clientHeight * ratio / kHeight)));
    canvas.style.width = (kWidth * scale / ratio) + 'px';
    canvas.style.height = (kHeight * scale / ratio) + 'px';
  }
  window.addEventListener('resize', layout);
  let ratioQuery = null;
  function watchRatio() {
    if (!window.matchMedia) return;
    if (ratioQuery) ratioQuery.removeEventListener('change', onRatio);
    ratioQuery = window.matchMedia('(resolution: ' + (window.devicePixelRatio || 1) + 'dppx)');
    ratioQuery.addEventListener('change', onRatio);
  }
  function onRatio() { layout(); watchRatio(); }
  layout();
  watchRatio();

  // --- events into messages -------------------------------------------------------------------
  function post(message, first, second) {
    if (!running) return;
    Module._bonko_web_post(message, first >>> 0, second | 0);
    Module.bonkoWake();
  }
  function pack(point) { return ((point.y & 0xFFFF) << 16) | (point.x & 0xFFFF); }
  function toScreen(e, clamp) {
    const r = canvas.getBoundingClientRect();
    let x = Math.floor((e.clientX - r.left) * kWidth / r.width);
    let y = Math.floor((e.clientY - r.top) * kHeight / r.height);
    if (clamp) {
      x = Math.min(kWidth - 1, Math.max(0, x));
      y = Math.min(kHeight - 1, Math.max(0, y));
    } else if (x < 0 || y < 0 || x >= kWidth || y >= kHeight) {
      return null;  // a press on the bars is no tap on the screen
    }
    return { x, y };
  }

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
    post(alt ? Msg.AltDown : Msg.StylusDown, 0, pack(point));
  }, { passive: false });
  function lift(e) {
    unlockAudio();
    if (!pen || e.pointerId !== pen.id) return;
    const alt = pen.alt;
    pen = null;
    // A release follows its press wherever it happens, at the nearest point of the screen.
    post(alt ? Msg.AltUp : Msg.StylusUp, 0, pack(toScreen(e, true)));
  }
  stage.addEventListener('pointerup', lift);
  stage.addEventListener('pointercancel', lift);
  // No scrolling, zooming, double-tap zoom or long-press menu on the game.
  stage.addEventListener('touchstart', (e) => e.preventDefault(), { passive: false });
  stage.addEventListener('touchend', (e) => { e.preventDefault(); unlockAudio(); }, { passive: false });
  stage.addEventListener('contextmenu', (e) => e.preventDefault());
  stage.addEventListener('dblclick', (e) => e.preventDefault());

  // The desktop's keys in the handheld's codes (the README's table); the browser keeps its own
  // function keys (reload, full screen, tools).
  function keyCode(e) {
    if (e.key && e.key.length === 1 && /[a-z0-9]/i.test(e.key)) return e.key.toUpperCase().charCodeAt(0);
    const code = e.code || '';
    if (/^Key[A-Z]$/.test(code)) return code.charCodeAt(3);
    if (/^Digit[0-9]$/.test(code)) return code.charCodeAt(5);
    switch (code || e.key) {
      case 'Enter': case 'NumpadEnter': return 13;
      case 'ArrowLeft': return 0x25;
      case 'ArrowUp': return 0x26;
      case 'ArrowRight': return 0x27;
      case 'ArrowDown': return 0x28;
      case 'Escape': return 0x1B;
      case 'Space': case ' ': return 0x20;
      case 'Backspace': return 0x08;
      case 'Tab': return 0x09;
      default: return 0;
    }
  }
  function onKey(e) {
    if (!running || document.getElementById('box').open) return;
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
    post(down ? Msg.KeyDown : Msg.KeyUp, code, e.ctrlKey ? kCtrlDown : 0);
  }
  window.addEventListener('keydown', onKey);
  window.addEventListener('keyup', onKey);

  function toggleFullScreen() {
    if (document.fullscreenElement) document.exitFullscreen().catch(() => {});
    else if (document.documentElement.requestFullscreen) document.documentElement.requestFullscreen().catch(() => {});
  }

  // The page hidden or the window left is the focus loss (hidden: as a minimised window), its
  // return the focus gain.
  let focused = true;
  function loseFocus(hidden) {
    if (!focused) return;
    focused = false;
    post(hidden ? Msg.Hibernate : Msg.KillFocus, 0, 0);
  }
  function gainFocus() {
    if (focused) return;
    focused = true;
    post(Msg.SetFocus, 0, 0);
  }
  // A hidden tab also lets its sound output go: a page with running audio counts as audible, and
  // the browser would neither throttle its timers nor stop pulling the mix.
  document.addEventListener('visibilitychange', () => {
    if (document.hidden) {
      loseFocus(true);
      if (page.audio && page.audio.state === 'running') {
        page.audioWasRunning = true;
        page.audio.suspend().catch(() => {});
      }
    } else {
      if (page.audio && (page.audioWasRunning || playing) && unlocked) page.audio.resume().catch(() => {});
      page.audioWasRunning = false;
      gainFocus();
    }
  });
  window.addEventListener('blur', () => loseFocus(false));
  window.addEventListener('focus', () => { if (!document.hidden) gainFocus(); });

  // The page going is the orderly close: the program runs it to its end (settings written and
  // stored) before this handler returns.
  window.addEventListener('pagehide', () => {
    if (!running) return;
    Module._bonko_web_close();
    Module.bonkoWake();
  });
  window.addEventListener('pageshow', (e) => { if (e.persisted && !running) location.reload(); });

  // --- the program's notices and its end ------------------------------------------------------
  page.messageBox = function (text, caption, done) {
    const box = document.getElementById('box');
    if (!box.showModal) {
      window.alert(caption + '\n\n' + text);
      done();
      return;
    }
    document.getElementById('box-caption').textContent = caption;
    document.getElementById('box-text').textContent = text;
    box.addEventListener('close', () => done(), { once: true });
    box.showModal();
  };
  page.ended = function (code) {
    running = false;
    page.exitCode = code;
    if (page.releaseInstance) page.releaseInstance();  // another tab may start the game now
    if (page.otherTab) {
      canvas.hidden = true;
      notice('BONKO is already open in another tab of this browser; this tab leaves it alone.');
      return;
    }
    const p = notice(code === 0 ? 'BONKO has ended. ' : 'BONKO has stopped (code ' + code + '). ');
    const again = document.createElement('button');
    again.textContent = 'Play again';
    again.addEventListener('click', () => location.reload());
    p.appendChild(again);
  };
  function offerRecording() {
    const p = notice('This play is being recorded: ');
    const link = document.createElement('a');
    link.href = '#';
    link.id = 'download-play';
    link.textContent = 'download it as a bonko-sim script';
    link.addEventListener('click', (e) => {
      e.preventDefault();
      const url = URL.createObjectURL(new Blob([page.recordedPlay()], { type: 'text/plain' }));
      const a = document.createElement('a');
      a.href = url;
      a.download = 'bonko-play.sim';
      document.body.appendChild(a);
      a.click();
      a.remove();
      setTimeout(() => URL.revokeObjectURL(url), 10000);
    });
    p.appendChild(link);
  }
  page.recordedPlay = function () {
    try {
      return new TextDecoder().decode(Module.FS.readFile(kRecordPath));
    } catch (e) {
      return '';
    }
  };

  // --- the start ------------------------------------------------------------------------------
  const recording = params.has('record');
  const args = [];
  if (recording) args.push('--record', kRecordPath);
  if (params.has('fps')) args.push('--show-fps');

  const ready = (async () => {
    const first = await claimInstance();
    page.otherTab = !first;
    if (!window.indexedDB) console.warn('BONKO: no IndexedDB here: the settings last as long as the page');
    db = first && window.indexedDB ? await openStore() : null;
    const stored = first ? await readStore(db) : [];
    const files = first ? await fetchFiles((f) => { progressBar.value = Math.min(1, f); })
                        : { got: [], missing: [] };
    return { stored, files };
  })();

  window.Module = {
    arguments: args,
    canvas,
    bonkoPage: page,
    print: (text) => console.log(text),
    printErr: (text) => console.warn(text),
    preRun: [function () {
      Module.addRunDependency('bonko-files');
      ready.then(({ stored, files }) => {
        const FS = Module.FS;
        Module.ENV.XDG_DATA_HOME = kDataHome;
        Module.ENV.HOME = '/home/web_user';
        FS.mkdirTree(kInstallDir);
        FS.mkdirTree(kDataHome);
        // The mark the install search looks for: the desktop has its executable there.
        FS.writeFile(kInstallDir + 'bonko', new Uint8Array(0));
        for (const f of files.got) {
          const path = kInstallDir + f.name;
          FS.mkdirTree(path.slice(0, path.lastIndexOf('/')));
          FS.writeFile(path, f.bytes);
        }
        for (const s of stored) {
          if (!s.path.startsWith(kDataHome + '/') || s.path.includes('/../')) continue;
          FS.mkdirTree(s.path.slice(0, s.path.lastIndexOf('/')));
          FS.writeFile(s.path, s.bytes);
        }
        page.missing = files.missing;
        for (const name of files.missing) {
          console.error('BONKO: ' + name + ' is missing on the server');
          notice(name + ' could not be fetched: the game goes on without it.');
        }
        loading.hidden = true;
        if (recording) offerRecording();
        Module.removeRunDependency('bonko-files');
      }).catch((e) => fail(e.message || String(e)));
    }],
    onRuntimeInitialized: () => { running = true; page.started = true; page.startedAt = performance.now(); },
    onAbort: (what) => {
      running = false;
      fail((page.started ? 'BONKO stopped: ' : 'The game\'s program could not be started: ') + what);
    },
  };
  window.addEventListener('error', (e) => {
    if (!running && !page.exitCode) fail('BONKO could not be started: ' + (e.message || 'an error'));
  });

  const script = document.createElement('script');
  script.src = 'bonko.js';
  script.onerror = () => fail('The game\'s program (bonko.js) could not be fetched.');
  document.body.appendChild(script);

})();
