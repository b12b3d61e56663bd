#!/usr/bin/python3
"""The game in a real browser: Debian's Chromium, headless, against the built site on 127.0.0.1.

    web_test.py --site build-web/site-test --sim build/tools/bonko-sim --game-dir build/game CASE

CASE is one of the functions below named test_CASE; each runs with a fresh browser profile and
server. Screenshots of what the browser showed go to --shots (default: a temporary directory).
"""
import argparse
import base64
import json
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import time
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from browser import ask_for_hooks, chromium, served, state, wait_for  # noqa: E402

WIDTH, HEIGHT = 240, 320
ARGS = None


# --- pictures -----------------------------------------------------------------------------------
def read_png(path):
    """An 8-bit RGB or RGBA PNG (as bonko-sim writes them) as a list of rows of (r, g, b)."""
    with open(path, "rb") as f:
        data = f.read()
    assert data[:8] == b"\x89PNG\r\n\x1a\n", path
    at, chunks, header = 8, [], None
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            chunks.append(body)
        at += 12 + length
    width, height, depth, colour, _, _, interlace = header
    assert depth == 8 and colour in (2, 6) and interlace == 0, f"{path}: unsupported PNG"
    bpp = 3 if colour == 2 else 4
    raw = zlib.decompress(b"".join(chunks))
    stride = width * bpp
    rows, previous = [], bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - bpp] if i >= bpp else 0
            b = previous[i]
            c = previous[i - bpp] if i >= bpp else 0
            if kind == 1:
                line[i] = (line[i] + a) & 0xFF
            elif kind == 2:
                line[i] = (line[i] + b) & 0xFF
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 0xFF
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 0xFF
        rows.append([tuple(line[x * bpp:x * bpp + 3]) for x in range(width)])
        previous = line
    return rows


def to565(r, g, b):
    return (r >> 3) << 11 | (g >> 2) << 5 | b >> 3


def golden(name):
    rows = read_png(os.path.join(ARGS.source, "tests", "golden", "frames", name))
    return [to565(*px) for row in rows for px in row]


def canvas_frame(driver):
    """The canvas's pixels as 565 values (the frame buffer the game drew)."""
    data = base64.b64decode(driver.execute_script("""
        const c = document.getElementById('screen');
        const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
        let s = '';
        for (let i = 0; i < d.length; i += 8192) s += String.fromCharCode.apply(null, d.subarray(i, i + 8192));
        return btoa(s);"""))
    return [to565(data[i], data[i + 1], data[i + 2]) for i in range(0, len(data), 4)]


def differing(a, b):
    return sum(1 for x, y in zip(a, b) if x != y) + abs(len(a) - len(b))


def shot(driver, name):
    path = os.path.join(ARGS.shots, name + ".png")
    driver.save_screenshot(path)
    print(f"screenshot: {path}")


# --- the page -----------------------------------------------------------------------------------
def open_game(driver, url, until="MainMenu"):
    driver.get(url)
    wait_for(driver, f"window.bonkoTest && bonkoTest.page.state().state === '{until}'",
             what=f"the game's {until}")


def client_point(driver, x, y):
    """The page's point (CSS pixels) at the middle of screen pixel (x, y)."""
    return driver.execute_script(f"""
        const r = document.getElementById('screen').getBoundingClientRect();
        return [r.left + ({x} + 0.5) * r.width / {WIDTH}, r.top + ({y} + 0.5) * r.height / {HEIGHT}];""")


def mouse_tap(driver, x, y):
    cx, cy = client_point(driver, x, y)
    for kind in ("mousePressed", "mouseReleased"):
        driver.execute_cdp_cmd("Input.dispatchMouseEvent", {
            "type": kind, "x": cx, "y": cy, "button": "left", "buttons": 1 if kind == "mousePressed" else 0,
            "clickCount": 1})


def touch_tap(driver, x, y):
    cx, cy = client_point(driver, x, y)
    driver.execute_cdp_cmd("Input.dispatchTouchEvent", {"type": "touchStart", "touchPoints": [{"x": cx, "y": cy}]})
    driver.execute_cdp_cmd("Input.dispatchTouchEvent", {"type": "touchEnd", "touchPoints": []})


def key(driver, code, down=True, ctrl=False):
    names = {"Escape": ("Escape", "Escape", 27), "a": ("a", "KeyA", 65), "q": ("q", "KeyQ", 81)}
    k, c, vk = names[code]
    driver.execute_cdp_cmd("Input.dispatchKeyEvent", {
        "type": "keyDown" if down else "keyUp", "key": k, "code": c, "windowsVirtualKeyCode": vk,
        "modifiers": 2 if ctrl else 0})


def wait_state(driver, field, value, limit=30):
    deadline = time.monotonic() + limit
    while True:
        s = state(driver)
        if s.get(field) == value:
            return s
        if time.monotonic() > deadline:
            raise AssertionError(f"waited {limit} s for {field} = {value}; the game has {s}")
        time.sleep(0.05)


