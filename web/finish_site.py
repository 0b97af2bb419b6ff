#!/usr/bin/env python3
"""Finishes the built page in SITE (build/web/site) after the module is linked into GAME
(build/web/out):

  - the game's five files (tiletrio.js, .wasm, .data, .assets, .music) under names that carry a digest of their
    content (tiletrio-<digest>.js, ...), so that one version's page never loads another's files;
    older versions' files go from SITE;
  - the page itself (web/tiletrio.html with its loader, web/loader.js, and this version's file
    names and sizes written in);
  - the app's icons, drawn from the game's logo on the sky of its backgrounds (rsvg-convert)
    and quantized within a visual budget (web/pictures.py), and the logo and font the page's
    own screens show, which the page hands to the game as well (staged by web/stage_assets.py);
  - the web app manifest (tiletrio.webmanifest);
  - cloud.json, {"address": ""}: the cloud save at the page's own origin, unless the host has
    put its own there (which stays);
  - the offline copy's worker (sw.js) with this build's version: a digest of every file it keeps,
    and that version alone in version.txt;
  - beside each file over 1 KiB that they shrink a brotli (.br) and a gzip (.gz) copy, for
    servers that send them as they are (web/serve.py, or nginx's gzip_static and brotli_static).

Usage: python3 web/finish_site.py SOURCE_DIR SITE_DIR --game GAME_DIR [--page-assets DIR] [--salt TEXT]
(--salt makes a version of its own from the same files: the browser test's deploys).
"""
import argparse
import base64
import hashlib
import json
import os
import re
import shutil
import subprocess
import sys

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import pictures  # noqa: E402

ICONS = {  # file: (size, the logo's share of the width)
    "icon-180.png": (180, 0.86),
    "icon-192.png": (192, 0.86),
    "icon-512.png": (512, 0.86),
    # Launchers cut maskable icons to a circle or a rounded square: the logo keeps to the middle.
    "icon-maskable-512.png": (512, 0.66),
}
THEME, BACKGROUND = "#2b1d5c", "#79b8f3"
COMPRESS_OVER = 1024
# The module's loader, the module, what the first frame reads, and the late packages: the rest
# of the game's assets and the music (web/stage_assets.py).
GAME_FILES = (("js", "tiletrio.js"), ("wasm", "tiletrio.wasm"), ("data", "tiletrio.data"),
              ("assets", "tiletrio.assets"), ("music", "tiletrio.music"))
VERSIONED = re.compile(r"^tiletrio-[0-9a-f]{12}\.(js|wasm|data|assets|music)(\.br|\.gz)?$")
NOT_KEPT = ("sw.js", "version.txt", "tiletrio.html")  # the worker and what names the version
# The host's own setting, never part of a version nor of the offline copy (web/pre.js reads it).
HOST_FILES = ("cloud.json",)
DEFAULT_CLOUD = b'{"address": ""}\n'  # "": the cloud save at the page's own origin
# Staged out of the package (web/stage_assets.py): the page shows them and hands them to the game.
PAGE_FILES = {"UI/Menu/logo.png": ("logo.png", "logo"), "Font/Comfortaa-Bold.ttf": ("Comfortaa-Bold.ttf", "font")}


def write_if_changed(path, data):
    if os.path.exists(path):
        with open(path, "rb") as f:
            if f.read() == data:
                return
    with open(path + ".tmp", "wb") as f:
        f.write(data)
    os.replace(path + ".tmp", path)


def draw_icons(source, site, page_assets):
    logo_path = os.path.join(source, "assets", "UI", "Menu", "logo.png")
    with open(logo_path, "rb") as f:
        logo = base64.b64encode(f.read()).decode()
    logo_w, logo_h = 940, 420
    shrinkable = pictures.available() is None
    for name, (size, share) in ICONS.items():
        w = size * share
        h = w * logo_h / logo_w
        svg = f"""<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="{size}" height="{size}">
<defs><linearGradient id="sky" x1="0" y1="0" x2="0" y2="1">
<stop offset="0" stop-color="#a0e7f6"/><stop offset="0.5" stop-color="#79b8f3"/><stop offset="1" stop-color="#8a7ee8"/>
</linearGradient></defs>
<rect width="{size}" height="{size}" fill="url(#sky)"/>
<image x="{(size - w) / 2:.2f}" y="{(size - h) / 2:.2f}" width="{w:.2f}" height="{h:.2f}" xlink:href="data:image/png;base64,{logo}"/>
</svg>"""
        out = subprocess.run(["rsvg-convert", "-w", str(size), "-h", str(size), "-f", "png"],
                             input=svg.encode(), stdout=subprocess.PIPE, check=True).stdout
        drawn = os.path.join(os.path.dirname(os.path.abspath(page_assets)), "icons", name)
        os.makedirs(os.path.dirname(drawn), exist_ok=True)
        same = False
        if os.path.exists(drawn):
            with open(drawn, "rb") as f:
                same = f.read() == out
        if not same or not os.path.exists(os.path.join(site, name)):
            write_if_changed(drawn, out)
            if shrinkable:
                pictures.shrink(drawn, os.path.join(site, name))
            else:
                write_if_changed(os.path.join(site, name), out)
    # The loading screen's logo and font, the same files the game takes from the page.
    for src, (dst, _) in PAGE_FILES.items():
        with open(os.path.join(page_assets, src), "rb") as f:
            write_if_changed(os.path.join(site, dst), f.read())


