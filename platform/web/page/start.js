// The page's start: claims the one game of this browser, reads the saved game and fetches the
// game's files and the program (each with a bound), puts them into the program's files, starts
// it, and says in words what went wrong when something did. Nothing of the program is a global
// of the page; the tests' hook object exists only when the test site asks for it.
import { page, program } from './state.js';
import { notice, fail, whenFailed, hideLoading } from './notices.js';
import { claimGame, releaseClaim } from './one_tab.js';
import { openStorage, persist, markUnreadable, kDataHome } from './storage.js';
import { Progress, fetchList, fetchGame, fetchProgram, siteSize, kStallMs } from './files.js';
import { attachDisplay } from './display.js';
import { attachInput } from './input.js';
import { attachCaptions, captionsChosen } from './captions.js';
import { attachDrop, chosenReplay, kReplayPath } from './replay.js';
import { attachGamepads } from './gamepad.js';
import './audio.js';

document.documentElement.dataset.bonko = 'started';  // index.html's guard: the modules arrived
const late = document.getElementById('scripts-late');  // they came after the guard had spoken
if (late) late.remove();

const kInstallDir = '/game/';
const kRecordPath = '/tmp/play.sim';
const params = new URLSearchParams(location.search);
const box = document.getElementById('box');
const canvas = document.getElementById('screen');

page.persist = persist;
// The test site's hook object, from the start (its module once the program is being made).
if (globalThis.bonkoTesting === true) window.bonkoTest = { get module() { return program.module; }, page };