def hit_boss(driver, tap, limit=30):
    """Starts the day from the menu and taps rising bosses until one is hit (score 100); the state
    then, with the number of taps made in "taps"."""
    taps = 2
    tap(driver, 40, 230)  # Start
    wait_state(driver, "state", "DayIntro")
    tap(driver, 120, 200)  # the calendar: the day starts
    wait_state(driver, "state", "Round")
    deadline = time.monotonic() + limit
    while state(driver).get("score", 0) < 100:
        assert time.monotonic() < deadline, f"no boss hit in {limit} s: {state(driver)}"
        point = driver.execute_script("return bonkoTest.module._bonko_web_tap_for(0)")  # a boss
        if point >= 0:
            tap(driver, point & 0xFFFF, point >> 16)
            taps += 1
            time.sleep(0.1)
        else:
            time.sleep(0.03)
    return dict(state(driver), taps=taps)


# The build whose set the service worker gives the next start, once one is kept whole (else null).
KEPT_BUILD = ("navigator.serviceWorker.ready.then(() => caches.open('bonko-sets'))"
              ".then(c => c.match(new URL('__bonko/ready', document.baseURI).href)).then(r => r ? r.text() : null)")


def stored_settings(driver):
    """Every file the page keeps in IndexedDB, as text."""
    return driver.execute_async_script("""
        const done = arguments[arguments.length - 1];
        const r = indexedDB.open('bonko', 1);
        r.onupgradeneeded = () => r.result.createObjectStore('files');
        r.onsuccess = () => {
          const out = {};
          const c = r.result.transaction('files').objectStore('files').openCursor();
          c.onsuccess = () => { const k = c.result; if (!k) { r.result.close(); done(out); return; }
                                out[k.key] = new TextDecoder().decode(k.value); k.continue(); };
        };
        r.onerror = () => done(null);""")


# --- the cases ----------------------------------------------------------------------------------
def test_frames(url):
    """The menu and Monday's intro, read back from the canvas, are bonko-sim's golden frames."""
    with chromium() as d:
        open_game(d, url)
        menu = golden("menu.png")
        # The menu's speech bubble comes after a few seconds; before it every frame is the picture.
        frame = canvas_frame(d)
        assert differing(frame, menu) == 0, f"the menu differs from menu.png in {differing(frame, menu)} pixels"
        shot(d, "menu")
        mouse_tap(d, 40, 230)
        wait_state(d, "state", "DayIntro")
        time.sleep(0.3)
        frame = canvas_frame(d)
        monday = golden("monday.png")
        assert differing(frame, monday) == 0, f"Monday differs from monday.png in {differing(frame, monday)} pixels"
        shot(d, "monday")


def test_instructions_pause(url):
    """The instructions' 2000 ms pause holds the game, not the page: the game ends no frame for
    a second of it while the page's animation frames go on, the caption stays shown meanwhile,
    and the pages follow as the desktop shows them."""
    with chromium() as d:
        open_game(d, url)
        d.execute_script("window.rafTicks = 0; (function tick() { rafTicks++; requestAnimationFrame(tick); })();")
        probe = "return [rafTicks, performance.now(), bonkoTest.module._bonko_web_display_stat(0)]"
        mouse_tap(d, 40, 247)  # Instructions
        # The caption's frame is drawn, then the frame that loads the pages waits.
        wait_state(d, "state", "Instructions")
        time.sleep(0.2)
        before = d.execute_script(probe)
        time.sleep(1)
        after = d.execute_script(probe)
        assert after[2] - before[2] <= 1, f"the game ended {after[2] - before[2]:.0f} frames during its pause"
        rate = (after[0] - before[0]) * 1000 / (after[1] - before[1])
        assert rate > 20, f"the page made {rate:.1f} animation frames a second during the pause"
        caption = golden("instructions-loading.png")
        frame = canvas_frame(d)
        assert differing(frame, caption) == 0, f"the pause shows {differing(frame, caption)} pixels other than its caption"
        pages = golden("instructions.png")
        deadline = time.monotonic() + 20
        while differing(canvas_frame(d), pages) != 0:
            assert time.monotonic() < deadline, f"the instructions never showed as instructions.png: {state(d)}"
            time.sleep(0.5)
        shot(d, "instructions")


def test_mouse_taps(url):
    """Mouse clicks start the day and hit a rising boss; the play's record has one press per click."""
    with chromium() as d:
        open_game(d, url + "?record")
        s = hit_boss(d, mouse_tap)
        assert s["score"] == 100 and s["highScore"] == 100, s
        time.sleep(0.3)
        play = d.execute_script("return bonkoTest.page.recordedPlay()")
        downs = sum(1 for line in play.splitlines() if line.startswith("pen down"))
        assert downs == s["taps"], (s["taps"], downs)
        shot(d, "mouse-hit")


def test_touch_taps(url):
    """Touches (as on a phone) start the day and hit a rising boss, each touch one tap, not also a click."""
    with chromium(mobile=True, width=360, height=640) as d:
        open_game(d, url + "?record")
        s = hit_boss(d, touch_tap)
        assert s["score"] == 100, s
        time.sleep(0.3)  # the last lift's paint
        play = d.execute_script("return bonkoTest.page.recordedPlay()")
        downs = sum(1 for line in play.splitlines() if line.startswith("pen down"))
        ups = sum(1 for line in play.splitlines() if line.startswith("pen up"))
        assert downs == ups == s["taps"], (s["taps"], downs, ups)
        shot(d, "touch-hit")


