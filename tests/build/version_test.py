"""Every place that names the game's version holds the project's one version (CMake's
project(VERSION)): the header the About box and --version print from, the Debian changelog's top
entry (with the metainfo's release on the same day), the metainfo's newest release, the page's
manifest if it names one, and the artefact names the README and the release scripts use.

usage: version_test.py VERSION SOURCE_DIR VERSION_HEADER
"""
import datetime
import email.utils
import json
import os
import re
import sys
import xml.etree.ElementTree as ET


def main(version, source, header):
    faults = []

    def expect(what, found):
        if found != version:
            faults.append(f"{what} names version {found!r}, the project {version!r}")

    with open(header) as f:
        defined = re.search(r'#define BONKO_VERSION "([^"]*)"', f.read())
    expect(header, defined and defined.group(1))

    with open(os.path.join(source, "debian/changelog")) as f:
        changelog = f.read()
    top = re.match(r"bonko \(([^)]+)\) ", changelog)
    expect("debian/changelog's top entry", top and top.group(1))
    signed = re.search(r"^ -- .+?  (.+)$", changelog, re.M)
    entry_day = email.utils.parsedate_to_datetime(signed.group(1)).date() if signed else None

    metainfo = ET.parse(os.path.join(source, "desktop/net.larkwell.bonko.metainfo.xml"))
    releases = metainfo.findall("./releases/release")
    if not releases:
        faults.append("the metainfo lists no release")
    else:
        newest = releases[0]
        expect("the metainfo's newest release", newest.get("version"))
        day = datetime.date.fromisoformat(newest.get("date", "0000-00-00"))
        if day != entry_day:
            faults.append(f"the metainfo's release is dated {day}, the changelog's entry {entry_day}")
        if newest.find("description") is None:
            faults.append("the metainfo's newest release has no description")

    with open(os.path.join(source, "platform/web/page/manifest.webmanifest")) as f:
        manifest = json.load(f)
    if "version" in manifest:
        expect("the page's manifest", manifest["version"])

    # The artefacts as the README and the release scripts name them.
    patterns = [r"bonko_([0-9][0-9A-Za-z.~+]*)_amd64\.deb", r"bonko-web-([0-9][0-9A-Za-z.~+]*)\.zip",
                r"bonko-([0-9][0-9A-Za-z.~+]*)\.tar\.gz"]
    for name in ("README.md", "desktop/bonko.6", "scripts/release.sh", "scripts/web.sh"):
        path = os.path.join(source, name)
        if not os.path.exists(path):
            continue
        with open(path) as f:
            text = f.read()
        for pattern in patterns:
            for found in re.findall(pattern, text):
                expect(f"{name} ({pattern})", found.rstrip("."))

    for fault in faults:
        print(f"version_test: {fault}", file=sys.stderr)
    if faults:
        sys.exit(1)
    print(f"version_test: every place names {version}")


if __name__ == "__main__":
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    main(*sys.argv[1:])
