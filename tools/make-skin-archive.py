#!/usr/bin/env python3
"""Packs the skin files into the archive embedded as resource ZIPRES 106.

usage: make-skin-archive.py OUTPUT.zip FILE...

XML skins are deflated, images stored as they are. Fixed time stamps keep the
archive identical from build to build.
"""
import os
import sys
import zipfile


def main(argv):
    if len(argv) < 3:
        sys.exit(__doc__)
    output, files = argv[1], argv[2:]
    tmp = output + ".tmp"
    with zipfile.ZipFile(tmp, "w") as archive:
        for path in files:
            name = os.path.basename(path)
            info = zipfile.ZipInfo(name, date_time=(2020, 1, 1, 0, 0, 0))
            info.compress_type = zipfile.ZIP_DEFLATED if name.lower().endswith(".xml") else zipfile.ZIP_STORED
            info.external_attr = 0o644 << 16
            with open(path, "rb") as f:
                archive.writestr(info, f.read())
    os.replace(tmp, output)


if __name__ == "__main__":
    main(sys.argv)
