#!/usr/bin/python3
"""The built sites as a host serves them (no browser): files.json lists every file of the page and
the game with its true size and SHA-256 and the build's hash over them, the worker carries that
hash, and only the test site's program has the test and benchmark hooks.

    site_test.py --site build-web/site --test-site build-web/site-test
"""
import argparse
import hashlib
import json
import os
import sys

HOOKS = ("bonko_web_state", "bonko_web_tap_for", "bonko_web_bench_frames")


def sha256(path):
    with open(path, "rb") as f:
        return hashlib.sha256(f.read()).hexdigest()


def build_hash(listing):
    """The build's hash as the site build takes it: over "name size sha256" lines, the page's files
    first, then the game's under game/."""
    text = "".join(f"{f['name']} {f['size']} {f['sha256']}\n" for f in listing["site"])
    text += "".join(f"game/{f['name']} {f['size']} {f['sha256']}\n" for f in listing["game"])
    return hashlib.sha256(text.encode()).hexdigest()


def check_listing(site, problems):
    with open(os.path.join(site, "files.json")) as f:
        listing = json.load(f)
    where = os.path.basename(site.rstrip("/"))
    if set(listing) != {"build", "site", "game"}:
        problems.append(f"{where}: files.json has {sorted(listing)}")
        return None
    on_disk = sorted(os.path.relpath(os.path.join(d, n), site) for d, _, names in os.walk(site) for n in names)
    page_files = [n for n in on_disk if not n.startswith("game/") and n not in ("files.json", "sw.js")]
    listed = [f["name"] for f in listing["site"]]
    if listed != page_files:
        problems.append(f"{where}: files.json lists {listed}, the site has {page_files}")
    for f in listing["site"]:
        path = os.path.join(site, f["name"])
        if os.path.exists(path) and (f["size"] != os.path.getsize(path) or f["sha256"] != sha256(path)):
            problems.append(f"{where}: {f['name']} is not as files.json describes it")
    if sorted(f["name"] for f in listing["game"]) != ["Art.dat", "Music/Jazz.ogg", "Sounds.dat"]:
        problems.append(f"{where}: the game's files listed are {listing['game']}")
    for f in listing["game"]:
        path = os.path.join(site, "game", f["name"])
        want = (os.path.getsize(path), sha256(path)) if os.path.exists(path) else (0, "")
        if (f["size"], f["sha256"]) != want:
            problems.append(f"{where}: game/{f['name']} is {want}, files.json says {(f['size'], f['sha256'])}")
    if listing["build"] != build_hash(listing):
        problems.append(f"{where}: the build's hash {listing['build']} is not the hash over its files")
    with open(os.path.join(site, "sw.js")) as f:
        worker = f.read()
    if listing["build"] not in worker or "@BONKO_BUILD@" in worker:
        problems.append(f"{where}: sw.js does not carry the build's hash")
    return listing


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--site", required=True)
    parser.add_argument("--test-site", required=True)
    args = parser.parse_args()
    problems = []
    player = check_listing(args.site, problems)
    testing = check_listing(args.test_site, problems)
    if player and testing and player["build"] == testing["build"]:
        problems.append("the test site has the player's build hash")
    for site, want in ((args.site, False), (args.test_site, True)):
        with open(os.path.join(site, "bonko.js")) as f:
            program = f.read()
        for hook in HOOKS:
            if (hook in program) != want:
                problems.append(f"{site}: bonko.js {'lacks' if want else 'has'} the hook {hook}")
        if os.path.exists(os.path.join(site, "testing.js")) != want:
            problems.append(f"{site}: testing.js {'missing' if want else 'present'}")
        with open(os.path.join(site, "index.html")) as f:
            html = f.read()
        if ("testing.js" in html) != want:
            problems.append(f"{site}: index.html {'does not load' if want else 'loads'} testing.js")
        elif want and html.find("<script") != html.find('<script src="testing.js">'):
            problems.append(f"{site}: index.html loads a script before testing.js")
    for p in problems:
        print("site_test.py: " + p)
    if problems:
        sys.exit(1)
    print("site_test.py: both sites passed")


if __name__ == "__main__":
    main()
