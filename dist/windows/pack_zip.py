#!/usr/bin/env python3
"""Packs the Windows zip the same way from the same files, in whatever folder it is built.

usage: pack_zip.py STAGE FOLDER ZIP SOURCE

Packs STAGE/FOLDER into ZIP: the entries in name order, each with the same time (SOURCE_DATE_EPOCH, else
the last commit's of SOURCE, else 1980-01-01) and the same attributes, nothing of the build machine's.
The .txt files get Windows' line ends (CR LF), as Notepad and every Windows editor expect them.
"""
import os
import subprocess
import sys
import time
import zipfile


def entry_time(source):
    epoch = os.environ.get("SOURCE_DATE_EPOCH")
    if not epoch:
        try:
            epoch = subprocess.run(["git", "-C", source, "log", "-1", "--format=%ct"], capture_output=True,
                                   text=True, check=True).stdout.strip()
        except (OSError, subprocess.CalledProcessError):
            epoch = ""
    # A zip's times start in 1980 and are local times without a zone: the commit's time in UTC.
    stamp = time.gmtime(max(int(epoch) if epoch.isdigit() else 0, 315532800))
    return stamp[:6]


def main():
    if len(sys.argv) != 5:
        sys.exit(__doc__.strip())
    stage, folder, out, source = sys.argv[1:]
    when = entry_time(source)
    names = []
    for top, dirs, files in os.walk(os.path.join(stage, folder)):
        dirs.sort()
        for f in files:
            names.append(os.path.relpath(os.path.join(top, f), stage).replace(os.sep, "/"))
    names.sort()
    partial = out + ".part"
    with zipfile.ZipFile(partial, "w") as z:
        for name in names:
            with open(os.path.join(stage, name), "rb") as f:
                data = f.read()
            if name.lower().endswith(".txt"):
                data = data.replace(b"\r\n", b"\n").replace(b"\n", b"\r\n")
            info = zipfile.ZipInfo(name, when)
            info.compress_type = zipfile.ZIP_DEFLATED
            info.create_system = 0  # made on Windows' terms: no Unix owner or mode
            info.external_attr = 0
            z.writestr(info, data, compresslevel=9)
    os.replace(partial, out)


if __name__ == "__main__":
    main()