def write_manifest(site):
    manifest = {
        "name": "Tile Trio",
        "short_name": "Tile Trio",
        "description": "Match three tiles of a kind to clear the board.",
        "start_url": "tiletrio.html",
        "scope": "./",
        "display": "standalone",
        "orientation": "portrait",
        "theme_color": THEME,
        "background_color": BACKGROUND,
        "icons": [
            {"src": "icon-192.png", "sizes": "192x192", "type": "image/png", "purpose": "any"},
            {"src": "icon-512.png", "sizes": "512x512", "type": "image/png", "purpose": "any"},
            {"src": "icon-maskable-512.png", "sizes": "512x512", "type": "image/png", "purpose": "maskable"},
        ],
    }
    write_if_changed(os.path.join(site, "tiletrio.webmanifest"), (json.dumps(manifest, indent=1) + "\n").encode())


def copy_game(game, site, salt):
    """The linked game's files under digest names; returns {kind: name}."""
    contents = {}
    digest = hashlib.sha256(salt.encode())
    for kind, name in GAME_FILES:
        with open(os.path.join(game, name), "rb") as f:
            contents[kind] = f.read()
        digest.update(hashlib.sha256(contents[kind]).digest())
    tag = digest.hexdigest()[:12]
    names = {kind: f"tiletrio-{tag}.{kind}" for kind, _ in GAME_FILES}
    for kind, name in names.items():
        path = os.path.join(site, name)
        fresh = not os.path.exists(path)
        write_if_changed(path, contents[kind])
        if fresh:
            reuse_compressed(site, kind, path, contents[kind])
    for old in os.listdir(site):
        unversioned = old.split(".")[0] == "tiletrio" and not old.startswith("tiletrio.html")
        if unversioned or (VERSIONED.match(old) and old.split(".")[0] != f"tiletrio-{tag}"):
            os.remove(os.path.join(site, old))
    return names


def reuse_compressed(site, kind, path, content):
    """A file under a new name with the content of one already here (a version that changed
    only elsewhere) takes that one's compressed copies instead of compressing anew."""
    for other in sorted(os.listdir(site)):
        full = os.path.join(site, other)
        if full == path or not VERSIONED.match(other) or not other.endswith("." + kind):
            continue
        if os.path.getsize(full) != len(content):
            continue
        with open(full, "rb") as f:
            if f.read() != content:
                continue
        for suffix in (".br", ".gz"):
            if os.path.exists(full + suffix):
                shutil.copyfile(full + suffix, path + suffix + ".tmp")
                os.replace(path + suffix + ".tmp", path + suffix)  # newer than the file: kept
        return


def kept_files(site):
    return sorted(n for n in os.listdir(site)
                  if not n.endswith((".br", ".gz", ".tmp")) and n not in ("sw.js", "version.txt") + HOST_FILES
                  and os.path.isfile(os.path.join(site, n)))


def site_version(source, site, salt):
    """A digest of every file the page keeps but the page itself, of the page's sources and of
    the salt: what version.txt says and the page knows itself by."""
    digest = hashlib.sha256(salt.encode())
    for name in [n for n in kept_files(site) if n not in NOT_KEPT]:
        digest.update(name.encode() + b"\0")
        with open(os.path.join(site, name), "rb") as f:
            digest.update(hashlib.sha256(f.read()).digest())
    for name in ("tiletrio.html", "loader.js", "sw.js"):
        with open(os.path.join(source, "web", name), "rb") as f:
            digest.update(hashlib.sha256(f.read()).digest())
    return digest.hexdigest()[:16]


def wire_size(site, name):
    """The bytes a browser fetches for name: its brotli copy where there is one."""
    path = os.path.join(site, name)
    return os.path.getsize(path + ".br") if os.path.exists(path + ".br") else os.path.getsize(path)


# Opaque PNGs of the first package at least this large are decoded by the page itself while the
# module downloads (web/tiletrio.html): the splash's background, 1080 x 1920.
DECODE_OVER = 64 * 1024


def opaque_png(data):
    """Whether a PNG has no alpha (grey or RGB, no tRNS) and nothing that asks for a colour
    conversion (gAMA, cHRM, iCCP, sRGB): the browser's decode then gives the game's pixels."""
    if data[:8] != b"\x89PNG\r\n\x1a\n" or data[12:16] != b"IHDR" or data[25] not in (0, 2) or data[24] != 8:
        return False
    at = 8
    while at + 8 <= len(data):
        size = int.from_bytes(data[at:at + 4], "big")
        if data[at + 4:at + 8] in (b"tRNS", b"gAMA", b"cHRM", b"iCCP", b"sRGB"):
            return False
        if data[at + 4:at + 8] == b"IDAT":
            return True
        at += 12 + size
    return False


