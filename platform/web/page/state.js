// What the page's modules share: the object the program's JavaScript half (library.js) reaches as
// Module.bonkoPage, and the running program.
export const page = {
  context: null,     // the canvas's 2D context, which the program's frames go into
  presented: 0,      // frames put into the canvas
  otherTab: false,   // the game runs in another tab: this one starts nothing
  closing: false,    // the page is going: the program runs its close to the end at once
  audio: null,
  audioPeak: 0,
  audioGlitches: 0,
  missing: [],       // the game's files that could not be fetched
  damaged: [],       // the game's files that arrived but are not what the list says
  exitCode: null,
  started: false,    // the program's runtime is up (its functions may be called)
  replaying: false,  // the program plays a recording (?play, a dropped one)
  startedAt: 0,
};

// The emscripten module instance once it exists, and whether the program runs (its functions may
// be called and its waits woken).
export const program = { module: null, running: false };
