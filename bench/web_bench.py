#!/usr/bin/python3
"""The game in a browser against its peers, in one run (Debian's headless Chromium, from /proc):

- the CPU of the browser (every process of it) with the game in a round and in the menu (from 3 s
  after it came, for twice the measuring time), against a bare page that draws a changing
  240 x 320 frame into a canvas at the same scale and rate (bench/web_peer.html, by 2D ImageData
  as the game does, and by a WebGL 565 texture), and a blank page for the browser at rest;
- a hidden tab with the game: the CPU of its renderer, as a share of one core;
- the wasm frame against the native typical frame of build/bench/frame_bench, run now, like for
  like: the same typical round (bench/typical_round.h) played in the page by the test site's
  benchmark hook, update + render + present into the display's frame, as the native frame's present
  is a copy into memory; and (the old figure) the same with the display's end of frame (the rows
  that changed compared, converted and put into the canvas);
- from navigation to the main menu's first frame drawn into the canvas against the desktop game's
  start to its drawn menu on this machine, under Xvfb (build/game/bonko, found by bisecting the
  moment of an orderly close that --dump-state reports in the menu: the menu's first frame was
  presented before the close was read), and (the old figure) to the menu state seen by polling;
- everything the player's page downloads (build-web/site), compressed as a server with gzip would
  send it.

    bench/web_bench.py [--site build-web/site-test] [--player-site build-web/site]
                       [--frame-bench build/bench/frame_bench] [--game build/game/bonko] [--seconds 5]

The browsers play the test site (the player's site with the test hooks). Everything the run makes
goes into a temporary directory of its own, removed at the end.

Prints the figures and one RATIO line per target. Timings here are noisy (a shared machine): read
the ratios of one run, and run it again before believing a change.
"""
import argparse
import gzip
import json
import os
import re
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.dirname(HERE)
sys.path.insert(0, os.path.join(SOURCE, "tests", "web"))
from browser import chromium, served, state, wait_for  # noqa: E402
import web_test  # noqa: E402

TICK = os.sysconf("SC_CLK_TCK")