def test_audio(url):
    """After the first tap the context runs and the first day's music is heard from Web Audio."""
    with chromium() as d:
        open_game(d, url)
        mouse_tap(d, 40, 230)
        wait_for(d, "bonkoTest.page.audio.state === 'running'", what="the audio context to run")
        wait_state(d, "state", "DayIntro")
        mouse_tap(d, 120, 200)
        wait_state(d, "state", "Round")
        wait_for(d, "bonkoTest.page.audioPeak > 0.01", limit=15, what="sound from Web Audio")


def test_audio_refused(url):
    """A browser that refuses an audio context: the game plays on without sound, and music that
    stops does not wait for an output that never pulls it (the page plays the mix into nothing)."""
    with chromium() as d:
        d.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument", {"source": (
            "window.AudioContext = function () { throw new Error('refused'); };"
            "window.webkitAudioContext = undefined;")})
        open_game(d, url)
        hit_boss(d, mouse_tap)  # the day's music plays meanwhile
        assert d.execute_script("return bonkoTest.page.audio") is None
        logs = [e["message"] for e in d.get_log("browser")]
        assert any("no Web Audio context" in m for m in logs), logs
        time.sleep(1)
        start = time.monotonic()
        mouse_tap(d, 230, 10)  # back to the menu, which stops the music and waits for it to drain
        wait_state(d, "state", "MainMenu")
        took = time.monotonic() - start
        assert took < 2, f"the way back to the menu took {took:.1f} s: the music waited for its output"


def test_reload_keeps_settings(url):
    """The best score and both switches survive a reload (the game ended with Q, the handheld's
    Start; Escape before it is the browser's and leaves the game alone)."""
    with chromium() as d:
        open_game(d, url)
        mouse_tap(d, 40, 262)  # music off
        wait_state(d, "musicEnabled", False)
        mouse_tap(d, 40, 277)  # sound off
        wait_state(d, "soundEnabled", False)
        hit_boss(d, mouse_tap)
        key(d, "Escape")
        key(d, "Escape", down=False)
        time.sleep(0.3)
        assert state(d).get("state") == "Round", state(d)
        key(d, "q")
        wait_for(d, "bonkoTest.page.exitCode === 0", what="the game's end")
        stored = stored_settings(d)
        assert stored and any("HighScore" in v for v in stored.values()), stored
        shot(d, "ended")
        open_game(d, url)
        s = state(d)
        assert s["highScore"] == 100 and not s["musicEnabled"] and not s["soundEnabled"], s


def test_pagehide_keeps_best(url):
    """Leaving the page in the middle of a round keeps the best score."""
    with chromium() as d:
        open_game(d, url)
        hit_boss(d, mouse_tap)
        d.get("about:blank")  # pagehide
        open_game(d, url)
        assert state(d)["highScore"] == 100, state(d)


def test_second_tab(url):
    """A second tab says the game is open in another one and leaves the settings alone."""
    with chromium() as d:
        open_game(d, url)
        hit_boss(d, mouse_tap)
        first = d.current_window_handle
        d.switch_to.new_window("tab")
        ask_for_hooks(d)
        d.get(url)
        wait_for(d, "document.getElementById('notices').innerText.includes('another tab')", what="the notice")
        assert wait_for(d, "bonkoTest.page.exitCode === 0", what="the second start's end")
        shot(d, "second-tab")
        before = stored_settings(d)
        d.close()
        d.switch_to.window(first)
        assert stored_settings(d) == before
        assert state(d)["highScore"] == 100, "the first tab's game goes on"


def test_recorded_play_replays(url):
    """A play recorded in the browser replays in bonko-sim to the same state, and every check of
    the state the WebAssembly build wrote into it holds in the native simulator (--strict)."""
    with chromium() as d:
        open_game(d, url + "?record")
        hit_boss(d, mouse_tap)
        time.sleep(4.5)  # two checks at least: one every two seconds of play
        assert d.execute_script("return !!document.getElementById('download-play')"), "the play is offered"
        play, now = d.execute_script(
            "return [bonkoTest.page.recordedPlay(), bonkoTest.page.state()]")
    lines = play.splitlines()
    assert lines[1].startswith("version ") and [line.split()[1] for line in lines[2:5]] == \
        ["Art.dat", "Sounds.dat", "Music/Jazz.ogg"], "the recording has no header"
    assert "missing" not in " ".join(lines[2:5]), "the page could not hash a game file"
    assert sum(line.startswith("check ") for line in lines) >= 2, "the recording holds fewer than two checks"
    with tempfile.TemporaryDirectory() as work:
        script = os.path.join(work, "play.sim")
        with open(script, "w") as f:
            f.write(play + "print state level score highScore musicEnabled soundEnabled\n")
        out = subprocess.run([ARGS.sim, "--strict", "--install-dir", ARGS.game_dir, "--data-dir", work, script],
                             capture_output=True, text=True, timeout=300)
        assert out.returncode == 0 and "warning" not in out.stderr, out.stderr
        # Both trees of one checkout name the same game logic and version.
        assert "recorded by" not in out.stderr, out.stderr
        replayed = json.loads(out.stdout.strip().splitlines()[-1])
    for field in ("state", "level", "score", "highScore", "musicEnabled", "soundEnabled"):
        assert replayed[field] == now[field], f"{field}: browser {now[field]}, replay {replayed[field]}"


