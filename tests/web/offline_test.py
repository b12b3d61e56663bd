#!/usr/bin/python3
"""The page's offline copy (the service worker) against a hostile network: a server on 127.0.0.1
that turns into a captive portal, stalls, or serves a new build after a good visit, and counts
what it sent.

    offline_test.py --site build-web/site-test CASE

CASE is one of the functions below named test_CASE; each runs with a fresh browser profile.
"""
import argparse
import functools
import hashlib
import http.server
import json
import os
import shutil
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from browser import chromium, state, wait_for  # noqa: E402
from web_test import KEPT_BUILD  # noqa: E402

ARGS = None
PORTAL = b"<!DOCTYPE html><html><body><h1>Welcome to the hotel network</h1><p>Log in to go on.</p></body></html>"
STALL_SECONDS = 60  # a stalled answer never comes within a case; the server lets it go after this


class Network:
    """What the server does now: serve `site`, answer every path with the portal's page, or stall;
    with the number of whole answers (status 200) it sent for each path."""

    def __init__(self, site):
        self.site, self.mode, self.sent, self.lock = site, "serve", {}, threading.Lock()
        self.released = threading.Event()

    def count(self, path):
        with self.lock:
            self.sent[path] = self.sent.get(path, 0) + 1


class Handler(http.server.SimpleHTTPRequestHandler):
    network = None
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map, ".wasm": "application/wasm",
                      ".js": "text/javascript", ".json": "application/json",
                      ".webmanifest": "application/manifest+json"}

    def translate_path(self, path):
        rel = path.split("?", 1)[0].split("#", 1)[0].lstrip("/")
        return os.path.join(self.network.site, *[p for p in rel.split("/") if p not in ("", ".", "..")])

    def send_head(self):
        network = self.network
        if network.mode == "stall":
            network.released.wait(STALL_SECONDS)
            self.close_connection = True
            return None
        if network.mode == "portal":
            self.send_response(200)
            self.send_header("Content-Type", "text/html")
            self.send_header("Content-Length", str(len(PORTAL)))
            self.end_headers()
            network.count("portal")
            return _Bytes(PORTAL)
        # As a plain static host with month-old files: Last-Modified only, no Cache-Control.
        return super().send_head()

    def send_response(self, code, message=None):
        if code == 200 and self.network.mode == "serve":
            self.network.count(self.path.split("?", 1)[0].lstrip("/") or "index.html")
        super().send_response(code, message)

    def log_message(self, format, *args):
        pass


class _Bytes:
    def __init__(self, data):
        self.data = data

    def read(self, *_):
        data, self.data = self.data, b""
        return data

    def close(self):
        pass


class served_network:
    """The network on a free port of 127.0.0.1 for the case; stops by itself after `seconds`."""

    def __init__(self, site, seconds=300):
        self.network = Network(site)
        handler = type("BoundHandler", (Handler,), {"network": self.network})
        self.server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
        self.server.daemon_threads = True
        self.timer = threading.Timer(seconds, self.server.shutdown)

    def __enter__(self):
        threading.Thread(target=self.server.serve_forever, daemon=True).start()
        self.timer.start()
        return self.network, f"http://127.0.0.1:{self.server.server_address[1]}/"

    def __exit__(self, *_):
        self.network.released.set()
        self.timer.cancel()
        self.server.shutdown()
        self.server.server_close()


# --- helpers ----------------------------------------------------------------------------------------
def old_files(site):
    """Every file of `site` a month old, as a host that deployed it then has it."""
    when = time.time() - 30 * 86400
    for d, _, names in os.walk(site):
        for n in names:
            os.utime(os.path.join(d, n), (when, when))


def copy_site(work, name):
    site = os.path.join(work, name)
    shutil.copytree(ARGS.site, site)
    old_files(site)
    return site


def sha256(data):
    return hashlib.sha256(data).hexdigest()


def rebuild(site, changes):
    """The site as the next build: `changes` ({name: bytes appended}) applied, files.json and the
    worker's hash made again as the site build makes them. The new build's hash."""
    for name, extra in changes.items():
        with open(os.path.join(site, name), "ab") as f:
            f.write(extra)
    with open(os.path.join(site, "files.json")) as f:
        listing = json.load(f)
    old = listing["build"]
    for group, prefix in (("site", ""), ("game", "game/")):
        for entry in listing[group]:
            path = os.path.join(site, prefix + entry["name"])
            if os.path.exists(path):
                with open(path, "rb") as f:
                    data = f.read()
                entry["size"], entry["sha256"] = len(data), sha256(data)
    text = "".join(f"{f['name']} {f['size']} {f['sha256']}\n" for f in listing["site"])
    text += "".join(f"game/{f['name']} {f['size']} {f['sha256']}\n" for f in listing["game"])
    listing["build"] = sha256(text.encode())
    with open(os.path.join(site, "files.json"), "w") as f:
        json.dump(listing, f)
    with open(os.path.join(site, "sw.js")) as f:
        worker = f.read()
    assert old in worker
    with open(os.path.join(site, "sw.js"), "w") as f:
        f.write(worker.replace(old, listing["build"]))
    return listing["build"]