def decoded_by_page(site, names):
    """The first package's pictures the page decodes: [{path, start, end}], read from the
    package's index in emscripten's loader script."""
    with open(os.path.join(site, names["js"]), encoding="utf-8", errors="replace") as f:
        found = re.search(r'loadPackage\((\{"files":.*?\})\)', f.read())
    if not found:
        return []
    with open(os.path.join(site, names["data"]), "rb") as f:
        package = f.read()
    out = []
    for entry in json.loads(found.group(1))["files"]:
        start, end = entry["start"], entry["end"]
        if entry["filename"].endswith(".png") and end - start >= DECODE_OVER and opaque_png(package[start:end]):
            out.append({"path": entry["filename"], "start": start, "end": end})
    return out


def write_page(source, site, names, version):
    with open(os.path.join(source, "web", "tiletrio.html"), encoding="utf-8") as f:
        page = f.read()
    with open(os.path.join(source, "web", "loader.js"), encoding="utf-8") as f:
        loader = f.read()
    fetched = dict(names, **{kind: name for _, (name, kind) in PAGE_FILES.items()})
    game = {"version": version,
            "files": {kind: {"name": name, "raw": os.path.getsize(os.path.join(site, name)), "wire": wire_size(site, name)}
                      for kind, name in fetched.items()},
            # Where in the game's files the page puts what it fetched for itself.
            "pageFiles": {"/assets/" + src: kind for src, (_, kind) in PAGE_FILES.items()},
            "decode": decoded_by_page(site, names)}
    for mark in ("/*@LOADER@*/", "/*@GAME@*/null"):
        if mark not in page:
            raise RuntimeError(f"web/tiletrio.html has no {mark}")
    page = page.replace("/*@LOADER@*/", loader).replace("/*@GAME@*/null", json.dumps(game))
    write_if_changed(os.path.join(site, "tiletrio.html"), page.encode())


def write_worker(source, site, version):
    with open(os.path.join(source, "web", "sw.js"), encoding="utf-8") as f:
        text = f.read()
    text = text.replace("@VERSION@", version).replace("@FILES@", json.dumps(kept_files(site)))
    write_if_changed(os.path.join(site, "sw.js"), text.encode())
    # What the page asks the server at each start (never from the offline copy).
    write_if_changed(os.path.join(site, "version.txt"), (version + "\n").encode())


def compress(site):
    """Writes NAME.br and NAME.gz beside each file over 1 KiB that they make at least a tenth
    smaller (not the PNGs, say), all at once; copies newer than their file are kept."""
    jobs = []
    for name in sorted(os.listdir(site)):
        path = os.path.join(site, name)
        if name.endswith((".br", ".gz", ".tmp")) or not os.path.isfile(path):
            continue
        for suffix, command in ((".gz", ["gzip", "-9", "-n", "-c"]), (".br", ["brotli", "-q", "11", "-c"])):
            out = path + suffix
            if os.path.getsize(path) <= COMPRESS_OVER:
                if os.path.exists(out):
                    os.remove(out)
                continue
            if os.path.exists(out) and os.path.getmtime(out) >= os.path.getmtime(path):
                continue
            src, dst = open(path, "rb"), open(out + ".tmp", "wb")
            jobs.append((path, out, src, dst, subprocess.Popen(command, stdin=src, stdout=dst)))
    failed = False
    for path, out, src, dst, process in jobs:
        failed |= process.wait() != 0
        src.close()
        dst.close()
        if os.path.getsize(out + ".tmp") > 0.9 * os.path.getsize(path):
            os.remove(out + ".tmp")  # no copy: the server sends the file itself
        else:
            os.replace(out + ".tmp", out)
    if failed:
        raise RuntimeError("a compressed copy could not be made")


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("source")
    ap.add_argument("site")
    ap.add_argument("--game", required=True, help="the folder the module is linked into")
    ap.add_argument("--page-assets", help="the staged logo and font (default: GAME_DIR/../page_assets)")
    ap.add_argument("--salt", default="")
    args = ap.parse_args()
    source, site = args.source, args.site
    for tool in ("rsvg-convert", "brotli", "gzip"):
        if not shutil.which(tool):
            print(f"finish_site: {tool} is missing (scripts/web.sh installs it)", file=sys.stderr)
            return 1
    os.makedirs(site, exist_ok=True)
    names = copy_game(args.game, site, args.salt)
    # A host that sends /v1/ elsewhere writes its own; a build never replaces it.
    if not os.path.exists(os.path.join(site, "cloud.json")):
        write_if_changed(os.path.join(site, "cloud.json"), DEFAULT_CLOUD)
    draw_icons(source, site, args.page_assets or os.path.join(os.path.dirname(os.path.abspath(args.game)), "page_assets"))
    write_manifest(site)
    compress(site)
    version = site_version(source, site, args.salt)
    write_page(source, site, names, version)
    write_worker(source, site, version)
    compress(site)
    return 0


if __name__ == "__main__":
    sys.exit(main())
