"""The Debian source package as a packager builds it: a fresh copy of the source tree (the tracked
files, nothing built) as bonko-VERSION/, `dpkg-buildpackage -us -uc` (source and binary, Debian's
build flags, the package's own tests), lintian on the .changes (no error, no warning, and no
hardening tag left), `debian/rules clean` leaving the tree as it was, and the package unpacked
with dpkg-deb -x and started under Xvfb to the main menu.

usage: debian_build_test.py SOURCE_DIR SCRATCH_DIR VERSION SIM [--software-renderer]
JOBS in the environment sets the build's parallel jobs (DEB_BUILD_OPTIONS=parallel=N), 4 by default.
"""
import os
import shutil
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import xsession  # noqa: E402
from game_window_test import check  # noqa: E402
from installed_game_test import packaged  # noqa: E402
from package_test import lint  # noqa: E402
from readme_commands_test import fresh_copy  # noqa: E402
from xsession import TestFailure  # noqa: E402


def tree_files(tree):
    found = set()
    for top, dirs, files in os.walk(tree):
        for name in files + [d for d in dirs if os.path.islink(os.path.join(top, d))]:
            found.add(os.path.relpath(os.path.join(top, name), tree))
    return found


def main(source, scratch, version, sim, renderer):
    shutil.rmtree(scratch, ignore_errors=True)
    tree = os.path.join(scratch, f"bonko-{version}")
    fresh_copy(source, tree)
    before = tree_files(tree)
    env = dict(os.environ, DEB_BUILD_OPTIONS=f"parallel={os.environ.get('JOBS', '4')}")
    # Whatever the caller's session has, the package's build has no display and its own home, and
    # no PYTHONDONTWRITEBYTECODE to hide byte code the build would leave in the tree.
    for name in ("DISPLAY", "WAYLAND_DISPLAY", "DEB_BUILD_MAINT_OPTIONS", "CFLAGS", "CXXFLAGS", "LDFLAGS",
                 "PYTHONDONTWRITEBYTECODE"):
        env.pop(name, None)
    start = time.monotonic()
    done = subprocess.run(["dpkg-buildpackage", "-us", "-uc"], cwd=tree, env=env, capture_output=True, text=True,
                          timeout=2400)
    check(done.returncode == 0, f"dpkg-buildpackage failed ({done.returncode}): {(done.stdout + done.stderr)[-4000:]}")
    print(f"debian_build_test: dpkg-buildpackage took {time.monotonic() - start:.0f} s")
    check("tests passed" in done.stdout, "dh_auto_test ran no tests")
    for name in (f"bonko_{version}.dsc", f"bonko_{version}.tar.xz", f"bonko_{version}_amd64.deb",
                 f"bonko_{version}_amd64.changes"):
        check(os.path.isfile(os.path.join(scratch, name)), f"dpkg-buildpackage made no {name}")

    tags = lint(os.path.join(scratch, f"bonko_{version}_amd64.changes"))
    hardening = [t for t in tags if "hardening-" in t]
    check(not hardening, f"lintian still finds: {hardening}")

    clean = subprocess.run(["debian/rules", "clean"], cwd=tree, env=env, capture_output=True, text=True, timeout=300)
    check(clean.returncode == 0, f"debian/rules clean failed: {clean.stdout[-2000:]} {clean.stderr[-2000:]}")
    after = tree_files(tree)
    check(after == before, f"the build left {sorted(after - before)[:10]} and took {sorted(before - after)[:10]}")

    os.makedirs(os.path.join(scratch, "run"))
    packaged(sim, os.path.join(scratch, f"bonko_{version}_amd64.deb"), os.path.join(scratch, "run"), renderer)
    shutil.rmtree(scratch)
    print("debian_build_test: passed")


if __name__ == "__main__":
    try:
        main(os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2]), sys.argv[3], os.path.abspath(sys.argv[4]),
             xsession.renderer_env(sys.argv[5:]))
    except TestFailure as failure:
        print(f"debian_build_test: FAILED: {failure}", file=sys.stderr)
        sys.exit(1)