def test_cross_build(url):
    """The same play on two builds: a longer play in the page (mouse and touch taps, keys, a hidden
    tab) recorded by the WebAssembly build replays in the native bonko-sim with every one of its
    state checks holding (--strict), to the state the page had at its end."""
    keys = [("5", "Numpad5", 101), ("g", "KeyG", 71), (" ", "Space", 32), ("a", "KeyA", 65)]
    with chromium() as d:
        open_game(d, url + "?record")
        hit_boss(d, mouse_tap)
        # At least 20 s of play and the hide and show done: counted by the steps taken, so that a
        # slow machine plays longer rather than leaving the hidden tab out.
        deadline, limit, taps = time.monotonic() + 20, time.monotonic() + 180, 0
        while taps <= 60 or time.monotonic() < deadline:
            assert time.monotonic() < limit, f"only {taps} steps in 180 s"
            point = d.execute_script("return bonkoTest.module._bonko_web_tap_for(%d)" % (taps % 4))
            if point >= 0:
                (mouse_tap if taps % 2 else touch_tap)(d, point & 0xFFFF, point >> 16)
            taps += 1
            if taps % 15 == 0:
                k, code, vk = keys[(taps // 15) % len(keys)]
                for kind in ("keyDown", "keyUp"):
                    d.execute_cdp_cmd("Input.dispatchKeyEvent", {"type": kind, "key": k, "code": code,
                                                                 "windowsVirtualKeyCode": vk})
            if taps == 60:  # the page hidden and shown again: focus lost and regained
                first = d.current_window_handle
                d.switch_to.new_window("tab")
                d.get("about:blank")
                time.sleep(1)
                d.close()
                d.switch_to.window(first)
            time.sleep(0.08)
        play, now = d.execute_script("return [bonkoTest.page.recordedPlay(), bonkoTest.page.state()]")
    lines = play.splitlines()
    checks = sum(line.startswith("check ") for line in lines)
    assert checks >= 5, f"{checks} checks in the recording"
    for kind in ("pen down", "key ", "focus lose", "focus gain"):
        assert any(line.startswith(kind) for line in lines), f"no '{kind}' line in the recording"
    with tempfile.TemporaryDirectory() as work:
        script = os.path.join(work, "play.sim")
        with open(script, "w") as f:
            f.write(play + "print\n")
        out = subprocess.run([ARGS.sim, "--strict", "--install-dir", ARGS.game_dir, "--data-dir", work, script],
                             capture_output=True, text=True, timeout=300)
        assert out.returncode == 0 and not out.stderr, out.stderr
        replayed = json.loads(out.stdout.strip().splitlines()[-1])
    for field in ("state", "level", "score", "highScore", "musicEnabled", "soundEnabled"):
        assert replayed[field] == now[field], f"{field}: browser {now[field]}, replay {replayed[field]}"
    print(f"cross_build: {checks} checks held, {taps} taps")


# A pad the page reads through navigator.getGamepads: one standard-mapping pad whose buttons and
# stick the test sets (window.bonkoPad).
FAKE_PAD = """(() => {
  const pad = {id: 'test pad', index: 0, connected: true, mapping: 'standard', timestamp: 0,
               axes: [0, 0, 0, 0], buttons: Array.from({length: 17}, () => ({pressed: false, touched: false, value: 0}))};
  globalThis.bonkoPad = pad;
  Object.defineProperty(Navigator.prototype, 'getGamepads', {configurable: true, value: () => [pad, null, null, null]});
})();"""

SLOTS = [(28, 56), (96, 56), (160, 56), (24, 106), (96, 106), (168, 106), (20, 170), (96, 170), (172, 170)]


def press_key(driver, key, code, vk):
    for kind in ("keyDown", "keyUp"):
        driver.execute_cdp_cmd("Input.dispatchKeyEvent", {
            "type": kind, "key": key, "code": code, "windowsVirtualKeyCode": vk})
        time.sleep(0.05)


def press_pad(driver, button):
    for down in ("true", "false"):
        driver.execute_script(f"bonkoPad.buttons[{button}].pressed = {down}; bonkoPad.buttons[{button}].value = {down} ? 1 : 0;")
        time.sleep(0.15)  # held for some frames: the page reads the pad once a frame


def boss_slot(driver):
    """The slot (0 to 8) of a boss that would take a tap now, or None."""
    point = driver.execute_script("return bonkoTest.module._bonko_web_tap_for(0)")
    if point < 0:
        return None
    x, y = point & 0xFFFF, point >> 16
    return next(i for i, (sx, sy) in enumerate(SLOTS) if sx < x < sx + 70 and sy < y < sy + 70)


def hit_boss_with(driver, press, limit=30):
    """Presses `press(slot)` at rising bosses until the score goes up."""
    before = state(driver).get("score", 0)
    deadline = time.monotonic() + limit
    while state(driver).get("score", 0) <= before:
        assert time.monotonic() < deadline, f"no boss hit in {limit} s: {state(driver)}"
        slot = boss_slot(driver)
        if slot is None:
            time.sleep(0.03)
            continue
        press(slot)
        time.sleep(0.1)


def test_keys_and_pad_play(url):
    """Keys (through the DevTools protocol) and a pad (through navigator.getGamepads) alone start a day
    and hit bosses with the keypad, the letter block and the stick; the recording replays the same."""
    with chromium() as d:
        d.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument", {"source": FAKE_PAD})
        open_game(d, url + "?record")
        press_key(d, "Enter", "Enter", 13)  # Start has the focus on the menu
        wait_state(d, "state", "DayIntro")
        press_pad(d, 0)  # A: the calendar
        wait_state(d, "state", "Round")

        def keypad(slot):
            digit = (2 - slot // 3) * 3 + slot % 3 + 1
            press_key(d, str(digit), f"Numpad{digit}", 0x60 + digit)

        def block(slot):
            code = "KeyR KeyT KeyY KeyF KeyG KeyH KeyV KeyB KeyN".split()[slot]
            # The letter the layout prints there does not matter: QWERTZ's Z stands where Y is.
            press_key(d, "z" if code == "KeyY" else code[3].lower(), code, ord(code[3]))

        def stick(slot):
            x, y = slot % 3 - 1, slot // 3 - 1
            d.execute_script(f"bonkoPad.axes[0] = {x}; bonkoPad.axes[1] = {y};")
            time.sleep(0.1)
            press_pad(d, 0)
            d.execute_script("bonkoPad.axes[0] = 0; bonkoPad.axes[1] = 0;")
            time.sleep(0.1)

        for press in (keypad, block, stick):
            hit_boss_with(d, press)
        shot(d, "keys-and-pad")
        press_key(d, "p", "KeyP", 80)  # paused, and resumed with the pad's Start
        time.sleep(0.3)
        press_pad(d, 9)
        press_pad(d, 1)  # B: back to the menu
        wait_state(d, "state", "MainMenu")
        time.sleep(1.5)
        play, now = d.execute_script("return [bonkoTest.page.recordedPlay(), bonkoTest.page.state()]")
    assert "pad stick" in play and "pad a down" in play and "# translated: pen down" in play, play[-2000:]
    with tempfile.TemporaryDirectory() as work:
        script = os.path.join(work, "play.sim")
        with open(script, "w") as f:
            f.write(play + "print state level score highScore musicEnabled soundEnabled\n")
        # Every state check holds: the native build makes the same taps from the keys and the pad.
        out = subprocess.run([ARGS.sim, "--strict", "--install-dir", ARGS.game_dir, "--data-dir", work, script],
                             capture_output=True, text=True, timeout=300)
        assert out.returncode == 0 and "warning" not in out.stderr, out.stderr
        replayed = json.loads(out.stdout.strip().splitlines()[-1])
    assert now["score"] >= 300, now
    for field in ("state", "level", "score", "highScore", "musicEnabled", "soundEnabled"):
        assert replayed[field] == now[field], f"{field}: browser {now[field]}, replay {replayed[field]}"


def test_hidden_tab(url):
    """A hidden tab draws nothing; back in front it draws again."""
    with chromium() as d:
        open_game(d, url)
        mouse_tap(d, 40, 230)
        wait_state(d, "state", "DayIntro")
        mouse_tap(d, 120, 200)
        wait_state(d, "state", "Round")
        d.execute_script("""
            window.bonkoVisibility = [];
            // Captured on the way down, before the page's own handler lets the game go on.
            window.addEventListener('visibilitychange', () =>
              bonkoVisibility.push([document.visibilityState, bonkoTest.page.presented, performance.now()]), true);""")
        first = d.current_window_handle
        d.switch_to.new_window("tab")
        d.get("about:blank")
        time.sleep(3)
        d.switch_to.window(first)
        log = wait_for(d, "bonkoVisibility.length >= 2 && bonkoVisibility", what="hidden and shown again")
        hidden, shown = log[0], log[1]
        assert hidden[0] == "hidden" and shown[0] == "visible", log
        assert shown[2] - hidden[2] > 2000, log
        assert shown[1] == hidden[1], f"frames drawn while hidden: {shown[1] - hidden[1]}"
        count = d.execute_script("return bonkoTest.page.presented")
        wait_for(d, f"bonkoTest.page.presented > {count}", what="drawing again")


def test_missing_art(url):
    """An Art.dat the server lacks is named on the page, and the game still reaches its menu."""
    with chromium() as d:
        open_game(d, url)
        notices = d.execute_script("return document.getElementById('notices').innerText")
        assert "Art.dat" in notices, notices
        assert d.execute_script("return bonkoTest.page.missing") == ["Art.dat"]
        logged = [e["message"] for e in d.get_log("browser")]
        assert any("Art.dat is missing" in m for m in logged), logged
        shot(d, "missing-art")


def test_offline_after_first_visit(url):
    """After one visit the service worker has kept the whole set: the page, the program and the
    game's files; the game starts with the network gone, every file there."""
    with chromium() as d:
        open_game(d, url)
        build = wait_for(d, KEPT_BUILD, what="the worker's kept set")
        kept = d.execute_async_script(
            f"const done = arguments[0]; caches.open('bonko-set-{build}').then(c => c.keys()).then(k => done(k.map(r => r.url)))")
        for name in ("index.html", "bonko.js", "bonko.wasm", "files.json", "game/Art.dat", "game/Sounds.dat",
                     "game/Music/Jazz.ogg"):
            assert any(k.endswith("/" + name) for k in kept), (name, kept)
        d.execute_cdp_cmd("Network.enable", {})
        d.execute_cdp_cmd("Network.emulateNetworkConditions",
                          {"offline": True, "latency": 0, "downloadThroughput": -1, "uploadThroughput": -1})
        open_game(d, url)
        assert d.execute_script("return bonkoTest.page.missing") == [], "every file came from the kept copies"


def test_about_box(url):
    """Ctrl+A shows the About box as the page's dialog; the page goes on meanwhile, the game after
    it is dismissed."""
    with chromium(height=900) as d:
        open_game(d, url)
        key(d, "a", ctrl=True)
        key(d, "a", down=False, ctrl=True)
        text = wait_for(d, "document.getElementById('box').open && document.getElementById('box-text').innerText",
                        what="the About box")
        assert "BONKO" in text or len(text) > 10, text
        shot(d, "about")
        presented = d.execute_script("return bonkoTest.page.presented")
        time.sleep(0.5)
        assert d.execute_script("return bonkoTest.page.presented") == presented, "the game waits for the box"
        d.find_element("id", "box-ok").click()
        wait_for(d, "!document.getElementById('box').open", what="the box to close")
        mouse_tap(d, 40, 230)
        wait_state(d, "state", "DayIntro")


def test_landscape_phone(url):
    """On a landscape phone the whole screen fits, at a whole-number scale of device pixels."""
    with chromium(mobile=True, width=740, height=360) as d:
        open_game(d, url)
        fit = d.execute_script("""
            const r = document.getElementById('screen').getBoundingClientRect();
            return [r.width * devicePixelRatio / 240, r.height * devicePixelRatio / 320, r.top, r.bottom, innerHeight];""")
        assert fit[0] == fit[1] and fit[0] == int(fit[0]) and fit[0] >= 1, fit
        assert fit[2] >= 0 and fit[3] <= fit[4], fit
        shot(d, "landscape")


def test_device_pixels(url):
    """At device pixel ratios of 3 and 2.625 the picture on the screen is an exact whole-number copy
    of the canvas: every device pixel of the canvas's box is the canvas pixel it covers."""
    with chromium() as d:
        for ratio, width, height in ((3, 360, 640), (2.625, 412, 732), (1.5, 500, 700)):
            d.execute_cdp_cmd("Emulation.setDeviceMetricsOverride", {
                "width": width, "height": height, "deviceScaleFactor": ratio, "mobile": True})
            open_game(d, url)
            time.sleep(0.3)
            picture = d.execute_cdp_cmd("Page.captureScreenshot", {"format": "png"})["data"]
            result = d.execute_async_script("""
                const done = arguments[arguments.length - 1], ratio = devicePixelRatio;
                const c = document.getElementById('screen'), r = c.getBoundingClientRect();
                const box = [r.left * ratio, r.top * ratio, r.width * ratio, r.height * ratio];
                // Layout keeps 1/64 of a CSS pixel; the box is drawn on the nearest device pixels.
                if (box.some((v) => Math.abs(v - Math.round(v)) > 0.1)) { done({box}); return; }
                const [x0, y0, w, h] = box.map(Math.round), scale = w / c.width;
                const game = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
                const img = new Image();
                img.onload = () => {
                  const o = new OffscreenCanvas(img.width, img.height).getContext('2d');
                  o.drawImage(img, 0, 0);
                  const shown = o.getImageData(x0, y0, w, h).data;
                  let differ = 0;
                  const rows = new Set(), cols = new Set();
                  for (let y = 0; y < h; ++y)
                    for (let x = 0; x < w; ++x) {
                      const a = (y * w + x) * 4, b = ((y / scale | 0) * c.width + (x / scale | 0)) * 4;
                      if (shown[a] !== game[b] || shown[a + 1] !== game[b + 1] || shown[a + 2] !== game[b + 2]) {
                        differ++; rows.add(y); cols.add(x);
                      }
                    }
                  done({box, scale, differ, size: [img.width, img.height],
                        rows: [...rows].slice(0, 12), cols: [...cols].slice(0, 12)});
                };
                img.src = 'data:image/png;base64,' + arguments[0];""", picture)
            print(f"device pixel ratio {ratio}: {result}")
            assert "differ" in result, f"the canvas's box is not on whole device pixels at {ratio}: {result}"
            assert result["scale"] == int(result["scale"]) >= 1, result
            assert result["differ"] == 0, f"{result['differ']} device pixels differ at {ratio}: {result}"


def test_comfort(url):
    """The screen is kept awake during a day and let go in the menu; a full-screen button sits outside
    the picture; nothing of the program is a global of the page, and without the test site's flag
    the page has no hook object."""
    with chromium() as d:
        open_game(d, url)
        assert d.execute_script("return typeof window.Module === 'undefined' && typeof window.bonkoPage === 'undefined'")
        assert not d.execute_script("return bonkoTest.page.awake()"), "awake in the menu"
        manifest = d.execute_async_script("""const done = arguments[0];
            fetch('manifest.webmanifest').then((r) => r.json()).then(async (m) => {
              const icon = m.icons.find((i) => i.purpose === 'maskable');
              const img = new Image();
              img.onload = () => done([m.id, m.description, img.width]);
              img.onerror = () => done([m.id, m.description, 0]);
              img.src = icon ? icon.src : 'none';
            });""")
        assert manifest[0] == "./" and len(manifest[1]) > 20 and manifest[2] == 512, manifest
        button = d.find_element("id", "full-screen")
        assert button.text == "Full screen", button.text
        below = d.execute_script("""const b = document.getElementById('full-screen').getBoundingClientRect(),
                                          c = document.getElementById('screen').getBoundingClientRect();
                                    return b.top >= c.bottom || b.bottom <= c.top;""")
        assert below, "the button lies on the picture"
        mouse_tap(d, 40, 230)
        wait_state(d, "state", "DayIntro")
        wait_for(d, "bonkoTest.page.awake()", what="the wake lock in a day")
        mouse_tap(d, 230, 10)  # back to the menu
        wait_state(d, "state", "MainMenu")
        wait_for(d, "!bonkoTest.page.awake()", what="the wake lock let go in the menu")
        shot(d, "comfort")
    # A phone whose browser has no full screen: a line says how to get the whole screen instead.
    with chromium(mobile=True, width=360, height=640) as d:
        d.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument", {"source": (
            "Object.defineProperty(Document.prototype, 'fullscreenEnabled', {get() { return false; }});")})
        open_game(d, url)
        assert "add BONKO to the home screen" in d.execute_script("return document.getElementById('notices').innerText")
        assert not d.find_elements("id", "full-screen")
    # The player's site: no test object and nothing of the program among the page's globals.
    with served(ARGS.player_site, seconds=120) as player, chromium(hooks=False) as d:
        d.get(player)
        wait_for(d, "document.getElementById('loading').hidden", what="the loading's end")
        assert d.execute_script("return typeof window.bonkoTest === 'undefined' && typeof window.Module === 'undefined'")


