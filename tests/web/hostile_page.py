#!/usr/bin/python3
"""The page against a hostile network, storage and browser: each case serves the built site through a
server that breaks files on purpose, or changes the page's storage, locks or focus, in Debian's
Chromium (headless), and checks what a player sees.

    hostile_page.py --site build-web/site-test [--all | --quick | CASE...] [--list] [--shots DIR]

Each case must end with the outcome a player can live with: the game reaches its menu whenever it
can, the words under the canvas name what happened, the best score and switches after a reload are
what they were (or the new ones), and no wait is endless (every wait here has a bound the page's own
bounds fit inside). --quick (the `web` label's test) runs the first case of each kind; --all runs
every case. Prints one line per case and a summary; exits 1 when any fails.

To add a case: write a function taking a Harness, decorate it with @case(KIND) (quick=True for the
one that stands for its kind), and give the server its faults through `h.server.faults[path] = FAULT`
(FAULTS below) or a function of the request's count; h.browser() opens a fresh Chromium with the
injected scripts given.
"""
import argparse
import contextlib
import hashlib
import http.server
import json
import os
import sys
import threading
import time
import traceback

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from browser import ask_for_hooks, chromium, wait_for  # noqa: E402
from web_test import hit_boss, mouse_tap  # noqa: E402

GAME = ("Art.dat", "Sounds.dat", "Music/Jazz.ogg")
SETTINGS_KEY = "/data/Larkwell/Bonkathon/settings.ini"
PAGE_STALL_S = 20    # the page's bound on a download that brings nothing
PAGE_STORAGE_S = 5   # the page's bound on the storage


def settings_text(best, flags=3):
    """A settings file as the game writes it."""
    return ("# Settings of the games of Larkwell; rewritten whole by every change.\n\n[SOFTWARE\\Larkwell]\n\n"
            f"[SOFTWARE\\Larkwell\\Bonkathon]\nPath = 1:2f00670061006d0065002f00\nHighScore = number:{best}\n"
            f"Flags = number:{flags}\n")


# --- the server ---------------------------------------------------------------------------------
# What a fault does to a response (the path's bytes are the site's file):
#   "404"     the server has no such file
#   "html"    a 200 HTML page in its place (a single-page-app fallback, a captive portal)
#   "half"    the first half only, with a Content-Length that says so (a lying length upstream)
#   "cut"     the whole length announced, half sent, then the connection closed
#   "stall"   the whole length announced, a few bytes sent, then nothing until the server ends
#   "damage"  the same size with bytes flipped in the middle
#   "slow"    the whole file after 2 s
FAULTS = ("404", "html", "half", "cut", "stall", "damage", "slow")
PORTAL = b"<!DOCTYPE html><html><head><title>Log in</title></head><body><form>Wi-Fi login</form></body></html>"