// --- the program's notices and its end ----------------------------------------------------------
page.messageBox = function (text, caption, done) {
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
// The page's close ends a box that shows (library.js then lets the program go on at once).
page.dismissBox = function () {
  if (box.open) box.close();
};
page.ended = function (code) {
  program.running = false;
  page.exitCode = code;
  page.keepAwake(false);
  releaseClaim();  // another tab may start the game now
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
page.recordedPlay = function () {
  try {
    return new TextDecoder().decode(program.module.FS.readFile(kRecordPath));
  } catch (e) {
    return '';
  }
};
// The game's state as the simulator names it, where the program has the test hooks; else {}.
page.state = function () {
  const m = program.module;
  if (!page.started || !m || !m._bonko_web_state) return {};
  return JSON.parse(m.UTF8ToString(m._bonko_web_state()));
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

// `promise`, or a rejection saying what did not arrive once `ms` have passed.
function within(promise, ms, what) {
  let timer = 0;
  return Promise.race([
    promise.finally(() => clearTimeout(timer)),
    new Promise((_, reject) => { timer = setTimeout(() => reject(new Error(what)), ms); }),
  ]);
}

// The files of the game directory and the saved game, put where the program looks for them.
function install(FS, files, stored) {
  // The game's directories writable by their owner alone (0755), as the program's install search
  // asks of a game directory; the file system's own default lets everyone write.
  const kOwn = 0o755;
  FS.mkdirTree(kInstallDir, kOwn);
  FS.mkdirTree(kDataHome);
  // The mark the install search looks for: the desktop has its executable there.
  FS.writeFile(kInstallDir + 'bonko', new Uint8Array(0));
  for (const f of files) {
    const path = kInstallDir + f.name;
    FS.mkdirTree(path.slice(0, path.lastIndexOf('/')), kOwn);
    FS.writeFile(path, f.bytes);
  }
  // Each stored file on its own: one that cannot be put back (a name that climbs, or one below a
  // file) is left in the store as it is and the others are read.
  for (const s of stored) {
    const parts = s.path.split('/');
    const sound = s.path.startsWith(kDataHome + '/') &&
                  parts.slice(2).every((p) => p !== '' && p !== '.' && p !== '..');
    try {
      if (!sound) throw new Error('not a file of the data home');
      FS.mkdirTree(s.path.slice(0, s.path.lastIndexOf('/')));
      FS.writeFile(s.path, s.bytes);
    } catch (e) {
      console.warn('BONKO: the stored ' + JSON.stringify(s.path) + ' is left out: ' + (e.message || e.code || e));
      markUnreadable(s.path);
    }
  }
}

async function start() {
  attachDisplay();
  attachInput();
  attachGamepads();
  attachCaptions();
  attachDrop();
  // A replay plays a recording on its own fresh settings: the saved game is neither read nor
  // written, and another tab's game is left alone.
  const replay = await chosenReplay(params);
  page.replaying = replay !== null;
  const recording = params.has('record') && !page.replaying;
  const args = [];
  if (recording) args.push('--record', kRecordPath);
  if (page.replaying) args.push('--play', kReplayPath);
  if (captionsChosen()) args.push('--captions');
  if (params.has('fps')) args.push('--show-fps');

  const progress = new Progress(document.getElementById('progress'));
  // The claim comes before anything is fetched; a failed start gives it back.
  const first = page.replaying || await claimGame();
  whenFailed(releaseClaim);
  page.otherTab = !first;

  const list = first ? fetchList() : Promise.resolve({ game: [], site: [] });
  const prepared = (async () => {
    const [stored, listed] = await Promise.all([first && !page.replaying ? openStorage() : [], list]);
    if (listed.damaged) {
      notice('files.json, the list of the game\'s files, is damaged (' + listed.damaged +
             '): the game goes on without its files.', { error: true });
      return { stored, files: { got: [], missing: [], damaged: ['files.json'] } };
    }
    return { stored, files: await fetchGame(listed, progress) };
  })();

  let createBonko;
  try {
    const listed = await list;
    progress.expect(siteSize(listed, 'bonko.js'));
    progress.expect(siteSize(listed, 'bonko.wasm'));
    createBonko = (await within(import('./bonko.js'), kStallMs,
                                'it did not arrive in ' + kStallMs / 1000 + ' s')).default;
    progress.add(siteSize(listed, 'bonko.js'));
  } catch (e) {
    fail('The game\'s program (bonko.js) could not be fetched (' + (e.message || e) + ').');
    return;
  }

  const module = {
    arguments: args,
    canvas,
    bonkoPage: page,
    print: (text) => console.log(text),
    printErr: (text) => console.warn(text),
    // bonko.wasm counted into the progress bar, compiled as it arrives.
    instantiateWasm(imports, receive) {
      const broken = {};
      (async () => {
        const listed = await list;
        const response = await fetchProgram('bonko.wasm', progress, siteSize(listed, 'bonko.wasm'), broken);
        const result = WebAssembly.instantiateStreaming
          ? await WebAssembly.instantiateStreaming(response, imports)
          : await WebAssembly.instantiate(await response.arrayBuffer(), imports);
        receive(result.instance, result.module);
      })().catch((e) => fail('The game\'s program could not be started: ' + (broken.why || e.message || e)));
      return {};
    },
    preRun: [function (m) {
      m.addRunDependency('bonko-files');
      prepared.then(({ stored, files }) => {
        m.ENV.XDG_DATA_HOME = kDataHome;
        m.ENV.HOME = '/home/web_user';
        install(m.FS, files.got, stored);
        if (page.replaying) {
          m.FS.mkdirTree('/tmp');
          m.FS.writeFile(kReplayPath, replay);
        }
        page.missing = files.missing;
        page.damaged = files.damaged;
        hideLoading();
        if (recording) offerRecording();
        m.removeRunDependency('bonko-files');
      }).catch((e) => fail('BONKO could not be started: ' + (e.message || e)));
    }],
    onRuntimeInitialized: () => {
      program.running = true;
      page.started = true;
      page.startedAt = performance.now();
    },
    onAbort: (what) => {
      program.running = false;
      fail((page.started ? 'BONKO stopped: ' : 'The game\'s program could not be started: ') + what);
    },
  };
  program.module = module;
  try {
    Promise.resolve(createBonko(module)).catch((e) => fail('The game\'s program could not be started: ' + (e.message || e)));
  } catch (e) {
    fail('The game\'s program could not be started: ' + (e.message || e));
  }
}

window.addEventListener('error', (e) => {
  if (!program.running && page.exitCode === null) fail('BONKO could not be started: ' + (e.message || 'an error'));
});

if (typeof WebAssembly !== 'object' || typeof fetch !== 'function') {
  fail('This browser cannot run BONKO: it has no WebAssembly.');
} else {
  // The service worker is registered by update.js, once the game's files are in.
  start().catch((e) => fail('BONKO could not be started: ' + (e.message || e)));
}
