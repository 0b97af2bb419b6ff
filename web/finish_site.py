#!/usr/bin/env python3
"""Finishes the built page in SITE (build/web/site) after the module is linked:

  - the page itself (web/tiletrio.html);
  - the app's icons, drawn from the game's logo on the sky of its backgrounds (rsvg-convert),
    and the logo and font the page's own screens show;
  - the web app manifest (tiletrio.webmanifest);
  - the offline copy's worker (sw.js) with this build's version: a digest of every file it keeps,
    and that version alone in version.txt;
  - beside each file over 1 KiB that they shrink a brotli (.br) and a gzip (.gz) copy, for
    servers that send them as they are (web/serve.py, or nginx's gzip_static and brotli_static).

Usage: python3 web/finish_site.py SOURCE_DIR SITE_DIR
"""
import base64
import hashlib
import json
import os
import shutil
import subprocess
import sys

ICONS = {  # file: (size, the logo's share of the width)
    "icon-180.png": (180, 0.86),
    "icon-192.png": (192, 0.86),
    "icon-512.png": (512, 0.86),
    # Launchers cut maskable icons to a circle or a rounded square: the logo keeps to the middle.
    "icon-maskable-512.png": (512, 0.66),
}
THEME, BACKGROUND = "#2b1d5c", "#79b8f3"
COMPRESS_OVER = 1024


def write_if_changed(path, data):
    if os.path.exists(path):
        with open(path, "rb") as f:
            if f.read() == data:
                return
    with open(path + ".tmp", "wb") as f:
        f.write(data)
    os.replace(path + ".tmp", path)


def draw_icons(source, site):
    logo_path = os.path.join(source, "assets", "UI", "Menu", "logo.png")
    with open(logo_path, "rb") as f:
        logo = base64.b64encode(f.read()).decode()
    logo_w, logo_h = 940, 420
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
        write_if_changed(os.path.join(site, name), out)
    for src, dst in ((logo_path, "logo.png"), (os.path.join(source, "assets", "Font", "Comfortaa-Bold.ttf"), "Comfortaa-Bold.ttf")):
        with open(src, "rb") as f:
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


def write_worker(source, site):
    kept = sorted(n for n in os.listdir(site)
                  if not n.endswith((".br", ".gz", ".tmp")) and n not in ("sw.js", "version.txt")
                  and os.path.isfile(os.path.join(site, n)))
    digest = hashlib.sha256()
    for name in kept:
        digest.update(name.encode() + b"\0")
        with open(os.path.join(site, name), "rb") as f:
            digest.update(hashlib.sha256(f.read()).digest())
    with open(os.path.join(source, "web", "sw.js"), encoding="utf-8") as f:
        text = f.read()
    version = digest.hexdigest()[:16]
    text = text.replace("@VERSION@", version).replace("@FILES@", json.dumps(kept))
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
    source, site = sys.argv[1], sys.argv[2]
    for tool in ("rsvg-convert", "brotli", "gzip"):
        if not shutil.which(tool):
            print(f"finish_site: {tool} is missing (scripts/web.sh installs it)", file=sys.stderr)
            return 1
    with open(os.path.join(source, "web", "tiletrio.html"), "rb") as f:
        write_if_changed(os.path.join(site, "tiletrio.html"), f.read())
    draw_icons(source, site)
    write_manifest(site)
    write_worker(source, site)
    compress(site)
    return 0


if __name__ == "__main__":
    sys.exit(main())
