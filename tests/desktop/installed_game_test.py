"""The game as a player gets it, installed two ways, each started under Xvfb to the main menu:

  install BUILD SIM [--software-renderer]
      `cmake --install BUILD --prefix SCRATCH`: the layout (the game directory in lib/bonko, the
      bin/bonko link, the desktop files, the manual page and the licences), then SCRATCH/bin/bonko.
  package BUILD SIM DEB [--software-renderer]
      the Debian package DEB (made by `package_test.py build`) unpacked with dpkg-deb -x into a
      scratch root: /usr/games/bonko and what Debian wants beside it, then ROOT/usr/games/bonko.
"""
import gzip
import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import xsession  # noqa: E402
from game_window_test import check  # noqa: E402
from to_menu import play_to_menu  # noqa: E402
from xsession import TestFailure  # noqa: E402

# What every install holds, beside the game directory.
SHARED = ["share/applications/net.larkwell.bonko.desktop", "share/metainfo/net.larkwell.bonko.metainfo.xml",
          "share/icons/hicolor/48x48/apps/net.larkwell.bonko.png",
          "share/icons/hicolor/scalable/apps/net.larkwell.bonko.svg", "share/man/man6/bonko.6.gz",
          "share/doc/bonko/NOTICE"]
GAME = ["lib/bonko/bonko", "lib/bonko/Art.dat", "lib/bonko/Sounds.dat", "lib/bonko/Music/Jazz.ogg"]


def has_files(prefix, names):
    missing = [n for n in names if not os.path.isfile(os.path.join(prefix, n))]
    check(not missing, f"not installed under {prefix}: {', '.join(missing)}")


def check_link(link, prefix):
    check(os.path.islink(link), f"{link} is not a link")
    target = os.readlink(link)
    check(not os.path.isabs(target), f"{link} points to the absolute {target}")
    check(os.path.realpath(link) == os.path.realpath(os.path.join(prefix, "lib/bonko/bonko")),
          f"{link} points to {target}, not to the game directory's executable")


def check_man_page(path):
    text = gzip.open(path).read().decode().replace("\\-", "-")  # roff writes a hyphen as \-
    for needed in ("--version", "--record", "--dump-state", "--show-fps", "settings.ini", "Ctrl+Q", "--scale",
                   "--fullscreen", "--window", "preferences.ini", "Keypad", "GAME CONTROLLERS"):
        check(needed in text, f"the manual page does not mention {needed}")


def installed(build, sim, scratch, renderer):
    prefix = os.path.join(scratch, "prefix")
    xsession.run(["cmake", "--install", build, "--prefix", prefix], os.environ, timeout=120)
    has_files(prefix, SHARED + GAME + ["share/doc/bonko/LICENSE"])
    check_link(os.path.join(prefix, "bin", "bonko"), prefix)
    check(not os.path.exists(os.path.join(prefix, "games")), "a plain install holds the package's games/")
    check(not os.path.exists(os.path.join(prefix, "share/doc/bonko/copyright")),
          "a plain install holds the package's Debian copyright")
    check_man_page(os.path.join(prefix, "share/man/man6/bonko.6.gz"))
    play_to_menu([os.path.join(prefix, "bin", "bonko")], sim, os.path.join(prefix, "lib/bonko"), scratch,
                 renderer)


def packaged(sim, deb, scratch, renderer):
    root = os.path.join(scratch, "root")
    xsession.run(["dpkg-deb", "-x", deb, root], os.environ, timeout=60)
    usr = os.path.join(root, "usr")
    has_files(usr, SHARED + GAME + ["share/doc/bonko/copyright", "share/doc/bonko/changelog.gz"])
    check_link(os.path.join(usr, "games", "bonko"), usr)
    check(not os.path.exists(os.path.join(usr, "bin")), "the package holds /usr/bin besides /usr/games")
    copyright_text = open(os.path.join(usr, "share/doc/bonko/copyright")).read()
    check(copyright_text.startswith("Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/"),
          "the package's copyright is not in the Debian machine-readable format")
    fields = subprocess.run(["dpkg-deb", "-f", deb, "Section", "Maintainer", "Depends"], capture_output=True,
                            text=True, check=True).stdout
    check("Section: games" in fields, f"the package is not in games: {fields}")
    for library in ("libsdl2-2.0-0", "libminizip1", "libvorbisidec1"):
        check(library in fields, f"the package does not depend on {library}: {fields}")
    check_man_page(os.path.join(usr, "share/man/man6/bonko.6.gz"))
    play_to_menu([os.path.join(usr, "games", "bonko")], sim, os.path.join(usr, "lib/bonko"), scratch, renderer)


def main(argv):
    mode, build, sim = argv[0], os.path.abspath(argv[1]), argv[2]
    renderer = xsession.renderer_env(argv)
    with tempfile.TemporaryDirectory() as scratch:
        if mode == "install":
            installed(build, sim, scratch, renderer)
        elif mode == "package":
            packaged(sim, argv[3], scratch, renderer)
        else:
            raise TestFailure(f"unknown mode {mode}")
    print(f"installed_game_test {mode}: passed")


if __name__ == "__main__":
    try:
        main(sys.argv[1:])
    except TestFailure as failure:
        print(f"installed_game_test: FAILED: {failure}", file=sys.stderr)
        sys.exit(1)
