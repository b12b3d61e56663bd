// The browser backend's JavaScript half, linked into the program (--js-library): the waits that
// hand the page back to the browser (Asyncify), the canvas, the dialog, Web Audio's pull, the
// settings file's write-through. The page itself (page/*.js) owns the DOM and the events; the
// program reaches it through Module.bonkoPage, and it wakes the program's waits through
// Module.bonkoWake (input arrived) and Module.bonkoClose (the page is going).
mergeInto(LibraryManager.library, {
  $BonkoWeb: {
    pending: null,   // the wake-up of the program's current wait for time, a frame or input
    box: null,       // the wake-up of an open message box: only the box, or the close, ends it
    persisting: null,  // the wake-up of a save waiting for its transaction
    timer: 0,
    frameReady: false,
    rafRequested: false,
    base: undefined,
    image: null,
    wake: function (value) {
      var w = BonkoWeb.pending;
      if (!w) return;
      BonkoWeb.pending = null;
      if (BonkoWeb.timer) clearTimeout(BonkoWeb.timer);
      BonkoWeb.timer = 0;
      w(value);
    },
    wakeBox: function () {
      var w = BonkoWeb.box;
      if (!w) return;
      BonkoWeb.box = null;
      w(0);
    },
    requestFrame: function () {
      if (BonkoWeb.rafRequested) return;
      BonkoWeb.rafRequested = true;
      requestAnimationFrame(function () {
        BonkoWeb.rafRequested = false;
        BonkoWeb.frameReady = true;
        if (BonkoWeb.pending && BonkoWeb.pending.forFrame) BonkoWeb.wake(1);
      });
    },
  },
  // Input ends a wait for time or a frame, never a message box's or a save's: what happens
  // meanwhile is queued for after them. The close ends any of them (a save has been issued by then).
  $BonkoWeb__postset: 'Module["bonkoWake"] = function () { BonkoWeb.wake(0); };' +
    'Module["bonkoClose"] = function () {' +
    '  var page = Module.bonkoPage; if (page && page.dismissBox) page.dismissBox();' +
    '  var s = BonkoWeb.persisting; BonkoWeb.persisting = null; if (s) s(1);' +
    '  BonkoWeb.wakeBox(); BonkoWeb.wake(0);' +
    '};',

  bonko_web_now__deps: ['$BonkoWeb'],
  bonko_web_now: function () {
    if (BonkoWeb.base === undefined) BonkoWeb.base = Date.now() - performance.now();
    return BonkoWeb.base + performance.now();
  },

  bonko_web_take_frame__deps: ['$BonkoWeb'],
  bonko_web_take_frame: function () {
    var ready = BonkoWeb.frameReady;
    BonkoWeb.frameReady = false;
    return ready ? 1 : 0;
  },

  bonko_web_wait__deps: ['$BonkoWeb'],
  bonko_web_wait: function (frame, timeout) {
    return Asyncify.handleSleep(function (wakeUp) {
      wakeUp.forFrame = !!frame;
      BonkoWeb.pending = wakeUp;
      if (frame) BonkoWeb.requestFrame();
      if (timeout >= 0) BonkoWeb.timer = setTimeout(function () { BonkoWeb.timer = 0; BonkoWeb.wake(0); }, timeout);
    });
  },

  bonko_web_present__deps: ['$BonkoWeb'],
  bonko_web_present: function (ptr, width, height, top, rows) {
    var page = Module.bonkoPage;
    if (!page || !page.context) return;
    // An ImageData over the program's memory: no copy; made again when the memory grows.
    if (!BonkoWeb.image || BonkoWeb.image.data.buffer !== HEAPU8.buffer || BonkoWeb.imagePtr !== ptr) {
      BonkoWeb.image = new ImageData(new Uint8ClampedArray(HEAPU8.buffer, ptr, width * height * 4), width, height);
      BonkoWeb.imagePtr = ptr;
    }
    page.context.putImageData(BonkoWeb.image, 0, 0, 0, top, width, rows);
    page.presented++;
  },

  bonko_web_message_box__deps: ['$BonkoWeb'],
  bonko_web_message_box: function (text, caption) {
    var body = UTF8ToString(text), title = UTF8ToString(caption);
    var page = Module.bonkoPage;
    if (!page || !page.messageBox) return;
    return Asyncify.handleSleep(function (wakeUp) {
      BonkoWeb.box = wakeUp;
      page.messageBox(body, title, function () { BonkoWeb.wakeBox(); });
    });
  },

  bonko_web_other_instance: function () {
    return Module.bonkoPage && Module.bonkoPage.otherTab ? 1 : 0;
  },

  bonko_web_page_hidden: function () {
    return document.hidden ? 1 : 0;
  },

  bonko_web_audio_rate: function () {
    var page = Module.bonkoPage;
    return page && page.audioRate ? page.audioRate() : 0;
  },

  bonko_web_audio_playing: function (playing) {
    if (Module.bonkoPage && Module.bonkoPage.audioPlaying) Module.bonkoPage.audioPlaying(!!playing);
  },

  // 1 once the file's bytes are in the page's store (the transaction completed), 0 when they are
  // not. While the page closes there is no waiting: the save is issued and the close goes on.
  bonko_web_persist__deps: ['$BonkoWeb'],
  bonko_web_persist: function (path) {
    var page = Module.bonkoPage;
    var name = UTF8ToString(path);
    if (!page || !page.persist) return 0;
    var bytes;
    try {
      bytes = FS.readFile(name);
    } catch (e) {
      return 0;
    }
    if (page.closing) {
      page.persist(name, bytes);
      return 1;
    }
    return Asyncify.handleSleep(function (wakeUp) {
      BonkoWeb.persisting = wakeUp;
      page.persist(name, bytes).then(function (kept) {
        if (BonkoWeb.persisting !== wakeUp) return;  // the close went on without it
        BonkoWeb.persisting = null;
        wakeUp(kept ? 1 : 0);
      });
    });
  },

  bonko_web_keep_awake: function (on) {
    if (Module.bonkoPage && Module.bonkoPage.keepAwake) Module.bonkoPage.keepAwake(!!on);
  },

  bonko_web_title: function (title) {
    if (Module.bonkoPage && Module.bonkoPage.title) Module.bonkoPage.title(UTF8ToString(title));
  },

  bonko_web_ended: function (code) {
    if (Module.bonkoPage && Module.bonkoPage.ended) Module.bonkoPage.ended(code);
  },
});
