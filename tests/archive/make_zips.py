#!/usr/bin/env python3
"""Writes the archives the archive tests need beside what Info-ZIP zip makes.

make_zips.py dos OUT      members as a DOS or Windows archiver stores them, and Unix ones
make_zips.py hostile OUT  member names that try to leave the extraction root or do not fit
make_zips.py names OUT    member names with control characters and DOS separators
make_zips.py many OUT     200 members of many sizes, stored and deflated, under long names: a
                          central directory far larger than a read buffer
"""
import sys
import zipfile


def member(z, name, data, system, external, method=zipfile.ZIP_DEFLATED, date=(2001, 2, 3, 4, 5, 6)):
    info = zipfile.ZipInfo(name, date)
    info.create_system = system
    info.external_attr = external
    info.compress_type = method
    z.writestr(info, data)


def dos(out):
    with zipfile.ZipFile(out, "w") as z:
        member(z, "dos.txt", b"written on a handheld\r\n" * 40, 0, 0x20)
        member(z, "plain.txt", b"read-only bit alone", 0, 0x01, zipfile.ZIP_STORED)
        member(z, "hidsys.txt", b"hidden and system", 0, 0x27)
        member(z, "dosdir/", b"", 0, 0x10, zipfile.ZIP_STORED)
        member(z, "unixro.txt", b"read-only on unix", 3, 0o100444 << 16)
        member(z, "unixdir/", b"", 3, (0o40755 << 16) | 0x10, zipfile.ZIP_STORED)


def hostile(out):
    with zipfile.ZipFile(out, "w") as z:
        member(z, "../evil.txt", b"escaped", 3, 0o100644 << 16)
        member(z, "a/../../b.txt", b"escaped too", 3, 0o100644 << 16)
        member(z, "../updir/", b"", 3, (0o40755 << 16) | 0x10, zipfile.ZIP_STORED)
        member(z, "x" * 300, b"long name", 3, 0o100644 << 16)
        member(z, "ok.txt", b"fine", 3, 0o100644 << 16)


def names(out):
    with zipfile.ZipFile(out, "w") as z:
        member(z, "tab\there\nnewline.txt", b"odd", 3, 0o100644 << 16)
        member(z, "Music\\Jazz.ogg", b"music", 0, 0x20, zipfile.ZIP_STORED)


def many(out):
    with zipfile.ZipFile(out, "w") as z:
        for i in range(200):
            data = bytes((i * 7 + k * 13) % 251 for k in range((i * 997) % 20011))
            method = zipfile.ZIP_STORED if i % 3 == 0 else zipfile.ZIP_DEFLATED
            member(z, "member-%03d-of-the-quarterly-office-report.bin" % i, data, 3, 0o100644 << 16, method)


if __name__ == "__main__":
    {"dos": dos, "hostile": hostile, "names": names, "many": many}[sys.argv[1]](sys.argv[2])
