#!/usr/bin/env python3
"""Stages the assets the page packages (tiletrio.data) into OUT: the game's assets as they are,
but for the music, which is encoded again smaller (Ogg Vorbis, quality -1, about 45 kbit/s
stereo) with sox. Two 96 s tracks at the desktop's quality are 1.6 MB that no compression
shrinks, a third of the page's whole download; a phone's speaker loses little of them.
Only files that changed are written anew; files gone from the assets go from OUT.

Usage: python3 web/stage_assets.py ASSETS_DIR OUT_DIR
"""
import os
import shutil
import subprocess
import sys

MUSIC_QUALITY = "-1"


def newer(src, dst):
    return not os.path.exists(dst) or os.path.getmtime(dst) < os.path.getmtime(src)


def main():
    assets, out = sys.argv[1], sys.argv[2]
    if not shutil.which("sox"):
        print("stage_assets: sox is missing (scripts/web.sh installs it)", file=sys.stderr)
        return 1
    wanted = set()
    for root, _, files in os.walk(assets):
        rel = os.path.relpath(root, assets)
        os.makedirs(os.path.join(out, rel), exist_ok=True)
        for name in files:
            src = os.path.join(root, name)
            dst = os.path.normpath(os.path.join(out, rel, name))
            wanted.add(dst)
            if not newer(src, dst):
                continue
            if rel.split(os.sep)[0] == "Music" and name.endswith(".ogg"):
                subprocess.run(["sox", src, "-C", MUSIC_QUALITY, dst + ".tmp.ogg"], check=True)
                os.replace(dst + ".tmp.ogg", dst)
            else:
                shutil.copy2(src, dst + ".tmp")
                os.replace(dst + ".tmp", dst)
    for root, _, files in os.walk(out):
        for name in files:
            path = os.path.normpath(os.path.join(root, name))
            if path not in wanted:
                os.remove(path)
    return 0


if __name__ == "__main__":
    sys.exit(main())