def test_program_missing(url):
    """A page whose program cannot be fetched says so instead of staying blank."""
    with chromium() as d:
        for missing, said in (("bonko.wasm", "could not be started"), ("bonko.js", "could not be fetched")):
            with served(ARGS.site, omit=[missing], seconds=120) as broken:
                d.get(broken)
                text = wait_for(d, "document.getElementById('notices').innerText", what="a notice")
                assert said in text, (missing, text)
                assert d.execute_script("return document.getElementById('loading').hidden")


def replay_recording():
    """A play of about ten seconds for the replay cases: the menu's Start, the office, taps on every
    slot, frames of 16 and 17 ms."""
    slots = [(28, 56), (96, 56), (160, 56), (24, 106), (96, 106), (168, 106), (20, 170), (96, 170), (172, 170)]
    lines, count = ["start-tick 777"], [0]

    def frames(n):
        for _ in range(n):
            lines.append(f"frame {16 + count[0] % 2}")
            count[0] += 1

    def tap(x, y):
        lines.extend([f"pen down {x} {y}", f"pen up {x} {y}"])

    frames(30)
    tap(46, 233)
    frames(60)
    tap(120, 200)
    frames(120)
    for i in range(40):
        tap(slots[i % 9][0] + 35, slots[i % 9][1] + 45)
        frames(9)
    return "\n".join(lines) + "\n"