class FaultServer:
    """The site on 127.0.0.1 with faults by path, and files.json as contract C gives it (with the
    sizes and SHA-256 of the site's game files), unless `listing` replaces it."""

    def __init__(self, site):
        self.site = site
        self.faults = {}
        self.counts = {}
        self.listing = None
        self.ending = threading.Event()
        server = self

        class Handler(http.server.BaseHTTPRequestHandler):
            protocol_version = "HTTP/1.1"

            def do_GET(self):
                server.answer(self)

            def log_message(self, *args):
                pass

        self.httpd = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
        self.httpd.daemon_threads = True
        self.url = f"http://127.0.0.1:{self.httpd.server_address[1]}/"
        self.thread = threading.Thread(target=self.httpd.serve_forever, daemon=True)

    def contract_list(self):
        def entry(name):
            path = os.path.join(self.site, name)
            if not os.path.exists(path):
                return {"name": name.split("game/", 1)[-1], "size": 0, "sha256": ""}
            data = open(path, "rb").read()
            return {"name": name.split("game/", 1)[-1], "size": len(data), "sha256": hashlib.sha256(data).hexdigest()}
        site = [entry(n) for n in sorted(os.listdir(self.site)) if os.path.isfile(os.path.join(self.site, n))]
        return json.dumps({"build": "hostile", "site": site, "game": [entry("game/" + n) for n in GAME]}).encode()

    def answer(self, request):
        path = request.path.split("?", 1)[0].split("#", 1)[0].lstrip("/") or "index.html"
        count = self.counts[path] = self.counts.get(path, 0) + 1
        fault = self.faults.get(path)
        if callable(fault):
            fault = fault(count)
        if path == "files.json":
            data = self.listing if self.listing is not None else self.contract_list()
        else:
            full = os.path.realpath(os.path.join(self.site, path))
            if not full.startswith(os.path.realpath(self.site) + os.sep) or not os.path.isfile(full):
                fault = "404"
                data = b""
            else:
                data = open(full, "rb").read()
        kind = {"wasm": "application/wasm", "js": "text/javascript", "json": "application/json", "html": "text/html",
                "css": "text/css", "png": "image/png", "webmanifest": "application/manifest+json"}.get(
                    path.rsplit(".", 1)[-1], "application/octet-stream")
        if fault == "404":
            body = b"Not here"
            request.send_response(404)
            request.send_header("Content-Type", "text/plain")
            request.send_header("Content-Length", str(len(body)))
            request.end_headers()
            request.wfile.write(body)
            return
        if fault == "html":
            data, kind = PORTAL, "text/html"
        elif fault == "half":
            data = data[:len(data) // 2]
        elif fault == "damage":
            middle = len(data) // 2
            data = data[:middle] + bytes(b ^ 0xFF for b in data[middle:middle + 64]) + data[middle + 64:]
        elif fault == "slow":
            self.ending.wait(2)
        request.send_response(200)
        request.send_header("Content-Type", kind)
        request.send_header("Content-Length", str(len(data)))
        request.send_header("Cache-Control", "no-cache")
        request.end_headers()
        try:
            if fault == "cut":
                request.wfile.write(data[:len(data) // 2])
                request.wfile.flush()
                request.close_connection = True
                request.connection.shutdown(2)
            elif fault == "stall":
                request.wfile.write(data[:16])
                request.wfile.flush()
                self.ending.wait(120)
                request.close_connection = True
            else:
                request.wfile.write(data)
        except OSError:
            pass  # the browser gave up first

    def __enter__(self):
        self.thread.start()
        return self

    def __exit__(self, *exc):
        self.ending.set()
        self.httpd.shutdown()
        self.httpd.server_close()


# --- what the cases share -----------------------------------------------------------------------
class Harness:
    def __init__(self, site, server, name="", shots=None):
        self.name = name
        self.shots = shots
        self.site = site
        self.server = server
        self.url = server.url
        # The page without its service worker, whose own fetches would add to the server's counts;
        # the worker's cases open self.url.
        self.page = server.url + "?no-offline"

    @contextlib.contextmanager
    def browser(self, inject=None, **options):
        with chromium(**options) as d:
            if inject:
                d.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument", {"source": inject})
            yield d
            if self.shots:  # what the player saw at the case's end
                d.save_screenshot(os.path.join(self.shots, self.name + ".png"))


def notices(d):
    return d.execute_script("return document.getElementById('notices').innerText")


def game_state(d):
    return d.execute_script("return window.bonkoTest ? bonkoTest.page.state() : {}")


def reach_menu(d, limit, url=None):
    """Opens `url` (when given) and waits for the menu; the state."""
    if url:
        d.get(url)
    wait_for(d, "window.bonkoTest && bonkoTest.page.state().state === 'MainMenu'", limit=limit, what="the menu")
    return game_state(d)


def said(d, *words, limit=10):
    """Waits until the notices hold every one of `words`; the notices."""
    text = wait_for(d, "document.getElementById('notices').innerText", limit=limit, what="a notice") or ""
    deadline = time.monotonic() + limit
    while not all(w in text for w in words):
        assert time.monotonic() < deadline, f"the page says {text!r}, not {words}"
        time.sleep(0.1)
        text = notices(d)
    return text


def key(d, name, code, vk, ctrl=False):
    for kind in ("keyDown", "keyUp"):
        d.execute_cdp_cmd("Input.dispatchKeyEvent", {"type": kind, "key": name, "code": code,
                                                    "windowsVirtualKeyCode": vk, "modifiers": 2 if ctrl else 0})


def score_boss(d):
    """From the menu into a round, then taps a rising boss until the score is 100."""
    hit_boss(d, mouse_tap)


def end_game(d):
    """Q, the handheld's Start: the game ends and saves."""
    key(d, "q", "KeyQ", 81)
    wait_for(d, "bonkoTest.page.exitCode !== null", limit=15, what="the game's end")


def stored(d, version=None):
    """The page's store as {key: text or a description of a value that is not bytes}."""
    return d.execute_async_script("""
        const done = arguments[arguments.length - 1];
        window.harnessReads = true;
        const r = arguments[0] ? indexedDB.open('bonko', arguments[0]) : indexedDB.open('bonko');
        r.onerror = () => done({error: String(r.error)});
        r.onsuccess = () => {
          const db = r.result, out = {};
          if (!db.objectStoreNames.contains('files')) { db.close(); done(out); return; }
          const c = db.transaction('files').objectStore('files').openCursor();
          c.onsuccess = () => {
            const k = c.result;
            if (!k) { out['#version'] = db.version; db.close(); done(out); return; }
            out[k.key] = k.value instanceof Uint8Array ? new TextDecoder().decode(k.value)
                                                       : 'not bytes: ' + Object.prototype.toString.call(k.value);
            k.continue();
          };
        };""", version)


def seed(d, url, entries, version=1):
    """Fills the page's store before the page runs: {key: str (stored as bytes) or ('raw', JS)}."""
    d.get(url + "blank-for-seeding")  # a page of the origin that runs nothing (404)
    d.execute_async_script("""
        const done = arguments[arguments.length - 1], entries = arguments[0];
        const r = indexedDB.open('bonko', arguments[1]);
        r.onupgradeneeded = () => r.result.createObjectStore('files');
        r.onerror = () => done(String(r.error));
        r.onsuccess = () => {
          const t = r.result.transaction('files', 'readwrite');
          for (const [k, v] of entries) t.objectStore('files').put(
            Array.isArray(v) ? (0, eval)(v[1]) : new TextEncoder().encode(v), k);
          t.oncomplete = () => { r.result.close(); done(null); };
          t.onabort = () => done(String(t.error));
        };""", [[k, list(v) if isinstance(v, tuple) else v] for k, v in entries.items()], version)


def logs(d):
    return [e["message"] for e in d.get_log("browser")]


# --- the cases ----------------------------------------------------------------------------------
CASES = []


def case(kind, quick=False):
    def register(f):
        CASES.append((f.__name__, kind, quick, f))
        return f
    return register


@case("files", quick=True)
def cut_twice(h):
    """Art.dat breaks off mid-download on every try: tried once more, then named; the game goes on."""
    h.server.faults["game/Art.dat"] = "cut"
    with h.browser() as d:
        reach_menu(d, 30, h.page)
        said(d, "Art.dat could not be fetched", "broke off twice")
        assert h.server.counts["game/Art.dat"] == 2, h.server.counts
        assert d.execute_script("return bonkoTest.page.missing") == ["Art.dat"]


@case("files")
def cut_once(h):
    """A download that breaks off once is tried again and the game has the file: nothing said."""
    h.server.faults["game/Sounds.dat"] = lambda n: "cut" if n == 1 else None
    with h.browser() as d:
        reach_menu(d, 30, h.page)
        time.sleep(0.3)
        assert "Sounds.dat" not in notices(d), notices(d)
        assert d.execute_script("return bonkoTest.page.missing.length + bonkoTest.page.damaged.length") == 0


@case("files")
def lying_length(h):
    """Half of each file with a length that says so: each named as damaged, the menu reached."""
    for name in GAME:
        h.server.faults["game/" + name] = "half"
    with h.browser() as d:
        reach_menu(d, 30, h.page)
        said(d, *(f"{n} is damaged (it has" for n in GAME))


@case("files")
def html_everywhere(h):
    """An HTML page with 200 for every game file (a single-page-app fallback): each named as damaged."""
    for name in GAME:
        h.server.faults["game/" + name] = "html"
    with h.browser() as d:
        reach_menu(d, 30, h.page)
        said(d, "Art.dat is damaged", "Sounds.dat is damaged", "Music/Jazz.ogg is damaged")


@case("files")
def damaged_bytes(h):
    """The right size with flipped bytes: the SHA-256 of the list tells, the file is named."""
    h.server.faults["game/Sounds.dat"] = "damage"
    with h.browser() as d:
        reach_menu(d, 30, h.page)
        said(d, "Sounds.dat is damaged (its SHA-256")
        assert d.execute_script("return bonkoTest.page.damaged") == ["Sounds.dat"]


@case("files")
def missing_file(h):
    """A 404 for the music: named as missing, the game goes on."""
    h.server.faults["game/Music/Jazz.ogg"] = "404"
    with h.browser() as d:
        reach_menu(d, 30, h.page)
        said(d, "Music/Jazz.ogg is missing on the server (HTTP 404)")


@case("files")
def stalled_download(h):
    """The music stalls after a few bytes: after the page's bound it is named, and the game starts."""
    h.server.faults["game/Music/Jazz.ogg"] = "stall"
    with h.browser() as d:
        start = time.monotonic()
        reach_menu(d, PAGE_STALL_S + 15, h.page)
        took = time.monotonic() - start
        said(d, "Music/Jazz.ogg could not be fetched: its download stalled for 20 s")
        assert PAGE_STALL_S - 1 < took < PAGE_STALL_S + 15, took


@case("files")
def progress_counts_program(h):
    """The progress bar counts bonko.wasm: while it is held back the bar stands well short of the end."""
    h.server.faults["bonko.wasm"] = "slow"
    with h.browser() as d:
        d.get(h.page)
        time.sleep(1.2)
        value = d.execute_script("return document.getElementById('progress').value")
        assert 0 < value < 0.7, value
        reach_menu(d, 30)


@case("files")
def wrong_list(h):
    """files.json wrapped in an object: named as damaged, and the game goes on without its files."""
    h.server.listing = json.dumps({"files": [{"name": n, "size": 1} for n in GAME]}).encode()
    with h.browser() as d:
        d.get(h.page)
        said(d, "files.json, the list of the game's files, is damaged", limit=15)


@case("files")
def program_stalls(h):
    """bonko.wasm stalls: after the bound the page says the program could not be started, and a
    second tab may then start the game (the claim was given back)."""
    h.server.faults["bonko.wasm"] = lambda n: "stall" if n == 1 else None
    with h.browser() as d:
        d.get(h.page)
        said(d, "could not be started", "bonko.wasm", limit=PAGE_STALL_S + 15)
        d.switch_to.new_window("tab")
        ask_for_hooks(d)
        reach_menu(d, 30, h.page)
        assert "another tab" not in notices(d)


@case("files")
def program_script_stalls(h):
    """bonko.js stalls: after the bound the page says the program did not arrive."""
    h.server.faults["bonko.js"] = "stall"
    with h.browser() as d:
        d.get(h.page)
        said(d, "bonko.js) could not be fetched (it did not arrive in 20 s)", limit=PAGE_STALL_S + 10)
        assert d.execute_script("return document.getElementById('loading').hidden")


@case("files")
def page_script_missing(h):
    """The page's own module does not arrive: after its bound the page says so instead of loading forever."""
    h.server.faults["storage.js"] = "404"
    with h.browser() as d:
        d.get(h.page)
        said(d, "The page's own scripts did not arrive", limit=PAGE_STALL_S + 10)
        assert d.execute_script("return document.getElementById('loading').hidden")


@case("storage", quick=True)
def quota_of_one_byte(h):
    """With the origin's quota at 1 byte a save fails: the page says so with the browser's reason, the
    program's own line is in the console, and the reload has what was kept before (nothing)."""
    with h.browser() as d:
        d.execute_cdp_cmd("Storage.overrideQuotaForOrigin", {"origin": h.url.rstrip("/"), "quotaSize": 1})
        reach_menu(d, 30, h.page)
        score_boss(d)
        end_game(d)
        text = said(d, "The best score and switches could not be saved (")
        assert "Quota" in text, text
        assert any("the settings could not be kept" in m for m in logs(d)), "the program's own path ran"
        assert reach_menu(d, 30, h.page)["highScore"] == 0


@case("storage")
def storage_throws(h):
    """IndexedDB throws at the open: said, and the game plays without saves."""
    with h.browser(inject="IDBFactory.prototype.open = function () { throw new DOMException('refused', 'SecurityError'); };") as d:
        reach_menu(d, 30, h.page)
        said(d, "could not be opened (SecurityError", "not saved")


@case("storage")
def storage_hangs(h):
    """IndexedDB never answers: after the page's bound it says so and the game starts without saves."""
    with h.browser(inject="IDBFactory.prototype.open = function () { return {}; };") as d:
        start = time.monotonic()
        reach_menu(d, PAGE_STORAGE_S + 20, h.page)
        said(d, "did not answer in 5 s", "not saved")
        assert time.monotonic() - start > PAGE_STORAGE_S - 1


@case("storage")
def storage_absent(h):
    """No IndexedDB at all: said; the game plays."""
    with h.browser(inject="Object.defineProperty(window, 'indexedDB', {value: undefined});") as d:
        reach_menu(d, 30, h.page)
        said(d, "keeps no saved game")


@case("storage")
def later_version(h):
    """A store of a later version: read (best 777 plays), said, kept read-only: after a game, the store
    is as it was."""
    with h.browser() as d:
        seed(d, h.url, {SETTINGS_KEY: settings_text(777)}, version=2)
        before = stored(d)
        s = reach_menu(d, 30, h.page)
        assert s["highScore"] == 777, s
        said(d, "later version of BONKO")
        score_boss(d)
        end_game(d)
        assert stored(d) == before, (stored(d), before)


@case("storage")
def other_types(h):
    """A string, then an ArrayBuffer, under the settings key: said, the game plays from its defaults,
    and the value is never written over."""
    for value in ("'HighScore = number:777'", "new ArrayBuffer(8)"):
        with h.browser() as d:
            seed(d, h.url, {SETTINGS_KEY: ("raw", value)})
            before = stored(d)
            s = reach_menu(d, 30, h.page)
            assert s["highScore"] == 0, s
            said(d, "could not be read")
            score_boss(d)
            end_game(d)
            said(d, "not written over")
            assert stored(d) == before, (value, stored(d), before)


@case("storage")
def damaged_entries(h):
    """Entries that cannot be put back (a climbing name, one below the settings file): the game
    starts with the settings it could read, says so once, and saves them."""
    with h.browser() as d:
        seed(d, h.url, {SETTINGS_KEY: settings_text(777), "/data/x/..": "x", SETTINGS_KEY + "/x": "y",
                        "/data/": "z"})
        s = reach_menu(d, 30, h.page)
        assert s["highScore"] == 777, s
        text = said(d, "could not be read in full")
        assert text.count("The saved game could not be read") == 1, text
        score_boss(d)
        end_game(d)
        after = stored(d)
        assert "HighScore = number:777" in after[SETTINGS_KEY], after
        assert after["/data/x/.."] == "x" and after[SETTINGS_KEY + "/x"] == "y", after
        assert reach_menu(d, 30, h.page)["highScore"] == 777


@case("storage")
def read_breaks_off(h):
    """The store's read fails after its first entry: said, the game plays with what was read, and
    nothing is written over what was not."""
    # The harness's own reads (stored()) still work.
    inject = ("const go = IDBCursor.prototype.continue; IDBCursor.prototype.continue = function () {"
              " if (window.harnessReads) return go.call(this);"
              " throw new DOMException('the disk went away', 'UnknownError'); };")
    with h.browser() as d:
        seed(d, h.url, {"/data/A/first": "a", SETTINGS_KEY: settings_text(777)})
        before = stored(d)
        d.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument", {"source": inject})
        s = reach_menu(d, 30, h.page)
        assert s["highScore"] == 0, s
        said(d, "could not be read in full (UnknownError", "not saved")
        score_boss(d)
        end_game(d)
        assert stored(d) == before, (stored(d), before)


@case("tabs", quick=True)
def two_tabs_without_locks(h):
    """Without Web Locks, a second tab opened while the first still loads: exactly one plays, and the
    other says the game is open in another tab; the best of the one that plays is kept."""
    h.server.faults["game/Art.dat"] = lambda n: "slow" if n == 1 else None
    inject = "Object.defineProperty(Navigator.prototype, 'locks', {get() { return undefined; }});"
    with h.browser(inject=inject) as d:
        d.get(h.page)  # returns once the page's scripts have run; its files still arrive
        first = d.current_window_handle
        d.switch_to.new_window("tab")
        ask_for_hooks(d)
        d.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument", {"source": inject})
        d.get(h.page)
        said(d, "already open in another tab", limit=15)
        second = d.current_window_handle
        d.switch_to.window(first)
        reach_menu(d, 30)
        assert "another tab" not in notices(d)
        d.switch_to.window(second)
        d.close()
        d.switch_to.window(first)


@case("tabs")
def failed_start_releases(h):
    """A start that fails (no program) gives the claim back: the next tab plays."""
    h.server.faults["bonko.wasm"] = lambda n: "404" if n == 1 else None
    with h.browser() as d:
        d.get(h.page)
        said(d, "could not be started")
        d.switch_to.new_window("tab")
        ask_for_hooks(d)
        reach_menu(d, 30, h.page)
        assert "another tab" not in notices(d)


@case("boxes", quick=True)
def box_holds_over_focus_and_hiding(h):
    """The About box in a round: focus moves and hiding the tab while it shows do not let the game
    go on behind it; the game goes on once it is dismissed."""
    with h.browser(height=900) as d:
        reach_menu(d, 30, h.page)
        score_boss(d)
        key(d, "a", "KeyA", 65, ctrl=True)
        wait_for(d, "document.getElementById('box').open", what="the About box")
        frames = lambda: d.execute_script("return bonkoTest.module._bonko_web_display_stat(0)")  # noqa: E731
        tick = game_state(d)["tick"]
        before = frames()
        d.execute_script("window.dispatchEvent(new Event('blur')); window.dispatchEvent(new Event('focus'));")
        first = d.current_window_handle
        d.switch_to.new_window("tab")
        d.get("about:blank")
        time.sleep(1)
        d.close()
        d.switch_to.window(first)
        time.sleep(1.5)
        assert d.execute_script("return document.getElementById('box').open"), "the box still shows"
        assert frames() == before, f"{frames() - before} frames ran behind the box"
        assert game_state(d)["tick"] == tick or game_state(d)["state"] == "Round", game_state(d)
        d.find_element("id", "box-ok").click()
        wait_for(d, f"bonkoTest.module._bonko_web_display_stat(0) > {before}", what="frames after the box")
        assert game_state(d)["state"] == "Round", game_state(d)


@case("boxes")
def close_over_box_saves(h):
    """Leaving the page while the About box shows is the orderly close: the best is kept."""
    with h.browser(height=900) as d:
        reach_menu(d, 30, h.page)
        score_boss(d)
        key(d, "a", "KeyA", 65, ctrl=True)
        wait_for(d, "document.getElementById('box').open", what="the About box")
        d.get("about:blank")
        assert reach_menu(d, 30, h.page)["highScore"] == 100


@case("saving", quick=True)
def hiding_saves(h):
    """Hiding the tab in a round (the browser sends blur, then visibilitychange) keeps the best at
    once; the browser is asked once, and only after a save, to keep the store from eviction."""
    spy = ("window.keepAsked = 0; if (navigator.storage) navigator.storage.persist = () => "
           "{ window.keepAsked++; return Promise.resolve(false); };")
    with h.browser(inject=spy) as d:
        reach_menu(d, 30, h.page)
        assert d.execute_script("return keepAsked") == 0, "asked before there was anything to keep"
        score_boss(d)
        first = d.current_window_handle
        d.switch_to.new_window("tab")
        d.get("about:blank")
        time.sleep(1)
        d.switch_to.window(first)
        kept = stored(d)
        assert "HighScore = number:100" in kept.get(SETTINGS_KEY, ""), kept
        end_game(d)  # a second save
        assert d.execute_script("return keepAsked") == 1, d.execute_script("return keepAsked")


@case("saving")
def hiding_after_blur_saves(h):
    """A blur long before the page is hidden, then hidden: still kept."""
    with h.browser() as d:
        reach_menu(d, 30, h.page)
        score_boss(d)
        d.execute_script("window.dispatchEvent(new Event('blur'));")
        time.sleep(0.5)
        first = d.current_window_handle
        d.switch_to.new_window("tab")
        d.get("about:blank")
        time.sleep(1)
        d.switch_to.window(first)
        kept = stored(d)
        assert "HighScore = number:100" in kept.get(SETTINGS_KEY, ""), kept


@case("keys", quick=True)
def escape_is_the_browsers(h):
    """Escape in a round leaves the game alone; Q (Start) ends it, and the reload has its best."""
    with h.browser() as d:
        reach_menu(d, 30, h.page)
        score_boss(d)
        key(d, "Escape", "Escape", 27)
        time.sleep(0.5)
        assert game_state(d)["state"] == "Round" and d.execute_script("return bonkoTest.page.exitCode") is None
        end_game(d)
        assert reach_menu(d, 30, h.page)["highScore"] == 100


def run(site, name, f, shots):
    start = time.monotonic()
    try:
        with FaultServer(site) as server:
            f(Harness(site, server, name, shots))
        return True, f"{name}: held ({time.monotonic() - start:.1f} s)"
    except Exception:  # noqa: BLE001 - every failure is a failed case, said in full
        return False, f"{name}: FAILED ({time.monotonic() - start:.1f} s)\n{traceback.format_exc()}"


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--site", required=True)
    parser.add_argument("--all", action="store_true")
    parser.add_argument("--quick", action="store_true")
    parser.add_argument("--list", action="store_true")
    parser.add_argument("--shots", help="a directory for a screenshot of each case's end")
    parser.add_argument("cases", nargs="*")
    args = parser.parse_args()
    if args.list:
        for name, kind, quick, f in CASES:
            print(f"{name:32} {kind:8} {'quick' if quick else ''}")
        return 0
    chosen = [(n, f) for n, kind, quick, f in CASES
              if args.all or (args.quick and quick) or n in args.cases]
    unknown = set(args.cases) - {n for n, *_ in CASES}
    if unknown or not chosen:
        sys.exit(f"hostile_page.py: no such case {sorted(unknown)}" if unknown else "hostile_page.py: no case chosen")
    held = 0
    for name, f in chosen:
        ok, line = run(os.path.abspath(args.site), name, f, args.shots)
        held += ok
        print(line, flush=True)
    print(f"hostile_page.py: {held} of {len(chosen)} cases held")
    return 0 if held == len(chosen) else 1


if __name__ == "__main__":
    sys.exit(main())