def open_menu(driver, url, limit=30):
    driver.get(url)
    wait_for(driver, "window.bonkoTest && bonkoTest.page.started && "
                     "JSON.parse(bonkoTest.module.UTF8ToString(bonkoTest.module._bonko_web_state())).state === 'MainMenu'",
             limit=limit, what="the game's main menu")


def kept_set_matches(driver, build):
    """Every file of the kept set `build` is the one its files.json lists (no portal page in it)."""
    return driver.execute_async_script("""
        const [build, done] = arguments;
        (async () => {
          const set = await caches.open('bonko-set-' + build);
          const list = await (await set.match(new URL('files.json', document.baseURI).href)).json();
          const hex = (b) => Array.from(new Uint8Array(b), (x) => x.toString(16).padStart(2, '0')).join('');
          const bad = [];
          const entries = list.site.concat(list.game.filter((f) => f.size > 0).map((f) => ({...f, name: 'game/' + f.name})));
          for (const f of entries) {
            const r = await set.match(new URL(f.name, document.baseURI).href);
            const bytes = r ? await r.arrayBuffer() : new ArrayBuffer(0);
            if (!r || bytes.byteLength !== f.size || hex(await crypto.subtle.digest('SHA-256', bytes)) !== f.sha256) bad.push(f.name);
          }
          done(bad);
        })().catch((e) => done(['error: ' + e]));""", build)


def page_fetch(driver, name):
    """The text the page gets for `name` now (through its worker, when it has one)."""
    return driver.execute_async_script(
        "const [name, done] = arguments; fetch(name).then((r) => r.text()).then(done, (e) => done('failed: ' + e))", name)


def go_offline(driver):
    driver.execute_cdp_cmd("Network.enable", {})
    driver.execute_cdp_cmd("Network.emulateNetworkConditions",
                           {"offline": True, "latency": 0, "downloadThroughput": -1, "uploadThroughput": -1})


def first_visit(driver, url):
    open_menu(driver, url)
    return wait_for(driver, KEPT_BUILD, what="the worker's kept set")


# --- the cases ----------------------------------------------------------------------------------------
def test_first_visit_once(work):
    """A first visit sends each file once: the worker keeps its set from what the page fetched."""
    site = copy_site(work, "site")
    with served_network(site) as (network, url), chromium() as d:
        build = first_visit(d, url)
        assert kept_set_matches(d, build) == [], "the kept set is the build's"
        time.sleep(1)
        twice = {path: n for path, n in network.sent.items() if n > 1}
        assert not twice, f"sent more than once on a first visit: {twice} (all: {network.sent})"
        for name in ("index.html", "bonko.js", "bonko.wasm", "files.json", "game/Art.dat"):
            assert network.sent.get(name) == 1, (name, network.sent)


def test_captive_portal(work):
    """A visit behind a captive portal (a 200 HTML page for every path) after a good one: the game
    starts from the kept set, nothing kept is replaced, and offline afterwards it still plays."""
    site = copy_site(work, "site")
    with served_network(site) as (network, url), chromium() as d:
        build = first_visit(d, url)
        network.mode = "portal"
        open_menu(d, url)
        assert state(d)["state"] == "MainMenu"
        assert d.execute_script("return bonkoTest.page.missing") == [], "every file came from the kept set"
        d.execute_async_script("const done = arguments[0]; navigator.serviceWorker.ready.then((r) => r.update())"
                               ".then(() => done(), () => done())")  # the update check meets the portal
        time.sleep(1)
        assert network.sent.get("portal", 0) > 0, "the portal was asked"
        assert d.execute_script("return " + KEPT_BUILD) == build
        assert kept_set_matches(d, build) == [], "a portal page was kept"
        go_offline(d)
        open_menu(d, url)
        assert d.execute_script("return bonkoTest.page.missing") == []