def test_play_replays(url):
    """?play=URL of a recording on the site replays it to the state bonko-sim reaches, says its end
    in the title, and neither reads nor writes the saved game; so does a dropped recording; ?play of
    another site is refused."""
    play = replay_recording()
    with tempfile.TemporaryDirectory() as work:
        script = os.path.join(work, "play.sim")
        with open(script, "w") as f:
            f.write(play + "print state level score highScore musicEnabled soundEnabled\n")
        out = subprocess.run([ARGS.sim, "--install-dir", ARGS.game_dir, "--data-dir", work, script],
                             capture_output=True, text=True, timeout=300)
        assert out.returncode == 0, out.stderr
        expected = json.loads(out.stdout.strip().splitlines()[-1])
        assert expected["state"] == "Round" and expected["score"] > 0, expected
        site = os.path.join(work, "site")
        shutil.copytree(ARGS.site, site)
        with open(os.path.join(site, "play.sim"), "w") as f:
            f.write(play)
        with served(site, seconds=300) as here, chromium() as d:
            d.get(here + "?play=play.sim")
            wait_for(d, "document.title.endsWith('the replay has ended')", limit=120, what="the replay's end")
            now = state(d)
            differ = {k: (v, now.get(k)) for k, v in expected.items() if now.get(k) != v}
            assert not differ, f"the replay in the page differs from bonko-sim's: {differ}"
            shot(d, "replay-ended")
            assert "The replay has ended" in d.execute_script("return document.getElementById('notices').textContent")
            assert not stored_settings(d), "the replay wrote the saved game"

            # A dropped recording is kept for the session and played once the page starts again
            # (the drop itself is the browser's: the page keeps the file's text as below).
            d.execute_script("sessionStorage.setItem('bonko.dropped-play', arguments[0])", play)
            d.get(here + "?dropped=1")
            wait_for(d, "document.title.endsWith('the replay has ended')", limit=120, what="the dropped replay's end")
            assert state(d)["score"] == expected["score"], state(d)
            assert d.execute_script("return sessionStorage.getItem('bonko.dropped-play')") is None

            d.get(here + "?play=" + "http://example.invalid/play.sim")
            wait_for(d, "window.bonkoTest && bonkoTest.page.state().state === 'MainMenu'",
                     what="the game, started as always")
            said = d.execute_script("return document.getElementById('notices').textContent")
            assert "not on this site" in said, said
            assert d.execute_script("return document.title") == "BONKO"