def descendants(pid):
    """Every process below `pid`, from the parent links of /proc."""
    children = {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat") as f:
                parent = int(f.read().rsplit(")", 1)[1].split()[1])
        except (OSError, ValueError, IndexError):
            continue
        children.setdefault(parent, []).append(int(entry))
    found, frontier = [], [pid]
    while frontier:
        kids = children.get(frontier.pop(), [])
        found += kids
        frontier += kids
    return found


def cpu_of(pids):
    """Seconds of CPU per process (user + system)."""
    out = {}
    for p in pids:
        try:
            with open(f"/proc/{p}/stat") as f:
                fields = f.read().rsplit(")", 1)[1].split()
            out[p] = (int(fields[11]) + int(fields[12])) / TICK
        except OSError:
            pass
    return out


def measure(driver, seconds):
    """CPU share of one core of the whole browser and of each of its processes over `seconds`."""
    root = driver.service.process.pid
    pids = descendants(root)
    before, start = cpu_of(pids), time.monotonic()
    time.sleep(seconds)
    after, wall = cpu_of(pids), time.monotonic() - start
    each = {p: (after[p] - before[p]) / wall for p in after if p in before}
    return sum(each.values()), each


def frame_figures(driver):
    return driver.execute_script(
        "return [bonkoTest.module._bonko_web_display_stat(0), bonkoTest.module._bonko_web_display_stat(2)]")


def native_figures(frame_bench):
    out = subprocess.run([frame_bench], capture_output=True, text=True, timeout=900,
                         cwd=os.path.dirname(frame_bench))
    text = re.sub(r"\x1b\[[0-9;]*m", "", out.stdout)

    def median(name):
        m = re.search(rf"{name}\S*_median\s+([\d.]+) ns", text)
        return float(m.group(1)) if m else None
    return median("BM_Frame_Typical"), median("BM_Loading")


def desktop_loading_ms(game, tries=3):
    """The desktop game's start to its main menu under a private Xvfb, in ms: the least delay after
    which an orderly close (SIGTERM) finds the game in its menu, bisected; the median of `tries`.
    A temporary home, so that no player's settings are touched; SDL's dummy audio."""
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", "1", "-screen", "0", "1024x768x24", "-nolisten", "tcp"],
                            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    try:
        display = ":" + xvfb.stdout.readline().strip()
        home = tempfile.mkdtemp(prefix="home-")
        env = dict(os.environ, DISPLAY=display, HOME=home, XDG_DATA_HOME=home, XDG_CONFIG_HOME=home,
                   SDL_AUDIODRIVER="dummy")

        def in_menu_after(ms):
            dump = os.path.join(home, "state.json")
            if os.path.exists(dump):
                os.remove(dump)
            p = subprocess.Popen([game, "--dump-state", dump], env=env, stdout=subprocess.DEVNULL,
                                 stderr=subprocess.DEVNULL)
            time.sleep(ms / 1000)
            p.send_signal(signal.SIGTERM)
            p.wait(timeout=30)
            # Closed before the game set up its window, it wrote no state: not in the menu either.
            if not os.path.exists(dump):
                return False
            with open(dump) as f:
                return json.load(f)["state"] == "MainMenu"

        found = []
        for _ in range(tries):
            lo, hi = 0.0, 2000.0
            if not in_menu_after(hi):
                raise RuntimeError(f"{game} did not reach its menu in {hi:.0f} ms")
            while hi - lo > 5:
                mid = (lo + hi) / 2
                if in_menu_after(mid):
                    hi = mid
                else:
                    lo = mid
            found.append(hi)
        shutil.rmtree(home, ignore_errors=True)
        return statistics.median(found)
    finally:
        xvfb.terminate()
        xvfb.wait()


# Put into every page before its own scripts: the moment (ms from navigation) of the first frame put
# into the canvas while the game is in its menu, the menu's first drawn frame.
MENU_DRAWN_PROBE = """
(() => {
  const put = CanvasRenderingContext2D.prototype.putImageData;
  CanvasRenderingContext2D.prototype.putImageData = function (...args) {
    put.apply(this, args);
    if (window.bonkoMenuDrawn === undefined && window.bonkoTest && bonkoTest.page.state().state === 'MainMenu')
      window.bonkoMenuDrawn = performance.now();
  };
})();"""


def start_round(d, url):
    web_test.open_game(d, url)
    web_test.mouse_tap(d, 40, 230)
    web_test.wait_state(d, "state", "DayIntro")
    web_test.mouse_tap(d, 120, 200)
    web_test.wait_state(d, "state", "Round")
    time.sleep(1)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--site", default=os.path.join(SOURCE, "build-web", "site-test"))
    parser.add_argument("--player-site", default=os.path.join(SOURCE, "build-web", "site"))
    parser.add_argument("--frame-bench", default=os.path.join(SOURCE, "build", "bench", "frame_bench"))
    parser.add_argument("--game", default=os.path.join(SOURCE, "build", "game", "bonko"))
    parser.add_argument("--seconds", type=float, default=5)
    args = parser.parse_args()
    # Everything the run makes, the browsers' and the X server's own leftovers included, goes into
    # one temporary directory of its own, removed at the end whatever happens.
    private = tempfile.mkdtemp(prefix="bonko-bench-")
    os.environ["TMPDIR"] = private
    tempfile.tempdir = private
    try:
        ok = run(args)
    finally:
        shutil.rmtree(private, ignore_errors=True)
    sys.exit(0 if ok else 1)


def run(args):
    web_test.ARGS = argparse.Namespace(source=SOURCE, shots=tempfile.mkdtemp(prefix="shots-"))
    secs = args.seconds

    native_frame_ns, native_loading_ns = native_figures(args.frame_bench)
    print(f"native frame_bench: typical frame {native_frame_ns / 1000:.1f} us, loading {native_loading_ns / 1e6:.1f} ms "
          f"(the CPU alone)")
    desktop_ms = desktop_loading_ms(args.game)
    print(f"desktop game ({args.game}) under Xvfb, its start to its main menu: {desktop_ms:.0f} ms")

    work = tempfile.mkdtemp(prefix="served-")
    site = os.path.join(work, "site")
    shutil.copytree(args.site, site)
    shutil.copy(os.path.join(HERE, "web_peer.html"), site)
    results = {}
    try:
        with served(site, seconds=900) as url:
            with chromium() as d:
                d.get("about:blank")
                time.sleep(1)
                total, _ = measure(d, secs)
                print(f"a blank page (the browser at rest): {100 * total:.1f} % of a core")
            for mode in ("2d", "webgl"):
                with chromium() as d:
                    d.get(url + "web_peer.html?mode=" + mode)
                    time.sleep(1)
                    f0, m0 = d.execute_script("return [peerFrames, peerMs]")
                    total, _ = measure(d, secs)
                    f1, m1 = d.execute_script("return [peerFrames, peerMs]")
                    results["peer_" + mode] = total
                    print(f"peer page ({mode}): {100 * total:.1f} % of a core, {f1 - f0} frames, "
                          f"{(m1 - m0) / max(1, f1 - f0):.3f} ms a frame drawing")
            with chromium() as d:
                start_round(d, url)
                f0 = frame_figures(d)
                g0 = d.execute_script("return bonkoTest.page.audioGlitches")
                total, each = measure(d, secs)
                f1 = frame_figures(d)
                g1 = d.execute_script("return bonkoTest.page.audioGlitches")
                frames = f1[0] - f0[0]
                results["round"] = total
                print(f"game in a round: {100 * total:.1f} % of a core, {frames:.0f} frames, "
                      f"{g1 - g0} audio buffers late (ScriptProcessorNode, 2048 frames)")
                renderer = max(each, key=each.get)
                # Both switches off, as the typical round has them: the round without its sound.
                web_test.mouse_tap(d, 230, 282)
                web_test.mouse_tap(d, 210, 282)
                web_test.wait_state(d, "musicEnabled", False)
                web_test.wait_state(d, "soundEnabled", False)
                quiet, _ = measure(d, secs)
                print(f"game in a round, both switches off (no sound): {100 * quiet:.1f} % of a core")
                d.switch_to.new_window("tab")
                d.get("about:blank")
                time.sleep(1)
                # Twice as long: the kernel counts CPU time in hundredths of a second.
                _, each = measure(d, 2 * secs)
                results["hidden"] = each.get(renderer, 0.0)
                print(f"game in a hidden tab (for {2 * secs:.0f} s): its renderer {100 * results['hidden']:.2f} % of a core")
            with chromium() as d:
                web_test.open_game(d, url)
                # The menu as it stays: past the first seconds, in which the browser compiles the
                # program's hot code again in the background, and long enough to take in the
                # speech bubbles that come and go.
                time.sleep(3)
                total, _ = measure(d, 2 * secs)
                results["menu"] = total
                print(f"game in the menu (from 3 s after it came, for {2 * secs:.0f} s): {100 * total:.1f} % of a core")
                # The typical round of frame_bench, played by the page's hook from this menu: batches
                # of frames, the first ones dropped (the browser compiles the hot code again meanwhile).
                batches = [d.execute_script("""
                    const e = bonkoTest.module._bonko_web_display_stat(2);
                    const all = bonkoTest.module._bonko_web_bench_frames(400);
                    return [all / 400, (bonkoTest.module._bonko_web_display_stat(2) - e) / 400];""") for _ in range(30)][5:]
                if any(b[0] < 0 for b in batches):
                    raise RuntimeError("the page's typical round did not stay typical")
                frame = statistics.median(b[0] for b in batches)
                end = statistics.median(b[1] for b in batches)
                rest = statistics.median(b[0] - b[1] for b in batches)
                results["frame_ms"], results["frame_rest_ms"] = frame, rest
                print(f"wasm typical frame (median of {len(batches)} batches of 400): {1000 * frame:.1f} us "
                      f"(fastest batch {1000 * min(b[0] for b in batches):.1f} us); of which the display's end "
                      f"of frame (rows compared, converted, put into the canvas) {1000 * end:.1f} us and "
                      f"update + render + present into the display's frame {1000 * rest:.1f} us")
            loads = []
            for visit in range(2):
                with chromium() as d:
                    d.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument", {"source": MENU_DRAWN_PROBE})
                    d.get(url)
                    # [the menu seen by polling its state, the program's start], ms from navigation.
                    seen = wait_for(d, "window.bonkoTest && bonkoTest.page.state()"
                                       ".state === 'MainMenu' && [performance.now(), bonkoTest.page.startedAt]", step=0.01,
                                    what="the main menu")
                    drawn = wait_for(d, "window.bonkoMenuDrawn", what="the menu's first drawn frame")
                    loads.append((seen[0], drawn, seen[1]))
            results["navigation_ms"] = min(v[0] for v in loads)
            results["navigation_drawn_ms"] = min(v[1] for v in loads)
            print(f"navigation to the main menu's first drawn frame: {', '.join(f'{v[1]:.0f}' for v in loads)} ms "
                  f"(fresh profiles), of which from the program's start: {', '.join(f'{v[1] - v[2]:.0f}' for v in loads)} ms; "
                  f"to the menu state seen by polling (the old figure): {', '.join(f'{v[0]:.0f}' for v in loads)} ms")
    finally:
        shutil.rmtree(work, ignore_errors=True)

    sizes = []
    for dirpath, _, files in os.walk(args.player_site):
        for name in files:
            if name == "sw.js" or name.startswith("icon-") or name == "manifest.webmanifest":
                continue  # not fetched to play (the worker and the install icons come later)
            path = os.path.join(dirpath, name)
            with open(path, "rb") as f:
                raw = f.read()
            sizes.append((os.path.relpath(path, args.player_site), len(raw), len(gzip.compress(raw, 9))))
    for name, raw, packed in sorted(sizes):
        print(f"download: {name:20} {raw:8d} bytes, {packed:8d} gzip")
    total_packed = sum(p for _, _, p in sizes)
    print(f"download: everything {sum(r for _, r, _ in sizes)} bytes, {total_packed} gzip")

    def ratio(name, value, limit, op="<="):
        ok = value <= limit if op == "<=" else value < limit
        print(f"RATIO {name} {value:.3f} {op}{limit} {'PASS' if ok else 'FAIL'}")
        return ok
    ok = True
    ok &= ratio("round_cpu_vs_bare_page", results["round"] / results["peer_2d"], 1.3)
    ok &= ratio("menu_cpu_vs_bare_page", results["menu"] / results["peer_2d"], 0.2)
    ok &= ratio("hidden_tab_share_of_a_core", results["hidden"], 0.01, "<")
    # Like for like: the native frame's present is a copy into the display's memory; the wasm frame
    # is taken without the display's end of frame (rows compared, converted, put into the canvas),
    # which the native benchmark has no counterpart of.
    ok &= ratio("wasm_frame_vs_native_frame", results["frame_rest_ms"] * 1e6 / native_frame_ns, 2.0)
    ok &= ratio("navigation_to_drawn_menu_vs_desktop_start_to_menu", results["navigation_drawn_ms"] / desktop_ms, 1.5)
    ok &= ratio("download_mb_gzip", total_packed / 1e6, 1.5)
    print(f"(the old figures: the whole wasm frame, its end of frame included, against the native frame: "
          f"{results['frame_ms'] * 1e6 / native_frame_ns:.3f}; navigation to the menu state seen by polling "
          f"against the desktop: {results['navigation_ms'] / desktop_ms:.3f})")
    print(f"(navigation to the drawn menu against frame_bench's loading, the CPU alone: "
          f"{results['navigation_drawn_ms'] * 1e6 / native_loading_ns:.3f})")
    print(f"(peer by WebGL 565 texture against peer by 2D ImageData: {results['peer_webgl'] / results['peer_2d']:.3f})")
    return ok


if __name__ == "__main__":
    main()
