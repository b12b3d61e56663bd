#!/usr/bin/python3
"""The web release: scripts/web-zip.py packs the player's site, the zip is held to the limits of
game portals (at most 1000 files, paths under 240 characters, no file over 200 MB, index.html at
the root, a smaller NAME.gz beside each copy), then it is unpacked into a sub-path of a scratch
server on 127.0.0.1 and played in headless Chromium, at that path and inside an iframe of another
page, to the main menu (the canvas shows a golden menu frame). Every request the page makes must
stay under its own path: a root-relative or absolute address would not survive a host's path.

    release_test.py --site build-web/site --scratch DIR [--shots DIR]
"""
import argparse
import contextlib
import functools
import glob
import gzip
import http.server
import os
import shutil
import subprocess
import sys
import threading
import time
import zipfile

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.abspath(os.path.join(HERE, "..", ".."))
sys.path.insert(0, HERE)
from browser import chromium  # noqa: E402
from web_test import read_png, to565  # noqa: E402

PREFIX = "/games/bonko/"


def check_zip(path):
    with zipfile.ZipFile(path) as z:
        infos = z.infolist()
        names = [i.filename for i in infos]
        assert "index.html" in names, "index.html is not at the zip's root"
        assert len(names) <= 1000, f"{len(names)} files"
        assert len(names) == len(set(names)), "a name is in the zip twice"
        for info in infos:
            assert len(info.filename) < 240, f"{info.filename}: a path of {len(info.filename)} characters"
            assert info.file_size <= 200 * 1000 * 1000, f"{info.filename}: {info.file_size} bytes"
            assert not info.filename.startswith("/") and ".." not in info.filename.split("/"), info.filename
        for name in names:
            if name.endswith(".gz"):
                original = name[:-3]
                assert original in names, f"{name} is beside no {original}"
                assert gzip.decompress(z.read(name)) == z.read(original), f"{name} is not {original}"
                assert z.getinfo(name).file_size < z.getinfo(original).file_size, f"{name} does not shrink"
        for big in ("bonko.wasm", "bonko.js", "index.html"):
            assert big + ".gz" in names, f"no precompressed copy of {big}"
        assert not any(n.startswith("testing") or "/testing" in n for n in names), "the test site's hooks are in it"
    return names


class Recorder(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map,
                      ".wasm": "application/wasm", ".js": "text/javascript",
                      ".webmanifest": "application/manifest+json", ".json": "application/json"}
    seen = []

    def send_head(self):
        Recorder.seen.append(self.path)
        return super().send_head()

    def log_message(self, *args):
        pass


@contextlib.contextmanager
def serving(root):
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), functools.partial(Recorder, directory=root))
    thread = threading.Thread(target=server.serve_forever, daemon=True)
    thread.start()
    try:
        yield f"http://127.0.0.1:{server.server_address[1]}"
    finally:
        server.shutdown()
        server.server_close()


def menus():
    frames = []
    for path in sorted(glob.glob(os.path.join(SOURCE, "tests/golden/frames/menu*.png"))):
        frames.append([to565(*px) for row in read_png(path) for px in row])
    assert frames, "no golden menu frame"
    return frames


# The canvas at the game's 240 x 320, whatever its backing size (nearest pixel, as it is scaled).
FRAME = """
    const c = document.getElementById('screen');
    if (!c || !c.width) return null;
    const o = document.createElement('canvas');
    o.width = 240; o.height = 320;
    const g = o.getContext('2d');
    g.imageSmoothingEnabled = false;
    g.drawImage(c, 0, 0, 240, 320);
    const d = g.getImageData(0, 0, 240, 320).data;
    const out = [];
    for (let i = 0; i < d.length; i += 4) out.push((d[i] >> 3) << 11 | (d[i + 1] >> 2) << 5 | d[i + 2] >> 3);
    return out.join(',');"""


def reaches_menu(driver, what, golden):
    def shown():
        text = driver.execute_script(FRAME)
        if text:
            frame = [int(v) for v in text.split(",")]
            if any(frame == g for g in golden):
                return True
        return False
    try:
        deadline = time.monotonic() + 60
        while not shown():
            assert time.monotonic() < deadline, f"{what}: no golden menu frame within 60 s"
            time.sleep(0.2)
    finally:
        shot = os.path.join(ARGS.shots or ARGS.scratch, what.replace(" ", "-") + ".png")
        driver.save_screenshot(shot)
        print(f"screenshot: {shot}")


def main():
    work = ARGS.scratch
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    zip_path = os.path.join(work, "bonko-web.zip")
    subprocess.run([sys.executable, os.path.join(SOURCE, "scripts/web-zip.py"), ARGS.site, zip_path], check=True)
    names = check_zip(zip_path)
    root = os.path.join(work, "host")
    with zipfile.ZipFile(zip_path) as z:
        z.extractall(os.path.join(root, PREFIX.strip("/")))
    with open(os.path.join(root, "portal.html"), "w") as f:
        f.write('<!doctype html><title>A portal</title><link rel="icon" href="data:,">\n'
                f'<iframe id="game" src="{PREFIX.lstrip("/")}index.html" width="480" height="660" '
                'allow="autoplay; fullscreen"></iframe>\n')
    golden = menus()
    if ARGS.shots:
        os.makedirs(ARGS.shots, exist_ok=True)
    with serving(root) as origin, chromium() as driver:
        driver.get(origin + PREFIX)
        reaches_menu(driver, "at its path", golden)
        driver.get(origin + "/portal.html")
        driver.switch_to.frame(driver.find_element("id", "game"))
        reaches_menu(driver, "in an iframe", golden)
        driver.switch_to.default_content()
    outside = [p for p in Recorder.seen if not p.startswith(PREFIX) and p.split("?")[0] != "/portal.html"]
    assert not outside, f"the page asked outside its path: {sorted(set(outside))}"
    missing = [p for p in Recorder.seen if p.startswith(PREFIX) and
               not os.path.exists(os.path.join(root, p.split("?")[0].lstrip("/")))
               and not p.endswith("/")]
    assert not missing, f"the page asked for files the zip lacks: {sorted(set(missing))}"
    print(f"release_test: {len(names)} files; the game reached its menu under {PREFIX} and in an iframe")
    shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    parser.add_argument("--site", required=True)
    parser.add_argument("--scratch", required=True)
    parser.add_argument("--shots", help="where the screenshots go (default: the scratch directory, removed)")
    ARGS = parser.parse_args()
    try:
        main()
    except AssertionError as failure:
        print(f"release_test: FAILED: {failure}", file=sys.stderr)
        sys.exit(1)