def test_cross_build_play(url):
    """The cross-build test's long play (tests/cross_build/long_play.sim: weeks into overtime, every
    kind of input), recorded by bonko-sim, replayed by the page (?play, at 4x): the WebAssembly
    build says no parting from any of its checks and ends in the native replay's state."""
    long_play = os.path.join(ARGS.source, "tests", "cross_build", "long_play.sim")
    with tempfile.TemporaryDirectory() as work:
        recording = os.path.join(work, "long.sim")
        made = subprocess.run([ARGS.sim, "--install-dir", ARGS.game_dir, "--record", recording, long_play],
                              capture_output=True, text=True, timeout=300)
        assert made.returncode == 0, made.stderr
        out = subprocess.run([ARGS.sim, "--strict", "--install-dir", ARGS.game_dir, recording],
                             capture_output=True, text=True, timeout=300)
        assert out.returncode == 0, out.stderr
        expected = json.loads(out.stdout.strip().splitlines()[-1])
        site = os.path.join(work, "site")
        shutil.copytree(ARGS.site, site)
        shutil.copy(recording, os.path.join(site, "long.sim"))
        with served(site, seconds=300) as here, chromium() as d:
            d.get(here + "?play=long.sim")
            wait_for(d, "document.title.includes('replay')", what="the replay")
            for _ in range(2):  # 2x, then 4x
                for kind in ("keyDown", "keyUp"):
                    d.execute_cdp_cmd("Input.dispatchKeyEvent", {"type": kind, "key": "ArrowRight",
                                                                 "code": "ArrowRight", "windowsVirtualKeyCode": 39})
            wait_for(d, "document.title.includes('4x')", what="4x")
            wait_for(d, "document.title.endsWith('the replay has ended')", limit=240, what="the replay's end")
            now = state(d)
            said = [e["message"] for e in d.get_log("browser") if "warning" in e["message"]]
    assert not said, f"the page's replay parted from the recording: {said}"
    differ = {k: (v, now.get(k)) for k, v in expected.items() if k in now and k not in ("tick", "presented")
              and now.get(k) != v}
    assert not differ, f"the page ends elsewhere than bonko-sim: {differ}"
    print(f"cross_build_play: the page held the long play's checks, ended in {now['state']} at level {now['level']}")


