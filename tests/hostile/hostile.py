#!/usr/bin/env python3
"""Damaged game directories, each played by bonko-sim to the end of a day and back to the menu.

    hostile.py SIM GAMEDIR [--all] [--jobs N] [--only SUBSTRING] [--list]

From the real Art.dat, Sounds.dat and Music/Jazz.ogg in GAMEDIR it makes game directories in which
one file is damaged: cut at every structure boundary (ZIP headers, names, data, central records,
end record; Ogg pages), bytes flipped, sizes and CRCs that lie, members with the directory or odd
attributes, "../" and absolute names, a member claiming gigabytes, a zip bomb, clips far past
the length of any real one, and non-files in the file's place (a FIFO, a directory, /dev/zero, an
8 GB sparse file). Without --all a representative subset runs (one case of each kind); --all runs
every cut and every flip.

Each case runs in a scratch working directory with its own TMPDIR and data directory and must:
exit 0, having reached the menu again (the script's expect lines); write no sanitizer report;
leave the working directory and TMPDIR empty and the game directory as it was; stay under 512 MB
resident; and end within 30 s. Prints one line per case and a summary; exits 1 when any fails.
"""
import argparse
import concurrent.futures
import os
import random
import shutil
import stat
import struct
import subprocess
import sys
import tempfile
import time
import zipfile

RSS_LIMIT_KB = 512 * 1024
TIME_LIMIT_S = 30
SANITIZER_WORDS = ("ERROR: AddressSanitizer", "ERROR: LeakSanitizer", "runtime error:",
                   "UndefinedBehaviorSanitizer", "AddressSanitizer:")

# A day played carefully to its end, the next day's introduction, the menu again, and Quit.
SCRIPT = """start-tick 4
until MainMenu 20000
tap 40 230
frame 20
tap 120 200
autoplay 40000 20 until state DayComplete
until DayIntro 20000
tap 225 10
frame 20
expect state MainMenu
tap 80 230
frame 20
expect state ended
"""

FILES = ("Art.dat", "Sounds.dat", "Music/Jazz.ogg")


# --- ZIP structure ----------------------------------------------------------------------------