def test_stalled_network(work):
    """A network that takes requests and never answers, with a whole kept set: the menu comes
    within a few seconds."""
    site = copy_site(work, "site")
    with served_network(site) as (network, url), chromium() as d:
        first_visit(d, url)
        network.mode = "stall"
        start = time.monotonic()
        open_menu(d, url, limit=15)
        took = time.monotonic() - start
        assert took < 5, f"the menu took {took:.1f} s on a stalled network"
        assert d.execute_script("return bonkoTest.page.missing") == []


def test_new_build(work):
    """A new build on the server after a good visit: the next start still plays the kept build
    whole (never its page with the new program), the new set is kept whole meanwhile and the page
    says "A new version is ready"; its button starts the new build."""
    site = copy_site(work, "site")
    with served_network(site) as (network, url), chromium() as d:
        old = first_visit(d, url)
        next_site = copy_site(work, "next")
        new = rebuild(next_site, {"index.html": b"<!-- the next build -->\n", "bonko.js": b"\n// the next build\n"})
        old_files(next_site)
        network.site = next_site
        open_menu(d, url)
        for name in ("index.html", "bonko.js"):
            assert "the next build" not in page_fetch(d, name), f"the kept build's page got the new {name}"
        said = wait_for(d, "document.getElementById('new-version') && document.getElementById('new-version').innerText",
                        what="the new version's notice")
        assert "A new version is ready" in said, said
        assert json.loads(page_fetch(d, "files.json"))["build"] == old, "the running page's list is its own"
        assert d.execute_script("return " + KEPT_BUILD) == new
        assert kept_set_matches(d, new) == []
        d.find_element("css selector", "#new-version button").click()
        wait_for(d, "document.readyState === 'complete' && !document.getElementById('new-version')",
                 what="the reload")
        open_menu(d, d.current_url)
        for name in ("index.html", "bonko.js"):
            assert "the next build" in page_fetch(d, name), f"the new start did not take the new {name}"
        assert json.loads(page_fetch(d, "files.json"))["build"] == new
        names = d.execute_async_script("const done = arguments[0]; caches.keys().then(done)")
        assert f"bonko-set-{new}" in names, names


def test_half_deployed_build(work):
    """A new build's list and worker on the server while one of its files is still the old one (a
    deploy half done): it is not kept as a set and not announced, and the kept build plays on; once
    the deploy is complete the next start's check takes it, and offline it is the one that plays."""
    site = copy_site(work, "site")
    with served_network(site) as (network, url), chromium() as d:
        old = first_visit(d, url)
        next_site = copy_site(work, "next")
        with open(os.path.join(next_site, "bonko.js"), "rb") as f:
            kept_program = f.read()
        new = rebuild(next_site, {"bonko.js": b"\n// the next build\n"})
        with open(os.path.join(next_site, "bonko.js"), "wb") as f:
            f.write(kept_program)  # the old program still there
        network.site = next_site
        open_menu(d, url)
        d.execute_async_script("const done = arguments[0]; navigator.serviceWorker.ready.then((r) => r.update())"
                               ".then(() => done(), () => done())")
        time.sleep(2)
        assert d.execute_script("return " + KEPT_BUILD) == old, "a half-deployed build became the next start's"
        assert not d.find_elements("id", "new-version"), "a new version was announced"
        assert kept_set_matches(d, old) == []
        whole = d.execute_async_script(
            "const [build, done] = arguments; caches.open('bonko-set-' + build)"
            ".then((c) => c.match(new URL('files.json', document.baseURI).href)).then((r) => done(!!r))", new)
        assert not whole, "the half-deployed build's set was made as if whole"
        with open(os.path.join(next_site, "bonko.js"), "ab") as f:
            f.write(b"\n// the next build\n")  # the deploy completed
        open_menu(d, url)
        wait_for(d, "(" + KEPT_BUILD + f").then((b) => b === '{new}')", what="the completed build kept")
        go_offline(d)
        open_menu(d, url)
        assert d.execute_script("return bonkoTest.page.missing") == []
        assert "the next build" in page_fetch(d, "bonko.js"), "offline, the next start plays the completed build"


def main():
    global ARGS
    parser = argparse.ArgumentParser()
    parser.add_argument("--site", required=True)
    parser.add_argument("case")
    ARGS = parser.parse_args()
    case = globals().get("test_" + ARGS.case)
    if not case:
        sys.exit(f"offline_test.py: no case {ARGS.case}")
    work = tempfile.mkdtemp(prefix="bonko-offline-")
    try:
        case(work)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    print(f"offline_test.py: {ARGS.case} passed")


if __name__ == "__main__":
    main()
