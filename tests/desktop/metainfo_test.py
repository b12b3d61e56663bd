"""The AppStream metainfo as a software centre reads it: `appstreamcli validate --pedantic` leaves
nothing, the component id is the lower-case id the desktop file, icons and launchable share, and
the controls it lists are the input the game takes.

AppStream before 1.0 (Debian 12 has 0.16) does not know <developer id=...>, the form that replaced
<developer_name>; from such a validator that one note is expected, and only that one.

usage: metainfo_test.py APPSTREAMCLI METAINFO DESKTOP_FILE
"""
import os
import re
import subprocess
import sys
import xml.etree.ElementTree as ET

CONTROLS = {"pointing", "keyboard", "touch", "gamepad"}


def main(appstreamcli, metainfo, desktop):
    faults = []
    done = subprocess.run([appstreamcli, "validate", "--pedantic", "--no-net", "--no-color", metainfo],
                          capture_output=True, text=True, timeout=120)
    version = subprocess.run([appstreamcli, "--version"], capture_output=True, text=True).stdout
    found = re.search(r"(\d+)\.(\d+)", version)
    old = found is not None and int(found.group(1)) < 1
    notes = [line for line in done.stdout.splitlines() if re.match(r"[EWIP]: ", line)]
    left = [n for n in notes if not (old and re.search(r"unknown-tag developer$", n))]
    if done.returncode != 0 or left:
        faults.append(f"appstreamcli validate --pedantic: {left or done.stdout + done.stderr}")

    root = ET.parse(metainfo).getroot()
    app_id = root.findtext("id")
    if app_id != app_id.lower():
        faults.append(f"the component id {app_id} is not lower case")
    if os.path.basename(metainfo) != f"{app_id}.metainfo.xml" or os.path.basename(desktop) != f"{app_id}.desktop":
        faults.append(f"the files are not named after {app_id}")
    if root.findtext("launchable") != f"{app_id}.desktop":
        faults.append("the launchable is not the desktop file")
    developer = root.find("developer")
    if developer is None or not developer.get("id") or not developer.findtext("name"):
        faults.append("no <developer> with an id and a name")
    if root.findtext("provides/binary") != "bonko":
        faults.append("it does not provide the binary bonko")
    controls = {c.text for c in root.findall("supports/control")}
    if controls != CONTROLS:
        faults.append(f"the controls {sorted(controls)}, not {sorted(CONTROLS)}")
    if root.find("content_rating[@type='oars-1.1']") is None:
        faults.append("no OARS content rating")

    with open(desktop) as f:
        entry = dict(line.rstrip("\n").split("=", 1) for line in f if "=" in line)
    if entry.get("Icon") != app_id:
        faults.append(f"the desktop file's icon is {entry.get('Icon')}, not {app_id}")
    # The window's class is the executable's name, which SDL sets; the launcher matches it.
    if entry.get("StartupWMClass") != "bonko":
        faults.append("the desktop file's StartupWMClass is not bonko")

    for fault in faults:
        print(f"metainfo_test: {fault}", file=sys.stderr)
    if faults:
        sys.exit(1)
    print(f"metainfo_test: {app_id} validates, the expected notes aside ({', '.join(notes) or 'no notes'})")


if __name__ == "__main__":
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    main(*sys.argv[1:])
