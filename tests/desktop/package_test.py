"""The Debian package: `build BUILD OUT NAME` makes it from the build tree with cpack into OUT (as
`cd build && cpack -G DEB` does, without touching the build tree), `lintian DEB` holds it to
lintian's checks: no error and no warning (the informational tags are printed, not held).
"""
import glob
import os
import shutil
import subprocess
import sys

def fail(message):
    print(f"package_test: FAILED: {message}", file=sys.stderr)
    sys.exit(1)


def build(tree, out, deb):
    shutil.rmtree(out, ignore_errors=True)
    done = subprocess.run(["cpack", "-G", "DEB", "-B", out, "--config", os.path.join(tree, "CPackConfig.cmake")],
                          capture_output=True, text=True, timeout=600)
    if done.returncode != 0:
        fail(f"cpack failed ({done.returncode}): {done.stdout[-2000:]} {done.stderr[-2000:]}")
    made = [os.path.basename(p) for p in glob.glob(os.path.join(out, "*.deb"))]
    if made != [deb]:
        fail(f"cpack made {made}, not {deb}")
    print(f"package_test: made {os.path.join(out, deb)}")


def lint(deb):
    done = subprocess.run(["lintian", "--tag-display-limit", "0", "--display-info", "--display-experimental", "--pedantic", deb],
                          capture_output=True, text=True, timeout=600)
    tags = [line for line in done.stdout.splitlines() if line[:3] in ("E: ", "W: ", "I: ", "P: ", "X: ")]
    print("\n".join(tags) or "lintian: no tags")
    held = [line for line in tags if line[:3] in ("E: ", "W: ")]
    if held:
        fail("lintian: " + "; ".join(held))
    if done.returncode not in (0, 1) or "E: " in done.stderr:
        fail(f"lintian did not run ({done.returncode}): {done.stderr.strip()}")
    print("package_test: lintian finds no error and no warning")
    return tags


if __name__ == "__main__":
    if len(sys.argv) == 5 and sys.argv[1] == "build":
        build(sys.argv[2], sys.argv[3], sys.argv[4])
    elif len(sys.argv) == 3 and sys.argv[1] == "lintian":
        lint(sys.argv[2])
    else:
        fail("usage: package_test.py build BUILD OUT NAME | lintian DEB|CHANGES")