def test_captions_live(url):
    """The captions' switch: the live region follows the voice lines while it is on, is empty when it
    is off, and the choice is remembered across a reload."""
    with chromium() as d:
        open_game(d, url)
        assert not d.execute_script("return document.getElementById('captions-switch').checked")
        d.execute_script("document.getElementById('captions-switch').click()")
        hit_boss(d, mouse_tap)
        said = wait_for(d, "document.getElementById('caption-text').textContent", limit=5, what="a caption")
        assert said.startswith("Boss: "), said
        assert d.execute_script("return document.getElementById('caption-text').getAttribute('aria-live')") == "polite"
        shot(d, "captions-round")
        d.execute_script("document.getElementById('captions-switch').click()")
        wait_for(d, "document.getElementById('caption-text').textContent === ''", limit=5, what="no caption")
        d.execute_script("document.getElementById('captions-switch').click()")
        d.refresh()
        open_game(d, url)
        assert d.execute_script("return document.getElementById('captions-switch').checked"), "not remembered"


def main():
    global ARGS
    parser = argparse.ArgumentParser()
    parser.add_argument("--site", required=True)
    parser.add_argument("--player-site", help="the player's site beside the test site (default: its sibling site/)")
    parser.add_argument("--sim", required=True)
    parser.add_argument("--game-dir", required=True)
    parser.add_argument("--source", default=os.path.abspath(os.path.join(os.path.dirname(__file__), "..", "..")))
    parser.add_argument("--shots")
    parser.add_argument("case")
    ARGS = parser.parse_args()
    ARGS.player_site = ARGS.player_site or os.path.join(os.path.dirname(os.path.abspath(ARGS.site)), "site")
    ARGS.shots = ARGS.shots or tempfile.mkdtemp(prefix="bonko-web-shots-")
    os.makedirs(ARGS.shots, exist_ok=True)
    case = globals().get("test_" + ARGS.case)
    if not case:
        sys.exit(f"web_test.py: no case {ARGS.case}")
    omit = ["game/Art.dat"] if ARGS.case == "missing_art" else []
    with served(ARGS.site, omit=omit, seconds=600) as url:
        case(url)
    print(f"web_test.py: {ARGS.case} passed")


if __name__ == "__main__":
    main()
