#!/usr/bin/env python3
"""Stages the assets the page packages (tiletrio.data) into OUT: the game's assets as they are,
but for

  - the music, which is encoded again smaller (Ogg Vorbis, quality -1, one channel) with sox.
    Two 96 s tracks at the desktop's quality are 1.6 MB that no compression shrinks, a third of
    the page's whole download; in stereo at that quality they are 564 KB, in one channel 492 KB.
    A phone's speaker loses little of either. The sound effects likewise, at quality 0 and in
    their own channels (their attacks are short and sharp): 223 KB become 172 KB;
  - the levels (Tiled's JSON maps, .tmj) without the spaces and line breaks Tiled writes: the same
    values, 2.8 of 3.9 MB, 10 KB less with brotli;
  - no Comfortaa-Regular.ttf: the game draws no text in it (its layouts and code name the bold
    face only), and it is 135 KB;
  - the pictures, quantized to a palette within a visual budget (web/pictures.py): 2.0 MB of
    PNGs become about 0.85 MB; what was measured of each goes to OUT/../pictures.json;
  - the logo and the font that the page's own loading screen shows: the page fetches them
    anyway and hands them to the game (web/tiletrio.html), so they stay out of the package
    (staged to OUT/../page_assets for the page).

The assets come in three parts, so the game's first frame waits only for what it draws:

  - OUT, emscripten's package (tiletrio.data, in the module's file system before main runs):
    what the first frame reads, the settings (Config/) and the loading splash's layout with the
    pictures it names;
  - the game's late package (LATE_DIR/tiletrio.assets): everything else but the music, fetched
    once the first package and the module are in, while the module starts and the splash shows;
  - the music's (LATE_DIR/tiletrio.music), fetched after that: the music player starts its track
    when it arrives.

Only files that changed are written anew; files gone from the assets go from the staged folders.

Usage: python3 web/stage_assets.py ASSETS_DIR OUT_DIR LATE_DIR
"""
import json
import os
import shutil
import subprocess
import sys

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import late_package  # noqa: E402
import pictures  # noqa: E402

MUSIC_QUALITY = "-1"
SOUND_QUALITY = "0"
# Assets the game never reads, left out of the page's download.
NOT_PACKAGED = ("Font/Comfortaa-Regular.ttf",)
# Served beside the page for its loading screen, and handed from there to the game's file system.
PAGE_ASSETS = ("UI/Menu/logo.png", "Font/Comfortaa-Bold.ttf")


# The splash's layout, whose pictures the first frame draws.
SPLASH_LAYOUT = "Layout/load_scene.json"


def first_frame_files(assets):
    """The assets' paths the game's first frame reads: the settings, the splash's layout and the
    pictures it names (an "image" given as a path or as {"picture": path})."""
    wanted = {SPLASH_LAYOUT}
    for name in os.listdir(os.path.join(assets, "Config")):
        wanted.add("Config/" + name)

    def walk(node):
        if isinstance(node, dict):
            for key, value in node.items():
                picture = value.get("picture") if key == "image" and isinstance(value, dict) else value
                if key == "image" and isinstance(picture, str):
                    wanted.add(picture + ".png")
                walk(value)
        elif isinstance(node, list):
            for value in node:
                walk(value)
    with open(os.path.join(assets, SPLASH_LAYOUT), encoding="utf-8") as f:
        walk(json.load(f))
    return wanted


def newer(src, dst):
    return not os.path.exists(dst) or os.path.getmtime(dst) < os.path.getmtime(src)


def write_compact_json(src, dst):
    """The same JSON without spaces; a file that is not JSON goes as it is (the game says so)."""
    try:
        with open(src, encoding="utf-8") as f:
            text = json.dumps(json.load(f), separators=(",", ":"), ensure_ascii=False)
    except (ValueError, UnicodeDecodeError):
        shutil.copy2(src, dst + ".tmp")
        os.replace(dst + ".tmp", dst)
        return
    with open(dst + ".tmp", "w", encoding="utf-8") as f:
        f.write(text)
    os.replace(dst + ".tmp", dst)


def main():
    assets, out, late = sys.argv[1], sys.argv[2], sys.argv[3]
    if not shutil.which("sox"):
        print("stage_assets: sox is missing (scripts/web.sh installs it)", file=sys.stderr)
        return 1
    parent = os.path.dirname(os.path.abspath(out))
    page_dir = os.path.join(parent, "page_assets")
    game_dir, music_dir = os.path.join(parent, "assets_late"), os.path.join(parent, "assets_music")
    first = first_frame_files(assets)
    report_path = os.path.join(parent, "pictures.json")
    try:
        with open(report_path) as f:
            report = json.load(f)
    except (OSError, ValueError):
        report = {}
    why_not = pictures.available()
    if why_not:
        print(f"stage_assets: {why_not} (scripts/web.sh installs it); the pictures are packaged as they are", file=sys.stderr)
    wanted = set()
    for root, _, files in os.walk(assets):
        rel = os.path.relpath(root, assets)
        for name in files:
            src = os.path.join(root, name)
            key = os.path.normpath(os.path.join(rel, name)).replace(os.sep, "/")
            if key in NOT_PACKAGED:
                continue
            if key in PAGE_ASSETS:
                base = page_dir
            elif key in first:
                base = out
            else:
                base = music_dir if key.startswith("Music/") else game_dir
            dst = os.path.normpath(os.path.join(base, rel, name))
            os.makedirs(os.path.dirname(dst), exist_ok=True)
            wanted.add(dst)
            measured = report.get(key, {}).get("budget") == pictures.BUDGET
            if not newer(src, dst) and (not name.endswith(".png") or measured or why_not):
                continue
            encoding = {"Music": ["-C", MUSIC_QUALITY, "-c", "1"], "Sound": ["-C", SOUND_QUALITY]}.get(rel.split(os.sep)[0])
            if encoding and name.endswith(".ogg"):
                subprocess.run(["sox", src, *encoding, dst + ".tmp.ogg"], check=True)
                os.replace(dst + ".tmp.ogg", dst)
            elif name.endswith(".png") and not why_not:
                report[key] = pictures.shrink(src, dst)
            elif name.endswith(".tmj"):
                write_compact_json(src, dst)
            else:
                shutil.copy2(src, dst + ".tmp")
                os.replace(dst + ".tmp", dst)
    for folder in (out, page_dir, game_dir, music_dir):
        for root, _, files in os.walk(folder):
            for name in files:
                path = os.path.normpath(os.path.join(root, name))
                if path not in wanted:
                    os.remove(path)
    late_package.write(game_dir, os.path.join(late, "tiletrio.assets"))
    late_package.write(music_dir, os.path.join(late, "tiletrio.music"))
    if not why_not:
        with open(report_path + ".tmp", "w") as f:
            json.dump(dict(sorted(report.items())), f, indent=1)
        os.replace(report_path + ".tmp", report_path)
    return 0


if __name__ == "__main__":
    sys.exit(main())