def zip_layout(data):
    """Offsets of every structure boundary: (offset, label) pairs, in file order."""
    cuts = []
    eocd = data.rfind(b"PK\x05\x06")
    if eocd < 0:
        return cuts
    count, cd_size, cd_offset = struct.unpack_from("<HII", data, eocd + 10)
    at = 0
    k = 0
    while at < cd_offset and data[at:at + 4] == b"PK\x03\x04":
        name_len, extra_len = struct.unpack_from("<HH", data, at + 26)
        csize = struct.unpack_from("<I", data, at + 18)[0]
        cuts += [(at, f"local{k}"), (at + 30, f"local{k}-name"), (at + 30 + name_len, f"local{k}-extra"),
                 (at + 30 + name_len + extra_len, f"local{k}-data"),
                 (at + 30 + name_len + extra_len + csize // 2, f"local{k}-mid-data")]
        at += 30 + name_len + extra_len + csize
        k += 1
    at = cd_offset
    for i in range(count):
        if data[at:at + 4] != b"PK\x01\x02":
            break
        name_len, extra_len, comment_len = struct.unpack_from("<HHH", data, at + 28)
        cuts += [(at, f"central{i}"), (at + 46, f"central{i}-name")]
        at += 46 + name_len + extra_len + comment_len
    cuts += [(eocd, "end"), (eocd + 10, "end-counts"), (len(data) - 1, "last-byte")]
    return cuts


def central_records(data):
    """(offset of each central record, offset of its local header, its name)."""
    eocd = data.rfind(b"PK\x05\x06")
    count, _, cd_offset = struct.unpack_from("<HII", data, eocd + 10)
    out = []
    at = cd_offset
    for _ in range(count):
        name_len, extra_len, comment_len = struct.unpack_from("<HHH", data, at + 28)
        local = struct.unpack_from("<I", data, at + 42)[0]
        out.append((at, local, data[at + 46:at + 46 + name_len]))
        at += 46 + name_len + extra_len + comment_len
    return out


def patch_both(data, rec, central_field, local_field, fmt, value):
    """Writes `value` into a field of a member's central record and its local header."""
    central, local, _ = rec
    struct.pack_into(fmt, data, central + central_field, value)
    if local_field is not None:
        struct.pack_into(fmt, data, local + local_field, value)


def rebuild(data, change):
    """The archive written again member by member, `change(info, bytes)` giving each one's
    (ZipInfo, bytes) or None to leave it out; extra (ZipInfo, bytes) pairs from change(None, None)."""
    import io
    src = zipfile.ZipFile(io.BytesIO(bytes(data)))
    out = io.BytesIO()
    with zipfile.ZipFile(out, "w") as z:
        for info in src.infolist():
            got = change(info, src.read(info))
            if got:
                z.writestr(*got)
        for extra in change(None, None) or []:
            z.writestr(*extra)
    return out.getvalue()


def member_info(name, external, method=zipfile.ZIP_DEFLATED):
    info = zipfile.ZipInfo(name, (2005, 6, 7, 8, 9, 10))
    info.create_system = 3
    info.external_attr = external
    info.compress_type = method
    return info


# --- the cases --------------------------------------------------------------------------------

class Case:
    def __init__(self, name, target, kind, make, representative=False):
        self.name, self.target, self.kind, self.make, self.representative = name, target, kind, make, representative


def bytes_case(data):
    return lambda path: open(path, "wb").write(bytes(data))


def zip_cases(label, real, first_member, rng, all_cases):
    cases = []
    layout = zip_layout(real)
    for i, (offset, where) in enumerate(layout):
        rep = where in ("local0-data", "central0", "end")
        if all_cases or rep:
            cases.append(Case(f"{label}-cut-at-{where}", label, "cut", bytes_case(real[:offset]), rep))
    flips = 64 if all_cases else 2
    for i in range(flips):
        data = bytearray(real)
        for _ in range(1 + i % 8):
            at = rng.randrange(len(data))
            data[at] ^= 1 << rng.randrange(8)
        cases.append(Case(f"{label}-flipped-{i}", label, "flip", bytes_case(data), i == 0))
    # Flipped bytes in the headers alone, where a flip changes what a reader believes.
    records = central_records(real)
    for i in range(16 if all_cases else 1):
        data = bytearray(real)
        central, local, _ = records[rng.randrange(len(records))]
        base = local if i % 2 else central
        data[base + rng.randrange(4, 30)] ^= 0xFF
        cases.append(Case(f"{label}-header-flipped-{i}", label, "flip", bytes_case(data), i == 0))
    recs = central_records(real)
    first = recs[0]

    def lying(field_central, field_local, value, tag):
        data = bytearray(real)
        patch_both(data, first, field_central, field_local, "<I", value)
        return Case(f"{label}-{tag}", label, "lie", bytes_case(data), tag in ("crc-lies", "claims-gigabytes"))
    cases += [lying(16, 14, 0x12345678, "crc-lies"),
              lying(20, 18, 7, "compressed-size-lies-small"),
              lying(20, 18, len(real) * 4, "compressed-size-lies-large"),
              lying(24, 22, 1, "size-lies-small"),
              lying(24, 22, 0xFFFFFFF0, "claims-gigabytes"),
              lying(24, None, 0x7FFFFFFF, "central-size-lies")]
    data = bytearray(real)
    struct.pack_into("<I", data, first[0] + 42, len(real) - 10)  # local header offset lies
    cases.append(Case(f"{label}-offset-lies", label, "lie", bytes_case(data)))
    data = bytearray(real)
    eocd = data.rfind(b"PK\x05\x06")
    struct.pack_into("<HH", data, eocd + 8, 0xFFFF, 0xFFFF)  # a member count that lies
    cases.append(Case(f"{label}-count-lies", label, "lie", bytes_case(data)))

    def attributes(external, tag, rep=False):
        def change(info, body):
            if info is None:
                return []
            return (member_info(info.filename, external), body)
        return Case(f"{label}-{tag}", label, "attributes", bytes_case(rebuild(real, change)), rep)
    cases += [attributes(0x41ED0010, "members-are-directories", True),
              attributes(0o120777 << 16, "members-are-symlinks"),
              attributes(0o010644 << 16, "members-are-fifos"),
              attributes(0o020644 << 16, "members-are-devices"),
              attributes(0x27 | (0o100444 << 16), "members-hidden-system-read-only")]

    def names(tag, rename, extra=(), rep=False):
        def change(info, body):
            if info is None:
                return [(member_info(n, 0o100644 << 16), b"planted\n") for n in extra]
            return (member_info(rename(info.filename), 0o100644 << 16), body)
        return Case(f"{label}-{tag}", label, "names", bytes_case(rebuild(real, change)), rep)
    cases += [names("climbing-names", lambda n: "../" + n, ("../../planted", "a/../../planted"), True),
              names("absolute-names", lambda n: "/tmp/" + n, ("/tmp/bonko-planted",)),
              names("nested-names", lambda n: "deep/er/" + n),
              names("planted-beside", lambda n: n, ("../planted", "/planted", "dir/", "..\\win"))]

    # A zip bomb in the first member's place: 60 MB of zeros, deflated to about 60 KB.
    def bomb(info, body):
        if info is None:
            return []
        if info.filename == first_member:
            return (member_info(info.filename, 0o100644 << 16), bytes(60 << 20))
        return (member_info(info.filename, 0o100644 << 16), body)
    cases.append(Case(f"{label}-zip-bomb", label, "bomb", bytes_case(rebuild(real, bomb)), label == "Sounds.dat"))
    return cases


def ogg_pages(data):
    at = 0
    pages = []
    while True:
        at = data.find(b"OggS", at)
        if at < 0:
            return pages
        pages.append(at)
        at += 4


def ogg_crc(page):
    crc = 0
    for b in page:
        crc ^= b << 24
        for _ in range(8):
            crc = ((crc << 1) ^ 0x04C11DB7) & 0xFFFFFFFF if crc & 0x80000000 else (crc << 1) & 0xFFFFFFFF
    return crc


def music_cases(real, rng, all_cases):
    label = "Music/Jazz.ogg"
    cases = []
    pages = ogg_pages(real)
    for i, at in enumerate(pages):
        for where, offset in (("page", at), ("page-header", at + 14)):
            rep = i in (1, len(pages) // 2) and where == "page"
            if all_cases or rep:
                cases.append(Case(f"music-cut-at-{where}{i}", label, "cut", bytes_case(real[:offset]), rep))
    for i in range(64 if all_cases else 2):
        data = bytearray(real)
        for _ in range(1 + i % 8):
            data[rng.randrange(len(data))] ^= 1 << rng.randrange(8)
        cases.append(Case(f"music-flipped-{i}", label, "flip", bytes_case(data), i == 0))
    # The last page announcing a huge length, with a CRC that agrees (only the length lies).
    for granule, tag in ((1 << 40, "length-lies-huge"), (48 << 20, "length-past-the-bound")):
        data = bytearray(real)
        last = pages[-1]
        segments = data[last + 26]
        size = 27 + segments + sum(data[last + 27:last + 27 + segments])
        struct.pack_into("<q", data, last + 6, granule)
        struct.pack_into("<I", data, last + 22, 0)
        struct.pack_into("<I", data, last + 22, ogg_crc(bytes(data[last:last + size])))
        cases.append(Case(f"music-{tag}", label, "lie", bytes_case(data), True))
    data = bytearray(real)
    for at in pages:
        data[at + 22] ^= 0xFF  # every page's CRC wrong
    cases.append(Case("music-crcs-lie", label, "lie", bytes_case(data), True))
    cases.append(Case("music-not-ogg", label, "lie", bytes_case(b"not music\n" * 100)))
    return cases


def long_clips_cases(scratch):
    """25 silent clips of 24 minutes as the effects, and one as the music (cost without bounds:
    gigabytes and minutes)."""
    wav = os.path.join(scratch, "silence.wav")
    ogg = os.path.join(scratch, "silence.ogg")
    made = subprocess.run(["sox", "-n", "-r", "22050", "-c", "1", "-b", "16", wav, "trim", "0", "1440"],
                          capture_output=True).returncode == 0 and \
        subprocess.run(["oggenc", "-Q", "-q", "-1", "-o", ogg, wav], capture_output=True).returncode == 0
    if not made:
        return []
    clip = open(ogg, "rb").read()
    os.unlink(wav)

    def sounds(path):
        with zipfile.ZipFile(path, "w") as z:
            for name in SOUND_NAMES:
                z.writestr(member_info(name, 0o100644 << 16), clip)
    return [Case("Sounds.dat-24-minute-clips", "Sounds.dat", "long", sounds, True),
            Case("music-24-minutes", "Music/Jazz.ogg", "long", lambda p: shutil.copyfile(ogg, p), True)]


def non_file_cases():
    cases = []
    for target in FILES:
        short = "music" if target.startswith("Music") else target
        cases += [Case(f"{short}-is-a-fifo", target, "non-file", lambda p: os.mkfifo(p), True),
                  Case(f"{short}-is-a-directory", target, "non-file", lambda p: os.mkdir(p), True),
                  Case(f"{short}-is-dev-zero", target, "non-file", lambda p: os.symlink("/dev/zero", p)),
                  Case(f"{short}-is-sparse-8gb", target, "non-file",
                       lambda p: open(p, "wb").truncate(8 << 30), target == "Sounds.dat"),
                  Case(f"{short}-is-empty", target, "non-file", lambda p: open(p, "wb").close()),
                  Case(f"{short}-is-missing", target, "non-file", lambda p: None),
                  Case(f"{short}-is-unreadable", target, "non-file",
                       lambda p: (open(p, "wb").write(b"x"), os.chmod(p, 0))),
                  Case(f"{short}-is-a-dangling-link", target, "non-file",
                       lambda p: os.symlink("/nonexistent/bonko", p))]
    return cases


SOUND_NAMES = []


def all_cases(gamedir, scratch, every):
    rng = random.Random(2026)
    art = open(os.path.join(gamedir, "Art.dat"), "rb").read()
    sounds = open(os.path.join(gamedir, "Sounds.dat"), "rb").read()
    music = open(os.path.join(gamedir, "Music/Jazz.ogg"), "rb").read()
    SOUND_NAMES[:] = [info.filename for info in zipfile.ZipFile(os.path.join(gamedir, "Sounds.dat")).infolist()]
    art_first = zipfile.ZipFile(os.path.join(gamedir, "Art.dat")).infolist()[0].filename
    cases = zip_cases("Art.dat", art, art_first, rng, every)
    cases += zip_cases("Sounds.dat", sounds, SOUND_NAMES[0], rng, every)
    cases += music_cases(music, rng, every)
    cases += long_clips_cases(scratch)
    cases += non_file_cases()
    return cases


# --- running one case -------------------------------------------------------------------------

def listing(root):
    out = []
    for dirpath, dirnames, filenames in os.walk(root):
        for n in dirnames + filenames:
            p = os.path.join(dirpath, n)
            st = os.lstat(p)
            out.append((os.path.relpath(p, root), stat.S_IFMT(st.st_mode), st.st_size))
    return sorted(out)


def run_case(sim, gamedir, case, scratch_root):
    work = tempfile.mkdtemp(prefix="case-", dir=scratch_root)
    install, cwd, tmp, data = (os.path.join(work, d) for d in ("install", "cwd", "tmp", "data"))
    for d in (install, cwd, tmp, data, os.path.join(install, "Music")):
        os.makedirs(d, exist_ok=True)
    open(os.path.join(install, "bonko"), "w").close()
    for f in FILES:
        if f != case.target:
            os.symlink(os.path.join(gamedir, f), os.path.join(install, f))
    case.make(os.path.join(install, case.target))
    script = os.path.join(work, "day.sim")
    open(script, "w").write(SCRIPT)
    before = listing(install)
    env = dict(os.environ, TMPDIR=tmp)
    start = time.monotonic()
    err_path = os.path.join(work, "stderr")
    with open(err_path, "wb") as err, open(os.devnull, "wb") as out:
        # time(1) measures the game's own peak resident size (a child of this Python would count
        # the Python it was forked from); a case that runs far past the limit is killed.
        rss_path = os.path.join(work, "rss")
        proc = subprocess.Popen(["/usr/bin/time", "-f", "%M", "-o", rss_path, "--", sim, "--install-dir", install,
                                 "--data-dir", data, script], cwd=cwd, env=env, stdout=out, stderr=err)
        try:
            proc.wait(timeout=2 * TIME_LIMIT_S)
        except subprocess.TimeoutExpired:
            proc.kill()
            proc.wait()
    elapsed = time.monotonic() - start
    try:
        rss_kb = int(open(rss_path).read().split()[-1])
    except (OSError, ValueError, IndexError):
        rss_kb = 0
    stderr = open(err_path, "rb").read().decode("utf-8", "replace")
    problems = []
    if proc.returncode != 0:
        problems.append(f"exit {proc.returncode}")
    if any(w in stderr for w in SANITIZER_WORDS):
        problems.append("sanitizer report")
    if elapsed > TIME_LIMIT_S:
        problems.append(f"took {elapsed:.1f} s")
    if rss_kb > RSS_LIMIT_KB:
        problems.append(f"{rss_kb // 1024} MB resident")
    if os.listdir(cwd):
        problems.append(f"left {sorted(os.listdir(cwd))} in the working directory")
    if os.listdir(tmp):
        problems.append(f"left {sorted(os.listdir(tmp))} in TMPDIR")
    if listing(install) != before:
        problems.append("changed the game directory")
    result = (case.name, elapsed, rss_kb // 1024, problems, stderr)
    if not problems:
        subprocess.run(["chmod", "-R", "u+rwX", work], capture_output=True)
        shutil.rmtree(work, ignore_errors=True)
    else:
        result = result + (work,)
    return result


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("sim")
    ap.add_argument("gamedir")
    ap.add_argument("--all", action="store_true", help="every cut and flip, not one of each kind")
    ap.add_argument("--jobs", type=int, default=2)
    ap.add_argument("--only", default="", help="only cases whose name holds this")
    ap.add_argument("--list", action="store_true")
    args = ap.parse_args()
    sim, gamedir = os.path.abspath(args.sim), os.path.abspath(args.gamedir)
    scratch_root = tempfile.mkdtemp(prefix="bonko-hostile-")
    try:
        cases = all_cases(gamedir, scratch_root, args.all)
        if not args.all:
            cases = [c for c in cases if c.representative]
        cases = [c for c in cases if args.only in c.name]
        if args.list:
            for c in cases:
                print(c.kind, c.name)
            return 0
        start = time.monotonic()
        failed = 0
        worst_time = worst_rss = 0
        with concurrent.futures.ThreadPoolExecutor(max_workers=args.jobs) as pool:
            futures = [pool.submit(run_case, sim, gamedir, c, scratch_root) for c in cases]
            for f in concurrent.futures.as_completed(futures):
                name, elapsed, rss, problems, stderr, *kept = f.result()
                worst_time, worst_rss = max(worst_time, elapsed), max(worst_rss, rss)
                if problems:
                    failed += 1
                    print(f"FAIL {name}: {'; '.join(problems)} (kept in {kept[0]})")
                    print("  " + "\n  ".join(stderr.strip().splitlines()[-15:]))
                else:
                    print(f"ok   {name} ({elapsed:.1f} s, {rss} MB)")
                sys.stdout.flush()
        print(f"hostile.py: {len(cases) - failed} of {len(cases)} cases held; slowest {worst_time:.1f} s, "
              f"largest {worst_rss} MB resident; {time.monotonic() - start:.0f} s in all with {args.jobs} jobs")
        return 1 if failed else 0
    finally:
        # A failed case's directory is kept for a look; otherwise nothing stays.
        if not any(e.name.startswith("case-") for e in os.scandir(scratch_root)):
            shutil.rmtree(scratch_root, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
