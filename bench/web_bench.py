#!/usr/bin/python3
"""The game in a browser against its peers, in one run (Debian's headless Chromium, from /proc):

- the CPU of the browser (every process of it) with the game in a round and in the menu, against
  a bare page that draws a changing 240 x 320 frame into a canvas at the same scale and rate
  (bench/web_peer.html, by 2D ImageData as the game does, and by a WebGL 565 texture);
- a hidden tab with the game: the CPU of its renderer, as a share of one core;
- the wasm frame (update + render + the display's end of frame) against the native typical frame
  of build/bench/frame_bench, run now;
- from navigation to the main menu against frame_bench's loading (init to menu, native);
- everything the page downloads, compressed as a server with gzip would send it.

    bench/web_bench.py [--site build-web/site] [--frame-bench build/bench/frame_bench] [--seconds 5]

Prints the figures and one RATIO line per target. Timings here are noisy (a shared machine): read
the ratios of one run, and run it again before believing a change.
"""
import argparse
import gzip
import os
import re
import shutil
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
        "return [Module._bonko_web_display_stat(0), Module._bonko_web_display_stat(2)]")


def native_figures(frame_bench):
    out = subprocess.run([frame_bench, "--benchmark_repetitions=1"], capture_output=True, text=True, timeout=600,
                         cwd=os.path.dirname(frame_bench))
    text = re.sub(r"\x1b\[[0-9;]*m", "", out.stdout)

    def median(name):
        m = re.search(rf"{name}\S*_median\s+([\d.]+) ns", text)
        return float(m.group(1)) if m else None
    return median("BM_Frame_Typical"), median("BM_Loading")


def start_round(d, url):
    web_test.open_game(d, url)
    web_test.mouse_tap(d, 40, 230)
    web_test.wait_state(d, "state", "DayIntro")
    web_test.mouse_tap(d, 120, 200)
    web_test.wait_state(d, "state", "Round")
    time.sleep(1)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--site", default=os.path.join(SOURCE, "build-web", "site"))
    parser.add_argument("--frame-bench", default=os.path.join(SOURCE, "build", "bench", "frame_bench"))
    parser.add_argument("--seconds", type=float, default=5)
    args = parser.parse_args()
    web_test.ARGS = argparse.Namespace(source=SOURCE, shots=tempfile.mkdtemp(prefix="bonko-bench-shots-"))
    secs = args.seconds

    native_frame_ns, native_loading_ns = native_figures(args.frame_bench)
    print(f"native frame_bench: typical frame {native_frame_ns / 1000:.1f} us, loading {native_loading_ns / 1e6:.1f} ms")

    work = tempfile.mkdtemp(prefix="bonko-bench-")
    site = os.path.join(work, "site")
    shutil.copytree(args.site, site)
    shutil.copy(os.path.join(HERE, "web_peer.html"), site)
    results = {}
    try:
        with served(site, seconds=900) as url:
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
                g0 = d.execute_script("return bonkoPage.audioGlitches")
                total, each = measure(d, secs)
                f1 = frame_figures(d)
                g1 = d.execute_script("return bonkoPage.audioGlitches")
                frames = f1[0] - f0[0]
                results["round"] = total
                print(f"game in a round: {100 * total:.1f} % of a core, {frames:.0f} frames, "
                      f"{g1 - g0} audio buffers late (ScriptProcessorNode, 2048 frames)")
                renderer = max(each, key=each.get)
                # The frame alone, as frame_bench times it: switches off (no audio), a thousand
                # paints of 16 ms in a row, timed in the page.
                web_test.mouse_tap(d, 230, 282)
                web_test.mouse_tap(d, 210, 282)
                web_test.wait_state(d, "musicEnabled", False)
                web_test.wait_state(d, "soundEnabled", False)
                quiet, _ = measure(d, secs)
                print(f"game in a round, both switches off (no sound): {100 * quiet:.1f} % of a core")
                runs = [d.execute_script("""
                    const e = Module._bonko_web_display_stat(2);
                    const all = Module._bonko_web_bench_frames(1000);
                    return [all, Module._bonko_web_display_stat(2) - e];""")
                        for _ in range(3)]
                best = min(runs)
                results["frame_ms"] = best[0] / 1000
                print(f"wasm frame, 1000 paints in a row: {1000 * results['frame_ms']:.1f} us a frame "
                      f"(update + render + end of frame), of which the end of frame (compare, convert, "
                      f"put into the canvas) {best[1]:.1f} us and update + render (the rest) {best[0] - best[1]:.1f} us")
                d.switch_to.new_window("tab")
                d.get("about:blank")
                time.sleep(1)
                _, each = measure(d, secs)
                results["hidden"] = each.get(renderer, 0.0)
                print(f"game in a hidden tab: its renderer {100 * results['hidden']:.2f} % of a core")
            with chromium() as d:
                web_test.open_game(d, url)
                time.sleep(0.5)
                total, _ = measure(d, secs)
                results["menu"] = total
                print(f"game in the menu: {100 * total:.1f} % of a core")
            loads = []
            for visit in range(2):
                with chromium() as d:
                    d.get(url)
                    seen = wait_for(d, "bonkoPage.started && JSON.parse(Module.UTF8ToString(Module._bonko_web_state()))"
                                       ".state === 'MainMenu' && [performance.now(), bonkoPage.startedAt]", step=0.01,
                                    what="the main menu")
                    loads.append(seen)
            results["navigation_ms"] = min(v[0] for v in loads)
            results["start_to_menu_ms"] = min(v[0] - v[1] for v in loads)
            print(f"navigation to the main menu: {', '.join(f'{v[0]:.0f}' for v in loads)} ms (fresh profiles), "
                  f"of which from the program's start: {', '.join(f'{v[0] - v[1]:.0f}' for v in loads)} ms")
    finally:
        shutil.rmtree(work, ignore_errors=True)

    sizes = []
    for dirpath, _, files in os.walk(args.site):
        for name in files:
            if name == "sw.js" or name.startswith("icon-") or name == "manifest.webmanifest":
                continue  # not fetched to play (the worker and the install icons come later)
            path = os.path.join(dirpath, name)
            with open(path, "rb") as f:
                raw = f.read()
            sizes.append((os.path.relpath(path, args.site), len(raw), len(gzip.compress(raw, 9))))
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
    ok &= ratio("wasm_frame_vs_native_frame", results["frame_ms"] * 1e6 / native_frame_ns, 2.0)
    ok &= ratio("navigation_to_menu_vs_native_loading", results["navigation_ms"] * 1e6 / native_loading_ns, 1.5)
    ok &= ratio("download_mb_gzip", total_packed / 1e6, 1.5)
    print(f"(peer by WebGL 565 texture against peer by 2D ImageData: {results['peer_webgl'] / results['peer_2d']:.3f})")
    sys.exit(0 if ok else 1)


if __name__ == "__main__":
    main()
