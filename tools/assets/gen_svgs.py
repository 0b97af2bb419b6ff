#!/usr/bin/env python3
"""Writes the game's own vector art to tools/assets/svg/ and a manifest.

Every picture of the game that is not an item emoji is drawn here: tiles, tray,
game screen bars and buttons, popup parts, menu parts, hands and backgrounds.
The manifest (svg/manifest.tsv) lists for each picture the SVG, the PNG it is
rendered to under assets/, the pixel size and what the picture is for;
render_svgs.sh renders it and make_docs.py turns it into docs/assets.md.

Only the Python standard library is used. Text is set in Comfortaa Bold
(Debian package fonts-comfortaa), the same face the game uses.
"""
import math
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "svg")
FONT = "Comfortaa"

# One palette for the whole game.
INK = "#3b2a63"          # outlines
INK_SOFT = "#5a4690"
CREAM_HI = "#fffdf6"
CREAM = "#fbf1dc"
CREAM_LO = "#efdcb8"
TAN = "#d9b27a"
TAN_DK = "#a87b45"
INDIGO_HI = "#7d6ae0"
INDIGO = "#5b49c0"
INDIGO_DK = "#3a2d8c"
INDIGO_DEEP = "#2b2170"
GOLD_HI = "#fff3a0"
GOLD = "#ffd23f"
GOLD_DK = "#e59a12"
GOLD_DEEP = "#b86e08"
BUTTONS = {
    "green": ("#a6ee62", "#4fc12e", "#2f8a1c", "#1f6212"),
    "blue": ("#8fdcff", "#3a9cf0", "#2264b8", "#17478a"),
    "red": ("#ffa08c", "#f0504a", "#ad2a2e", "#7e1a20"),
    "yellow": ("#fff08a", "#ffc42e", "#d98a0c", "#a36206"),
    "purple": ("#c3a8ff", "#8a63ee", "#5b3bb8", "#3f2785"),
    "grey": ("#e8e6ee", "#b4b0c2", "#85809a", "#5e5a70"),
}

manifest = []


def svg(w, h, body, defs=""):
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{w}" height="{h}" '
            f'viewBox="0 0 {w} {h}">\n<defs>{defs}</defs>\n{body}\n</svg>\n')


def lin(id_, stops, x1=0, y1=0, x2=0, y2=1):
    s = "".join(f'<stop offset="{o}" stop-color="{c}"' +
                (f' stop-opacity="{a}"' if a is not None else "") + "/>"
                for o, c, a in [(t + (None,))[:3] for t in stops])
    return (f'<linearGradient id="{id_}" x1="{x1}" y1="{y1}" x2="{x2}" y2="{y2}">'
            f"{s}</linearGradient>")


def rad(id_, stops, cx=0.5, cy=0.5, r=0.5, fx=None, fy=None):
    s = "".join(f'<stop offset="{o}" stop-color="{c}"' +
                (f' stop-opacity="{a}"' if a is not None else "") + "/>"
                for o, c, a in [(t + (None,))[:3] for t in stops])
    f = ""
    if fx is not None:
        f = f' fx="{fx}" fy="{fy}"'
    return f'<radialGradient id="{id_}" cx="{cx}" cy="{cy}" r="{r}"{f}>{s}</radialGradient>'


def soft_shadow(id_="sh", dy=4, blur=4, opacity=0.35):
    return (f'<filter id="{id_}" x="-20%" y="-20%" width="140%" height="150%">'
            f'<feGaussianBlur in="SourceAlpha" stdDeviation="{blur}"/>'
            f'<feOffset dy="{dy}" result="b"/>'
            f'<feComponentTransfer><feFuncA type="linear" slope="{opacity}"/></feComponentTransfer>'
            f'<feMerge><feMergeNode/><feMergeNode in="SourceGraphic"/></feMerge></filter>')


def rr(x, y, w, h, r, fill, extra=""):
    return f'<rect x="{x}" y="{y}" width="{w}" height="{h}" rx="{r}" ry="{r}" fill="{fill}" {extra}/>'


def star_points(cx, cy, R, r, n=5, rot=-90):
    pts = []
    for i in range(2 * n):
        a = math.radians(rot + i * 180 / n)
        rr_ = R if i % 2 == 0 else r
        pts.append(f"{cx + rr_ * math.cos(a):.2f},{cy + rr_ * math.sin(a):.2f}")
    return " ".join(pts)


def text(x, y, s, size, fill="#fff", stroke=INK, sw=0, anchor="middle", extra=""):
    st = ""
    if sw:
        st = (f' stroke="{stroke}" stroke-width="{sw}" stroke-linejoin="round" '
              f'paint-order="stroke"')
    return (f'<text x="{x}" y="{y}" font-family="{FONT}" font-weight="bold" '
            f'font-size="{size}" text-anchor="{anchor}" fill="{fill}"{st} {extra}>{s}</text>')


def add(name, out, w, h, desc, content):
    path = os.path.join(OUT, name + ".svg")
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        f.write(content)
    manifest.append((name + ".svg", out, w, h, desc))


# ---------------------------------------------------------------- shapes

def star_shape(cx, cy, R, fill_top, fill_bot, outline, gid, sw=None, gloss=True):
    """A plump five-point star with rounded points, gradient fill and gloss."""
    sw = sw or R * 0.16
    d = lin(gid, [(0, fill_top), (1, fill_bot)])
    pts = star_points(cx, cy, R, R * 0.5)
    body = (f'<polygon points="{pts}" fill="{outline}" stroke="{outline}" '
            f'stroke-width="{sw * 2.2:.1f}" stroke-linejoin="round"/>'
            f'<polygon points="{pts}" fill="url(#{gid})" stroke="url(#{gid})" '
            f'stroke-width="{sw:.1f}" stroke-linejoin="round"/>')
    if gloss:
        gp = star_points(cx - R * 0.04, cy - R * 0.1, R * 0.62, R * 0.3)
        body += (f'<polygon points="{gp}" fill="#ffffff" opacity="0.28" stroke="#ffffff" '
                 f'stroke-opacity="0.28" stroke-width="{sw * 0.5:.1f}" stroke-linejoin="round"/>'
                 f'<ellipse cx="{cx - R * 0.3:.1f}" cy="{cy - R * 0.28:.1f}" rx="{R * 0.13:.1f}" '
                 f'ry="{R * 0.08:.1f}" fill="#fff" opacity="0.85" '
                 f'transform="rotate(-35 {cx - R * 0.3:.1f} {cy - R * 0.28:.1f})"/>')
    return d, body


def button_body(w, h, color, r=None, lip=None, gid="b"):
    """A raised glossy button filling the picture: face, darker lip below, outline."""
    hi, mid, lo, deep = BUTTONS[color]
    r = r if r is not None else min(h * 0.42, 60)
    lip = lip if lip is not None else max(6, round(h * 0.09))
    m = 3
    fw, fh = w - 2 * m, h - 2 * m - lip
    defs = (lin(gid + "f", [(0, hi), (0.5, mid), (1, lo)]) +
            lin(gid + "g", [(0, "#ffffff", 0.75), (1, "#ffffff", 0.05)]))
    body = (rr(m, m + lip, fw, fh, r, deep) +
            rr(m, m, fw, fh + lip * 0.5, r, deep) +
            rr(m + 3, m + 3, fw - 6, fh - 4, r - 3, f"url(#{gid}f)") +
            rr(m + fw * 0.06, m + 7, fw * 0.88, fh * 0.42, min(r - 6, fh * 0.21),
               f"url(#{gid}g)"))
    return defs, body


def glyph_stroke(d, color, outline, w, ow=10, extra=""):
    """A stroked icon path drawn twice: dark outline, then colour."""
    return (f'<path d="{d}" fill="none" stroke="{outline}" stroke-width="{w + ow}" '
            f'stroke-linecap="round" stroke-linejoin="round" {extra}/>'
            f'<path d="{d}" fill="none" stroke="{color}" stroke-width="{w}" '
            f'stroke-linecap="round" stroke-linejoin="round" {extra}/>')


def glyph_fill(d, color, outline, ow=10, extra=""):
    return (f'<path d="{d}" fill="{outline}" stroke="{outline}" stroke-width="{ow}" '
            f'stroke-linejoin="round" {extra}/>'
            f'<path d="{d}" fill="{color}" {extra}/>')


# Icon glyphs drawn in a 100x100 box centred on (0, 0); each returns markup.
def g_undo(c="#fff", o=INK):
    arc = "M -26 -14 L 8 -14 A 26 26 0 0 1 8 38 L -14 38"
    head = "M -44 -14 L -20 -36 L -20 8 Z"
    return glyph_stroke(arc, c, o, 15) + glyph_fill(head, c, o, 10)


def g_suggest(c=GOLD, o=INK):
    bulb = ("M 0 -44 C 24 -44 36 -26 36 -10 C 36 6 24 14 20 26 L -20 26 "
            "C -24 14 -36 6 -36 -10 C -36 -26 -24 -44 0 -44 Z")
    base = rr(-18, 28, 36, 12, 5, "#cfd3e6", f'stroke="{o}" stroke-width="6"')
    base2 = rr(-13, 40, 26, 9, 4, "#a9aec8", f'stroke="{o}" stroke-width="6"')
    shine = '<path d="M -16 -26 C -24 -18 -24 -8 -20 0" fill="none" stroke="#fff" stroke-width="7" stroke-linecap="round" opacity="0.9"/>'
    rays = "".join(
        f'<line x1="{math.cos(math.radians(a)) * 50:.1f}" y1="{-8 + math.sin(math.radians(a)) * 50:.1f}" '
        f'x2="{math.cos(math.radians(a)) * 60:.1f}" y2="{-8 + math.sin(math.radians(a)) * 60:.1f}" '
        f'stroke="{c}" stroke-width="6" stroke-linecap="round"/>'
        for a in (-150, -120, -90, -60, -30))
    return rays + base2 + base + glyph_fill(bulb, c, o, 9) + shine


def g_shuffle(c="#fff", o=INK):
    a = "M -42 -22 C -12 -22 6 22 30 22"
    b = "M -42 22 C -12 22 6 -22 30 -22"
    h1 = "M 48 -22 L 26 -40 L 26 -4 Z"
    h2 = "M 48 22 L 26 4 L 26 40 Z"
    return (glyph_stroke(a, c, o, 13) + glyph_stroke(b, c, o, 13) +
            glyph_fill(h1, c, o, 9) + glyph_fill(h2, c, o, 9) +
            f'<path d="{b}" fill="none" stroke="{c}" stroke-width="13" stroke-linecap="round"/>')


def g_pause(c="#fff", o=INK):
    return (rr(-24, -30, 17, 60, 8, c, f'stroke="{o}" stroke-width="8"') +
            rr(7, -30, 17, 60, 8, c, f'stroke="{o}" stroke-width="8"'))


def g_plus(c="#fff", o=INK, s=26):
    d = f"M {-s} 0 L {s} 0 M 0 {-s} L 0 {s}"
    return glyph_stroke(d, c, o, 14, 9)


def g_x(c="#fff", o=INK, s=20):
    d = f"M {-s} {-s} L {s} {s} M {s} {-s} L {-s} {s}"
    return glyph_stroke(d, c, o, 14, 9)


def g_lock(o=INK):
    shackle = "M -20 -4 L -20 -22 A 20 20 0 0 1 20 -22 L 20 -4"
    return (glyph_stroke(shackle, "#d6d9e8", o, 11, 10) +
            rr(-32, -8, 64, 50, 12, "url(#lockg)", f'stroke="{o}" stroke-width="6"') +
            rr(-26, -3, 52, 12, 6, "#fff", 'opacity="0.35"') +
            f'<circle cx="0" cy="12" r="7" fill="{o}"/>' +
            rr(-3.5, 12, 7, 16, 3, o))


LOCK_DEFS = lin("lockg", [(0, GOLD_HI), (0.5, GOLD), (1, GOLD_DK)])


def g_play(c="#fff", o=INK):
    d = "M -18 -30 L 30 0 L -18 30 Z"
    return glyph_fill(d, c, o, 18) + \
        f'<path d="{d}" fill="{c}" stroke="{c}" stroke-width="6" stroke-linejoin="round"/>'


def g_home(c="#fff", o=INK):
    d = ("M 0 -38 L 40 -2 L 30 -2 L 30 36 L 10 36 L 10 12 L -10 12 L -10 36 "
         "L -30 36 L -30 -2 L -40 -2 Z")
    return (glyph_fill(d, c, o, 14) +
            f'<path d="{d}" fill="{c}" stroke="{c}" stroke-width="4" stroke-linejoin="round"/>')


def g_restart(c="#fff", o=INK):
    # A 280 degree arc, arrowhead at its upper-right start pointing on clockwise.
    cx, cy, r = 0, 4, 32
    def p(deg):
        a = math.radians(deg)
        return cx + r * math.cos(a), cy + r * math.sin(a)
    (sx, sy), (ex, ey) = p(-60), p(20)
    arc = f"M {sx:.1f} {sy:.1f} A {r} {r} 0 1 0 {ex:.1f} {ey:.1f}"
    dx, dy = math.sin(math.radians(60)), math.cos(math.radians(60))
    nx, ny = -dy, dx
    tip = (sx + dx * 30, sy + dy * 30)
    b1 = (sx - dx * 2 + nx * 13, sy - dy * 2 + ny * 13)
    b2 = (sx - dx * 2 - nx * 13, sy - dy * 2 - ny * 13)
    head = f"M {tip[0]:.1f} {tip[1]:.1f} L {b1[0]:.1f} {b1[1]:.1f} L {b2[0]:.1f} {b2[1]:.1f} Z"
    return glyph_stroke(arc, c, o, 14) + glyph_fill(head, c, o, 14) + \
        f'<path d="{head}" fill="{c}" stroke="{c}" stroke-width="4" stroke-linejoin="round"/>'


def g_next(c="#fff", o=INK):
    d1 = "M -34 -28 L 2 0 L -34 28 Z"
    d2 = "M 2 -28 L 38 0 L 2 28 Z"
    r = ""
    for d in (d1, d2):
        r += glyph_fill(d, c, o, 14) + \
            f'<path d="{d}" fill="{c}" stroke="{c}" stroke-width="6" stroke-linejoin="round"/>'
    return r


def g_video(c="#fff", o=INK):
    body = rr(-44, -26, 62, 52, 12, c, f'stroke="{o}" stroke-width="8"')
    lens = "M 22 -8 L 44 -22 L 44 22 L 22 8 Z"
    tri = "M -22 -12 L -2 0 L -22 12 Z"
    return body + glyph_fill(lens, c, o, 8) + \
        f'<path d="{tri}" fill="{BUTTONS["red"][1]}" stroke="{BUTTONS["red"][1]}" stroke-width="4" stroke-linejoin="round"/>'


def g_gear(c="#fff", o=INK):
    pts = []
    n = 8
    for i in range(n * 4):
        a = math.radians(i * 360 / (n * 4) - 90 + 360 / (n * 8))
        r_ = 44 if (i % 4) in (1, 2) else 33
        pts.append(f"{r_ * math.cos(a):.1f},{r_ * math.sin(a):.1f}")
    d = "M " + " L ".join(pts) + " Z"
    return (glyph_fill(d, c, o, 14) +
            f'<path d="{d}" fill="{c}" stroke="{c}" stroke-width="4" stroke-linejoin="round"/>' +
            f'<circle r="14" fill="{INDIGO}" stroke="{o}" stroke-width="6"/>')


def g_speaker(c="#fff", o=INK, on=True):
    d = "M -40 -14 L -22 -14 L 2 -36 L 2 36 L -22 14 L -40 14 Z"
    r = glyph_fill(d, c, o, 14) + \
        f'<path d="{d}" fill="{c}" stroke="{c}" stroke-width="6" stroke-linejoin="round"/>'
    if on:
        r += glyph_stroke("M 16 -16 A 22 22 0 0 1 16 16", c, o, 9, 8)
        r += glyph_stroke("M 28 -30 A 40 40 0 0 1 28 30", c, o, 9, 8)
    else:
        r += glyph_stroke("M 16 -16 L 44 16 M 44 -16 L 16 16", BUTTONS["red"][1], o, 10, 8)
    return r


def g_music(c="#fff", o=INK, on=True):
    stem = "M -16 24 L -16 -30 L 32 -40 L 32 14"
    r = glyph_stroke(stem, c, o, 9, 9)
    r += glyph_stroke("M -16 -18 L 32 -28", c, o, 9, 9)
    for x, y in ((-26, 26), (22, 16)):
        r += (f'<ellipse cx="{x}" cy="{y}" rx="14" ry="11" fill="{c}" stroke="{o}" '
              f'stroke-width="8" transform="rotate(-20 {x} {y})"/>')
    r += f'<path d="{stem}" fill="none" stroke="{c}" stroke-width="9" stroke-linecap="round" stroke-linejoin="round"/>'
    if not on:
        r += glyph_stroke("M -40 -40 L 40 40", BUTTONS["red"][1], o, 11, 8)
    return r


def g_heart(c="#ff5a7a", o=INK):
    d = ("M 0 38 C -30 18 -46 2 -46 -16 C -46 -32 -34 -42 -21 -42 C -10 -42 -3 -35 0 -28 "
         "C 3 -35 10 -42 21 -42 C 34 -42 46 -32 46 -16 C 46 2 30 18 0 38 Z")
    return glyph_fill(d, c, o, 10) + \
        '<ellipse cx="-24" cy="-22" rx="10" ry="6" fill="#fff" opacity="0.75" transform="rotate(-30 -24 -22)"/>'


def g_cloud(c="#fff", o=INK):
    body = ("M -30 30 C -50 30 -54 4 -36 -2 C -38 -24 -14 -34 -2 -20 C 6 -42 40 -38 38 -10 "
            "C 54 -6 54 30 32 30 Z")
    arrow = "M 0 20 L 0 -10 M -13 2 L 0 -11 L 13 2"
    return glyph_fill(body, c, o, 10) + glyph_stroke(arrow, "#3a9cf0", c, 8, 0)


def g_bag(c="#fff", o=INK):
    handle = "M -16 -18 L -16 -28 A 16 16 0 0 1 16 -28 L 16 -18"
    body = "M -36 -20 L 36 -20 L 42 40 L -42 40 Z"
    return (glyph_stroke(handle, c, o, 8, 8) + glyph_fill(body, c, o, 10) +
            f'<path d="{body}" fill="{c}" stroke="{c}" stroke-width="6" stroke-linejoin="round"/>' +
            f'<circle cx="0" cy="10" r="10" fill="{GOLD}" stroke="{o}" stroke-width="5"/>')


def g_grid(c="#fff", o=INK):
    r = ""
    for i in range(3):
        for j in range(3):
            x, y = -38 + j * 27, -38 + i * 27
            r += rr(x, y, 22, 22, 6, c, f'stroke="{o}" stroke-width="5"')
    return r


def coin_art(cx, cy, R, gid="coin"):
    defs = (lin(gid + "a", [(0, GOLD_HI), (0.45, GOLD), (1, GOLD_DK)]) +
            lin(gid + "b", [(0, GOLD_DK), (1, GOLD_HI)]))
    sw = max(2, R * 0.09)
    body = (f'<circle cx="{cx}" cy="{cy + R * 0.09:.1f}" r="{R * 0.96:.1f}" fill="{GOLD_DEEP}"/>'
            f'<circle cx="{cx}" cy="{cy}" r="{R * 0.96:.1f}" fill="url(#{gid}a)" stroke="{GOLD_DEEP}" stroke-width="{sw:.1f}"/>'
            f'<circle cx="{cx}" cy="{cy}" r="{R * 0.68:.1f}" fill="url(#{gid}b)" stroke="{GOLD_DK}" stroke-width="{sw * 0.6:.1f}"/>'
            f'<polygon points="{star_points(cx, cy, R * 0.42, R * 0.2)}" fill="{GOLD_HI}" stroke="{GOLD_DK}" '
            f'stroke-width="{sw * 0.6:.1f}" stroke-linejoin="round"/>'
            f'<ellipse cx="{cx - R * 0.42:.1f}" cy="{cy - R * 0.45:.1f}" rx="{R * 0.2:.1f}" ry="{R * 0.11:.1f}" '
            f'fill="#fff" opacity="0.8" transform="rotate(-40 {cx - R * 0.42:.1f} {cy - R * 0.45:.1f})"/>')
    return defs, body


# ---------------------------------------------------------------- tile and tray

def make_tile():
    W = 200
    face_h = 180
    lip = 16
    d = (lin("face", [(0, "#ffffff"), (0.55, CREAM_HI), (1, CREAM)]) +
         lin("lip", [(0, TAN), (1, TAN_DK)]) +
         lin("rim", [(0, "#ffffff", 0.9), (1, "#ffffff", 0)]))
    body = (rr(4, 4 + lip, W - 8, face_h, 34, "url(#lip)", f'stroke="{TAN_DK}" stroke-width="4"') +
            rr(4, 4, W - 8, face_h, 34, "url(#face)", f'stroke="{TAN}" stroke-width="4"') +
            rr(12, 10, W - 24, 34, 17, "url(#rim)", 'opacity="0.9"') +
            rr(10, face_h - 14, W - 20, 12, 6, CREAM_LO, 'opacity="0.55"'))
    add("tile_bg", "UI/Tile/tile_bg.png", 200, 200,
        "Tile background `bg`: a raised cream square (face y 4..184) with a tan lip below "
        "(to y 200). Centre the 160x160 item icon on the face at (100, 92) of this picture.",
        svg(W, W, body, d))
    shadow = (rr(4, 4 + lip, W - 8, face_h, 34, "#2a1f55") +
              rr(4, 4, W - 8, face_h, 34, "#2a1f55"))
    add("tile_shadow", "UI/Tile/tile_shadow.png", 200, 200,
        "Tile `shadow`: the tile's silhouette in dark indigo at 55% opacity, drawn over bg and "
        "icon while the tile is covered.",
        svg(W, W, f'<g opacity="0.55">{shadow}</g>'))
    # The shadow a tile casts on what lies beneath it: its silhouette, blurred, in a frame 40 px
    # wider on every side so the blur fades out inside the picture.
    M = 40
    drop = (f'<filter id="blur" x="-30%" y="-30%" width="160%" height="160%">'
            f'<feGaussianBlur stdDeviation="12"/></filter>')
    cast = rr(M - 2, M, W + 4, face_h + lip + 6, 38, "#1d1540")
    add("tile_drop_shadow", "UI/Tile/tile_drop_shadow.png", W + 2 * M, W + 2 * M,
        "Tile `dropShadow`: the soft shadow a tile casts on the floors and the sky beneath it; the "
        "tile's silhouette a little enlarged and blurred, 85% dark indigo, centred in a frame 40 px wider on every side "
        "than tile_bg (so 280 px span 1.4 tiles).",
        svg(W + 2 * M, W + 2 * M, f'<g opacity="0.85" filter="url(#blur)">{cast}</g>', drop))
    hl = rr(4, 4, W - 8, face_h, 34, "none", f'stroke="{GOLD}" stroke-width="8"')
    add("tile_highlight", "UI/Tile/tile_highlight.png", 200, 200,
        "Optional golden outline of the tile face (hint or tutorial emphasis); same frame as tile_bg.",
        svg(W, W, hl))


def make_tray():
    W, H = 1020, 190
    P = 140
    d = (lin("tr", [(0, INDIGO_HI), (1, INDIGO_DK)]) +
         lin("well", [(0, INDIGO_DEEP), (1, "#3b2f95")]) +
         lin("gl", [(0, "#ffffff", 0.35), (1, "#ffffff", 0)]))
    body = (rr(4, 14, W - 8, H - 18, 44, INDIGO_DEEP) +
            rr(4, 4, W - 8, H - 20, 44, "url(#tr)", f'stroke="{INDIGO_DEEP}" stroke-width="5"') +
            rr(20, 10, W - 40, 40, 20, "url(#gl)"))
    for k in range(7):
        cx = 90 + P * k
        body += rr(cx - 62, 24, 124, 130, 24, "url(#well)", 'opacity="0.9"')
        body += rr(cx - 62, 146, 124, 8, 4, "#ffffff", 'opacity="0.12"')
    add("tray_bg", "UI/Game/tray_bg.png", W, H,
        "Tray background `slotBG`: seven recessed places at a pitch of 140 px, centres at "
        "x = 90 + 140*k (k = 0..6), y = 89. Scale it so 140 px equals one tile pitch (1.2 units).",
        svg(W, H, body, d))


# ---------------------------------------------------------------- game screen

def make_game_screen():
    # Top bar.
    W, H = 1080, 230
    d = (lin("tb", [(0, INDIGO_HI), (1, INDIGO)]) +
         lin("tg", [(0, "#ffffff", 0.3), (1, "#ffffff", 0)]))
    body = (f'<path d="M 0 0 L {W} 0 L {W} {H - 60} Q {W} {H - 14} {W - 50} {H - 14} '
            f'L 50 {H - 14} Q 0 {H - 14} 0 {H - 60} Z" fill="{INDIGO_DEEP}" transform="translate(0 10)"/>' +
            f'<path d="M 0 0 L {W} 0 L {W} {H - 60} Q {W} {H - 14} {W - 50} {H - 14} '
            f'L 50 {H - 14} Q 0 {H - 14} 0 {H - 60} Z" fill="url(#tb)"/>' +
            rr(30, 8, W - 60, 60, 30, "url(#tg)"))
    add("top_bar", "UI/Game/top_bar.png", W, H,
        "Game screen top bar: indigo band across the top with rounded lower corners; holds the "
        "pause button, level text, star bar and coin counter.", svg(W, H, body, d))

    # Footer.
    W, H = 1080, 330
    d = (lin("fb", [(0, INDIGO), (1, INDIGO_DK)]) +
         lin("fg", [(0, "#ffffff", 0.25), (1, "#ffffff", 0)]))
    shape = (f'M 0 60 Q 0 10 50 10 L {W - 50} 10 Q {W} 10 {W} 60 L {W} {H} L 0 {H} Z')
    body = (f'<path d="{shape}" fill="{INDIGO_DEEP}" transform="translate(0 -8)"/>' +
            f'<path d="{shape}" fill="url(#fb)"/>' + rr(30, 18, W - 60, 50, 25, "url(#fg)"))
    add("footer", "UI/Game/footer.png", W, H,
        "Footer `bgFooter` behind the booster buttons at the bottom of the game screen.",
        svg(W, H, body, d))

    # Star bar frame and fill: inner track 573 px wide starting at x = 40.
    W, H = 653, 84
    d = lin("sf", [(0, INDIGO_DEEP), (1, "#241a5e")])
    body = (rr(2, 6, W - 4, H - 8, 38, INDIGO_DEEP) +
            rr(2, 2, W - 4, H - 8, 38, "#efe6ff", f'stroke="{INDIGO_DEEP}" stroke-width="4"') +
            rr(40, 20, 573, 40, 20, "url(#sf)"))
    add("star_bar_bg", "UI/Game/star_bar_bg.png", W, H,
        "Star bar frame: a light rounded frame around a dark track. The track is 573 px wide "
        "(x 40..613, y 20..60), the span the star marks are placed on.", svg(W, H, body, d))
    W, H = 573, 40
    d = (lin("fl", [(0, "#fff07a"), (0.5, "#ffc12e"), (1, "#ff8f1f")]) +
         lin("fh", [(0, "#ffffff", 0.7), (1, "#ffffff", 0)]))
    body = rr(0, 0, W, H, 20, "url(#fl)") + rr(10, 4, W - 20, 14, 7, "url(#fh)")
    add("star_bar_fill", "UI/Game/star_bar_fill.png", W, H,
        "Star bar fill `imgProgress`: golden bar laid over the track; cut horizontally by the "
        "fill amount (score / 100).", svg(W, H, body, d))

    for name, out, size, on, desc in (
            ("star_on", "UI/Game/star_on.png", 96, True, "Star mark on the star bar, held."),
            ("star_off", "UI/Game/star_off.png", 96, False,
             "Star mark lost (`spriteStar_Dark`): grey-violet star.")):
        if on:
            dd, b = star_shape(48, 51, 42, "#fff27a", GOLD_DK, INK, "s")
        else:
            dd, b = star_shape(48, 51, 42, "#a9a2c9", "#6f6799", INK, "s", gloss=False)
        add(name, out, size, size, desc, svg(size, size, b, dd))

    # Booster buttons.
    S = 200
    for kind, glyph, label in (("undo", g_undo, "Undo"), ("suggest", g_suggest, "Hint"),
                               ("shuffle", g_shuffle, "Shuffle")):
        dd, b = button_body(S, S, "yellow" if kind == "suggest" else "blue", r=48, lip=14)
        if kind == "suggest":
            dd, b = button_body(S, S, "purple", r=48, lip=14)
        elif kind == "shuffle":
            dd, b = button_body(S, S, "green", r=48, lip=14)
        g = glyph(GOLD if kind == "suggest" else "#fff", INK)
        b += f'<g transform="translate(100 90) scale(1.05)">{g}</g>'
        add(f"booster_{kind}", f"UI/Game/booster_{kind}.png", S, S,
            f"Booster button `btn{'Suggest' if kind == 'suggest' else kind.capitalize()}` ({label}): "
            "rounded raised button with its icon. The count badge sits on its top-right corner.",
            svg(S, S, b, dd + LOCK_DEFS))
    dd, b = button_body(S, S, "grey", r=48, lip=14)
    b += f'<g transform="translate(100 96) scale(1.2)">{g_lock()}</g>'
    add("booster_locked", "UI/Game/booster_locked.png", S, S,
        "Locked booster button (a lock object of `listObj_Locks`): grey button with a padlock, "
        "drawn over or instead of the booster button while it is locked.",
        svg(S, S, b, dd + LOCK_DEFS))
    add("lock_icon", "UI/Common/lock_icon.png", 100, 100,
        "Golden padlock icon: booster lock mark and `iconLock` of a locked level cell.",
        svg(100, 100, f'<g transform="translate(50 54) scale(0.9)">{g_lock()}</g>', LOCK_DEFS))
    # Count badge and add mark.
    S = 76
    dd = lin("bd", [(0, "#ff8d7a"), (1, "#e2323a")])
    b = (f'<circle cx="38" cy="40" r="34" fill="{INK}"/>'
         f'<circle cx="38" cy="37" r="32" fill="url(#bd)" stroke="#fff" stroke-width="5"/>'
         '<ellipse cx="28" cy="24" rx="11" ry="6" fill="#fff" opacity="0.55" transform="rotate(-25 28 24)"/>')
    add("booster_badge", "UI/Game/booster_badge.png", S, S,
        "Count badge: red circle with white ring behind a booster's count text (white text, ~40 px).",
        svg(S, S, b, dd))
    dd = lin("ad", [(0, BUTTONS["green"][0]), (1, BUTTONS["green"][2])])
    b = (f'<circle cx="38" cy="40" r="34" fill="{INK}"/>'
         f'<circle cx="38" cy="37" r="32" fill="url(#ad)" stroke="#fff" stroke-width="5"/>'
         f'<g transform="translate(38 37) scale(0.75)">{g_plus("#fff", BUTTONS["green"][3])}</g>')
    add("booster_add", "UI/Game/booster_add.png", S, S,
        "Add mark: green circle with a white plus, shown on a booster button whose count is 0.",
        svg(S, S, b, dd))
    # Pause button.
    S = 130
    dd, b = button_body(S, S, "blue", r=36, lip=10)
    b += f'<g transform="translate(65 58) scale(0.9)">{g_pause()}</g>'
    add("btn_pause", "UI/Game/btn_pause.png", S, S, "Pause button `btnPause` of the game screen.",
        svg(S, S, b, dd))
    # Spin (watch video) button: a small wheel with a video tag.
    S = 150
    dd = "".join(lin(f"w{i}", [(0, c0), (1, c1)]) for i, (c0, c1) in enumerate(WHEEL_COLS))
    b = f'<circle cx="75" cy="78" r="66" fill="{INK}"/>'
    b += wheel_slices(75, 72, 62, "w", 8)
    b += f'<circle cx="75" cy="72" r="62" fill="none" stroke="{GOLD}" stroke-width="8"/>'
    b += f'<circle cx="75" cy="72" r="14" fill="{GOLD}" stroke="{INK}" stroke-width="5"/>'
    tag = rr(-50, -34, 100, 68, 20, BUTTONS["red"][1], f'stroke="{INK}" stroke-width="8"')
    b += f'<g transform="translate(112 118) scale(0.45)">{tag}{g_play("#fff", BUTTONS["red"][3])}</g>'
    add("btn_spin", "UI/Game/btn_spin.png", S, S,
        "Spin button `btnWatchVideo` of the game screen: a small prize wheel with a video tag.",
        svg(S, S, b, dd))


WHEEL_COLS = [("#ff8c8c", "#e8454d"), ("#ffe27a", "#f5b21e"), ("#8fdcff", "#3a9cf0"),
              ("#a6ee62", "#4fc12e"), ("#ff8c8c", "#e8454d"), ("#ffe27a", "#f5b21e"),
              ("#8fdcff", "#3a9cf0"), ("#c3a8ff", "#8a63ee")]


def wheel_slices(cx, cy, R, gid, n):
    out = ""
    for k in range(n):
        # Slot k is centred 45*k degrees clockwise from the top.
        a0 = math.radians(-90 + k * 360 / n - 180 / n)
        a1 = math.radians(-90 + k * 360 / n + 180 / n)
        x0, y0 = cx + R * math.cos(a0), cy + R * math.sin(a0)
        x1, y1 = cx + R * math.cos(a1), cy + R * math.sin(a1)
        out += (f'<path d="M {cx} {cy} L {x0:.2f} {y0:.2f} A {R} {R} 0 0 1 {x1:.2f} {y1:.2f} Z" '
                f'fill="url(#{gid}{k})" stroke="#fff" stroke-width="{max(2, R * 0.02):.1f}"/>')
    return out


# ---------------------------------------------------------------- popups

def make_popups():
    # Panel.
    for name, W, H, desc in (
            ("panel", 920, 1120, "Large popup panel (win, lose, shop, spin, chest)."),
            ("panel_small", 920, 760, "Small popup panel (pause, settings, rate, free/buy booster)."),
            ("panel_tall", 1000, 1600, "Tall popup panel (the level map).")):
        d = (lin("pb", [(0, "#ffb85c"), (1, "#e9822a")]) +
             lin("pi", [(0, CREAM_HI), (1, CREAM)]) +
             lin("pg", [(0, "#ffffff", 0.5), (1, "#ffffff", 0)]))
        body = (rr(6, 18, W - 12, H - 24, 64, "#a2531a") +
                rr(6, 6, W - 12, H - 24, 64, "url(#pb)", 'stroke="#a2531a" stroke-width="6"') +
                rr(22, 14, W - 44, 50, 25, "url(#pg)") +
                rr(30, 34, W - 60, H - 84, 46, "url(#pi)", f'stroke="{TAN}" stroke-width="4"') +
                rr(44, H - 90, W - 88, 26, 13, CREAM_LO, 'opacity="0.6"'))
        add(name, f"UI/Popup/{name}.png", W, H,
            desc + " Orange frame, cream inner area (inset 30 px, top 34 px).", svg(W, H, body, d))
    # Title ribbon.
    W, H = 880, 190
    d = (lin("rb", [(0, "#ff8a96"), (1, "#e23e57")]) +
         lin("rg", [(0, "#ffffff", 0.45), (1, "#ffffff", 0)]))
    tail_l = "M 10 70 L 120 70 L 120 170 L 10 170 L 50 120 Z"
    tail_r = f"M {W - 10} 70 L {W - 120} 70 L {W - 120} 170 L {W - 10} 170 L {W - 50} 120 Z"
    fold_l = "M 120 150 L 160 170 L 120 170 Z"
    fold_r = f"M {W - 120} 150 L {W - 160} 170 L {W - 120} 170 Z"
    band = f"M 110 30 Q {W / 2} -4 {W - 110} 30 L {W - 110} 150 Q {W / 2} 118 110 150 Z"
    body = (f'<path d="{tail_l}" fill="#b5283f" stroke="{INK}" stroke-width="5" stroke-linejoin="round"/>'
            f'<path d="{tail_r}" fill="#b5283f" stroke="{INK}" stroke-width="5" stroke-linejoin="round"/>'
            f'<path d="{fold_l}" fill="#7a1628"/><path d="{fold_r}" fill="#7a1628"/>'
            f'<path d="{band}" fill="url(#rb)" stroke="{INK}" stroke-width="6" stroke-linejoin="round"/>'
            f'<path d="M 130 40 Q {W / 2} 10 {W - 130} 40 L {W - 130} 70 Q {W / 2} 42 130 70 Z" fill="url(#rg)"/>')
    add("ribbon", "UI/Popup/ribbon.png", W, H,
        "Title ribbon across the top of a panel; the title text (white, outlined) goes on the "
        "band centred at about (440, 85).", svg(W, H, body, d))
    # Coloured buttons.
    for color in ("green", "blue", "red", "yellow"):
        W, H = 440, 150
        dd, b = button_body(W, H, color, r=56, lip=14)
        add(f"btn_{color}", f"UI/Popup/btn_{color}.png", W, H,
            f"Plain {color} button for a label and/or icon (face y 3..133; centre text at y ~70).",
            svg(W, H, b, dd))
    # Close.
    S = 116
    dd = lin("cx", [(0, BUTTONS["red"][0]), (1, BUTTONS["red"][2])])
    b = (f'<circle cx="58" cy="62" r="52" fill="{BUTTONS["red"][3]}"/>'
         f'<circle cx="58" cy="56" r="50" fill="url(#cx)" stroke="{BUTTONS["red"][3]}" stroke-width="5"/>'
         '<ellipse cx="44" cy="30" rx="22" ry="11" fill="#fff" opacity="0.5" transform="rotate(-20 44 30)"/>'
         f'<g transform="translate(58 56)">{g_x("#fff", BUTTONS["red"][3])}</g>')
    add("btn_close", "UI/Popup/btn_close.png", S, S, "Close button `btnClose`: red round button with a white X.",
        svg(S, S, b, dd))
    # Big stars.
    S = 230
    dd, b = star_shape(115, 122, 92, "#fff27a", GOLD_DK, INK, "s", sw=14)
    add("star_big_on", "UI/Popup/star_big_on.png", S, S, "Big win star, earned (win popup `listStars`).",
        svg(S, S, b, dd))
    dd, b = star_shape(115, 122, 92, "#8f86b8", "#5d5489", INK, "s", sw=14, gloss=False)
    add("star_big_off", "UI/Popup/star_big_off.png", S, S,
        "Big star frame, empty (win popup `bgStars`, rate popup empty star).", svg(S, S, b, dd))
    # Coin.
    for name, S, desc in (("coin", 120, "Coin icon (coin counters, prices, rewards)."),):
        dd, b = coin_art(S / 2, S / 2 - 3, S * 0.45)
        add(name, f"UI/Common/{name}.png", S, S, desc, svg(S, S, b, dd))
    # Coin pile for shop offers.
    W, H = 220, 180
    dd = ""
    b = ""
    for i, (x, y, r) in enumerate(((60, 120, 44), (160, 120, 44), (110, 110, 48), (80, 66, 40),
                                   (140, 64, 40), (110, 40, 36))):
        d2, b2 = coin_art(x, y, r, gid=f"c{i}")
        dd += d2
        b += b2
    add("coin_pile", "UI/Common/coin_pile.png", W, H, "Pile of coins: coin offers in the shop, big coin rewards.",
        svg(W, H, b, dd))
    make_chests()
    # Light rays.
    S = 900
    dd = rad("lr", [(0, "#fff7c2", 0.95), (0.35, "#ffe46b", 0.55), (1, "#ffd23f", 0)])
    rays = ""
    n = 16
    for i in range(n):
        a0 = math.radians(i * 360 / n - 5)
        a1 = math.radians(i * 360 / n + 5)
        R = 450
        rays += (f'<path d="M 450 450 L {450 + R * math.cos(a0):.1f} {450 + R * math.sin(a0):.1f} '
                 f'L {450 + R * math.cos(a1):.1f} {450 + R * math.sin(a1):.1f} Z"/>')
    b = (f'<g fill="url(#lr)">{rays}</g>'
         f'<circle cx="450" cy="450" r="220" fill="url(#lr)" opacity="0.8"/>')
    add("light_rays", "UI/Popup/light_rays.png", S, S,
        "Light rays `objLight` / `objBackLight`: golden sunburst, transparent towards the edge; "
        "turned slowly behind chests and rewards.", svg(S, S, b, dd))
    make_spin()
    # Booster icons for popups.
    S = 160
    for kind, glyph in (("undo", g_undo), ("suggest", g_suggest), ("shuffle", g_shuffle)):
        col = {"undo": "#3a9cf0", "suggest": "#8a63ee", "shuffle": "#4fc12e"}[kind]
        dd = lin("ib", [(0, "#ffffff"), (1, "#dfe7ff")])
        b = (f'<circle cx="80" cy="84" r="74" fill="{INK}"/>'
             f'<circle cx="80" cy="80" r="72" fill="{col}" stroke="{INK}" stroke-width="5"/>'
             f'<circle cx="80" cy="80" r="62" fill="url(#ib)" opacity="0.18"/>'
             '<ellipse cx="56" cy="40" rx="26" ry="12" fill="#fff" opacity="0.45" transform="rotate(-25 56 40)"/>'
             f'<g transform="translate(80 80) scale(1.05)">{glyph(GOLD if kind == "suggest" else "#fff", INK)}</g>')
        add(f"icon_{kind}", f"UI/Common/icon_{kind}.png", S, S,
            f"Booster icon ({kind}): `sprite_{kind.capitalize()}` of the free-item and buy-item "
            "popups, spin slots and reward entries.", svg(S, S, b, dd + LOCK_DEFS))
    # Small white glyph icons for buttons.
    for name, glyph, desc in (
            ("icon_home", g_home, "Home glyph for `btnHome` (on a blue or yellow button)."),
            ("icon_restart", g_restart, "Restart glyph for `btnRestart`."),
            ("icon_next", g_next, "Next-level glyph for `btnNextLevel`."),
            ("icon_play", g_play, "Play glyph."),
            ("icon_video", g_video, "Video glyph for rewarded-video buttons (`btnWatchAds`, x-reward, revive)."),
            ("icon_settings", g_gear, "Settings gear glyph."),
            ("icon_shop", g_bag, "Shop bag glyph."),
            ("icon_levels", g_grid, "Level-select glyph (a grid of tiles)."),
            ("icon_heart", g_heart, "Heart glyph for the rate popup's like button `btnLike`."),
            ("icon_cloud", g_cloud, "Cloud save glyph for the settings' `btnCloud`.")):
        S = 110
        add(name, f"UI/Common/{name}.png", S, S, desc,
            svg(S, S, f'<g transform="translate(55 55) scale(0.95)">{glyph()}</g>'))
    for name, glyph, on in (("icon_sound_on", g_speaker, True), ("icon_sound_off", g_speaker, False),
                            ("icon_music_on", g_music, True), ("icon_music_off", g_music, False)):
        S = 110
        what = "Sound" if "sound" in name else "Music"
        add(name, f"UI/Common/{name}.png", S, S,
            f"{what} toggle glyph, {'on' if on else 'off'} (`sprite_{what}{'On' if on else 'Off'}`).",
            svg(S, S, f'<g transform="translate(55 55) scale(0.95)">{glyph(on=on)}</g>'))
    # Round icon button base (for settings, shop, levels, sound, music ...).
    for color in ("blue", "green", "yellow", "purple"):
        S = 140
        dd, b = button_body(S, S, color, r=40, lip=11)
        add(f"btn_round_{color}", f"UI/Common/btn_round_{color}.png", S, S,
            f"Square-round {color} icon button base (140x140, face centre at (70, 64)) for an icon glyph.",
            svg(S, S, b, dd))
    # Add-coin button.
    S = 76
    dd = lin("ad", [(0, BUTTONS["green"][0]), (1, BUTTONS["green"][2])])
    b = (f'<circle cx="38" cy="40" r="34" fill="{INK}"/>'
         f'<circle cx="38" cy="37" r="32" fill="url(#ad)" stroke="#fff" stroke-width="5"/>'
         f'<g transform="translate(38 37) scale(0.75)">{g_plus("#fff", BUTTONS["green"][3])}</g>')
    add("btn_add_coin", "UI/Common/btn_add_coin.png", S, S,
        "Plus button `btnAddCoin` beside a coin counter.", svg(S, S, b, dd))
    # Coin counter pill.
    W, H = 320, 88
    b = (rr(4, 10, W - 8, H - 14, 38, INDIGO_DEEP) +
         rr(4, 4, W - 8, H - 14, 38, "#2b2170", f'stroke="{INDIGO_HI}" stroke-width="4"') +
         rr(18, 10, W - 36, 20, 10, "#ffffff", 'opacity="0.12"'))
    add("coin_bar", "UI/Common/coin_bar.png", W, H,
        "Coin counter background `CoinGroup`: dark pill; put the coin icon at its left end and "
        "the balance text (white) in the middle.", svg(W, H, b))
    # Multiplier bar and pointer of the win popup.
    W, H = 820, 120
    zones = [(0.114, 2), (0.126, 3), (0.16, 4), (0.2, 5), (0.16, 4), (0.126, 3), (0.114, 2)]
    cols = {2: ("#8fdcff", "#3a9cf0"), 3: ("#a6ee62", "#4fc12e"), 4: ("#ffe27a", "#f5b21e"),
            5: ("#ff9f8c", "#f0504a")}
    dd = "".join(lin(f"m{k}", [(0, a), (1, b2)]) for k, (a, b2) in cols.items())
    dd += '<clipPath id="mc"><rect x="10" y="10" width="800" height="92" rx="46"/></clipPath>'
    b = rr(4, 12, W - 8, H - 16, 50, INDIGO_DEEP) + rr(4, 4, W - 8, H - 16, 50, INK)
    x = 10.0
    seg = ""
    for wfrac, m in zones:
        w = wfrac * 800
        seg += f'<rect x="{x:.1f}" y="10" width="{w:.1f}" height="92" fill="url(#m{m})"/>'
        seg += text(x + w / 2, 72, f"x{m}", 40, "#fff", INK, 8)
        seg += f'<line x1="{x:.1f}" y1="10" x2="{x:.1f}" y2="102" stroke="{INK}" stroke-width="4"/>' if x > 10 else ""
        x += w
    b += f'<g clip-path="url(#mc)">{seg}<rect x="10" y="14" width="800" height="26" fill="#fff" opacity="0.2"/></g>'
    add("multiplier_bar", "UI/Popup/multiplier_bar.png", W, H,
        "Win popup multiplier bar: zones x2 x3 x4 x5 x4 x3 x2 in the proportions of the pointer's "
        "zones, across x 10..810 (slider value 0..1).", svg(W, H, b, dd))
    W, H = 70, 96
    dd = lin("mp", [(0, "#ffffff"), (1, "#dfe1f0")])
    d = "M 35 90 L 8 40 Q 4 10 35 8 Q 66 10 62 40 Z"
    b = (f'<path d="{d}" fill="url(#mp)" stroke="{INK}" stroke-width="6" stroke-linejoin="round"/>'
         f'<circle cx="35" cy="36" r="11" fill="{BUTTONS["red"][1]}" stroke="{INK}" stroke-width="4"/>')
    add("multiplier_pointer", "UI/Popup/multiplier_pointer.png", W, H,
        "Pointer of the multiplier bar (`sliderReward` handle): a white drop pointing down; its "
        "tip is at (35, 90).", svg(W, H, b, dd))
    # Reward entry slot.
    S = 200
    dd = lin("re", [(0, "#fff3d6"), (1, "#f3d39a")])
    b = rr(6, 12, S - 12, S - 14, 40, TAN_DK) + rr(6, 6, S - 12, S - 16, 40, "url(#re)", f'stroke="{TAN_DK}" stroke-width="4"')
    add("reward_slot", "UI/Popup/reward_slot.png", S, S,
        "Reward entry background (chest, reward and spin popups): a light slot for an icon and a count.",
        svg(S, S, b, dd))
    # Shop offer row.
    W, H = 840, 210
    dd = lin("so", [(0, "#ffffff"), (1, "#fde9c8")])
    b = (rr(4, 14, W - 8, H - 18, 44, TAN_DK) +
         rr(4, 4, W - 8, H - 18, 44, "url(#so)", f'stroke="{TAN_DK}" stroke-width="5"') +
         rr(24, 24, 160, 150, 30, "#fbe2b5"))
    add("shop_item_bg", "UI/Popup/shop_item_bg.png", W, H,
        "Shop offer row: icon well on the left (x 24..184), room for count text and a buy button on the right.",
        svg(W, H, b, dd))
    # Toast.
    W, H = 840, 130
    b = (rr(4, 12, W - 8, H - 16, 56, "#140e3a", 'opacity="0.6"') +
         rr(4, 4, W - 8, H - 16, 56, "#2b2170", f'opacity="0.92" stroke="{INDIGO_HI}" stroke-width="4"'))
    add("toast_bg", "UI/Common/toast_bg.png", W, H,
        "Notification toast background: dark translucent pill for a white message.", svg(W, H, b))
    # Badge dot.
    S = 60
    dd = lin("bd", [(0, "#ff8d7a"), (1, "#e2323a")])
    b = (f'<circle cx="30" cy="32" r="26" fill="{INK}"/>'
         f'<circle cx="30" cy="29" r="25" fill="url(#bd)" stroke="#fff" stroke-width="4"/>' +
         text(30, 43, "!", 38, "#fff"))
    add("badge_dot", "UI/Common/badge_dot.png", S, S,
        "Attention badge `iconNotify`: red dot with an exclamation mark (free gift or free spin ready).",
        svg(S, S, b, dd))


def make_chests():
    W, H = 400, 380
    d = (lin("wood", [(0, "#d9773a"), (1, "#9a4520")]) +
         lin("lid", [(0, "#f0954a"), (1, "#b85a28")]) +
         lin("band", [(0, GOLD_HI), (0.5, GOLD), (1, GOLD_DK)]) +
         rad("glow", [(0, "#fff9c9"), (0.6, "#ffd23f"), (1, "#ff9f1a")]))
    base = (rr(40, 190, 320, 160, 26, INK) +
            rr(46, 190, 308, 150, 22, "url(#wood)") +
            rr(46, 196, 308, 20, 10, "#fff", 'opacity="0.15"') +
            rr(90, 190, 34, 154, 6, "url(#band)", f'stroke="{INK}" stroke-width="4"') +
            rr(276, 190, 34, 154, 6, "url(#band)", f'stroke="{INK}" stroke-width="4"'))
    closed = (base +
              f'<path d="M 36 200 L 36 140 Q 36 60 200 60 Q 364 60 364 140 L 364 200 Z" '
              f'fill="url(#lid)" stroke="{INK}" stroke-width="7" stroke-linejoin="round"/>' +
              '<path d="M 60 130 Q 70 84 200 80 Q 320 84 336 120" fill="none" stroke="#fff" stroke-width="10" stroke-linecap="round" opacity="0.35"/>' +
              f'<path d="M 90 200 L 90 92 Q 104 80 124 76 L 124 200 Z" fill="url(#band)" stroke="{INK}" stroke-width="4"/>' +
              f'<path d="M 276 76 Q 296 80 310 92 L 310 200 L 276 200 Z" fill="url(#band)" stroke="{INK}" stroke-width="4"/>' +
              rr(30, 186, 340, 26, 12, "url(#band)", f'stroke="{INK}" stroke-width="5"') +
              rr(170, 176, 60, 74, 14, "url(#band)", f'stroke="{INK}" stroke-width="5"') +
              f'<circle cx="200" cy="206" r="9" fill="{INK}"/>' + rr(196, 206, 8, 22, 3, INK))
    add("chest_closed", "UI/Popup/chest_closed.png", W, H,
        "Star chest, closed (`objChest2`, and the menu chest button `btnChest`).",
        svg(W, H, f'<g>{closed}</g>', d))
    coins = ""
    for i, (x, y) in enumerate(((150, 178), (200, 168), (250, 178), (175, 150), (228, 152))):
        dc, bc = coin_art(x, y, 26, gid=f"k{i}")
        d += dc
        coins += bc
    opened = (f'<path d="M 52 150 L 70 20 Q 200 -6 330 20 L 348 150 Z" fill="url(#lid)" '
              f'stroke="{INK}" stroke-width="7" stroke-linejoin="round"/>' +
              '<path d="M 82 130 L 94 40 Q 200 22 306 40 L 318 130 Z" fill="#5a2410" opacity="0.55"/>' +
              f'<ellipse cx="200" cy="196" rx="150" ry="40" fill="url(#glow)"/>' + coins +
              base +
              rr(30, 186, 340, 26, 12, "url(#band)", f'stroke="{INK}" stroke-width="5"') +
              rr(170, 200, 60, 60, 14, "url(#band)", f'stroke="{INK}" stroke-width="5"') +
              f'<circle cx="200" cy="226" r="9" fill="{INK}"/>')
    sparkle = "".join(
        f'<polygon points="{star_points(x, y, s, s * 0.3, 4, -90)}" fill="#fff" opacity="0.95"/>'
        for x, y, s in ((110, 120, 16), (300, 110, 20), (200, 96, 12)))
    add("chest_open", "UI/Popup/chest_open.png", W, H,
        "Star chest, open with glowing coins (`objChest`, after the burst).",
        svg(W, H, opened + sparkle, d))


def make_spin():
    S = 820
    c = S / 2
    R = 360
    d = "".join(lin(f"w{i}", [(0, c0), (1, c1)], 0.5, 0, 0.5, 1) for i, (c0, c1) in enumerate(WHEEL_COLS))
    d += lin("rim", [(0, "#ffcf4a"), (1, "#e08a10")])
    d += rad("hub", [(0, GOLD_HI), (1, GOLD_DK)])
    b = f'<circle cx="{c}" cy="{c + 8}" r="{R + 44}" fill="{INK}" opacity="0.5"/>'
    b += f'<circle cx="{c}" cy="{c}" r="{R + 44}" fill="url(#rim)" stroke="{INK}" stroke-width="8"/>'
    b += f'<circle cx="{c}" cy="{c}" r="{R + 4}" fill="{INK}"/>'
    b += wheel_slices(c, c, R, "w", 8)
    # Soft inner shading.
    b += f'<circle cx="{c}" cy="{c}" r="{R}" fill="none" stroke="#000" stroke-opacity="0.12" stroke-width="30"/>'
    for k in range(16):
        a = math.radians(-90 + k * 22.5)
        x, y = c + (R + 24) * math.cos(a), c + (R + 24) * math.sin(a)
        b += f'<circle cx="{x:.1f}" cy="{y:.1f}" r="10" fill="{"#fffbe0" if k % 2 == 0 else "#ff6b6b"}" stroke="{INK}" stroke-width="3"/>'
    b += f'<circle cx="{c}" cy="{c}" r="62" fill="url(#hub)" stroke="{INK}" stroke-width="8"/>'
    b += f'<polygon points="{star_points(c, c, 36, 16)}" fill="#fff" opacity="0.9" stroke="#fff" stroke-width="4" stroke-linejoin="round"/>'
    add("spin_wheel", "UI/Popup/spin_wheel.png", S, S,
        "Spin wheel `spinObj`: eight coloured slots, slot k centred 45*k degrees clockwise from the "
        "top (the pointer) at wheel angle 0; slot anchors sit on radius ~250 px from the centre (410, 410).",
        svg(S, S, b, d))
    W, H = 140, 170
    d = lin("pt", [(0, "#ff8a8a"), (1, "#d8303a")])
    p = "M 70 160 L 22 66 A 50 50 0 1 1 118 66 Z"
    b = (f'<path d="{p}" fill="{INK}" transform="translate(0 6)"/>'
         f'<path d="{p}" fill="url(#pt)" stroke="{INK}" stroke-width="7" stroke-linejoin="round"/>'
         f'<circle cx="70" cy="58" r="20" fill="{GOLD}" stroke="{INK}" stroke-width="5"/>'
         '<ellipse cx="48" cy="30" rx="14" ry="7" fill="#fff" opacity="0.6" transform="rotate(-30 48 30)"/>')
    add("spin_pointer", "UI/Popup/spin_pointer.png", W, H,
        "Spin wheel pointer: red drop pointing down, tip at (70, 160); stands above the wheel's top.",
        svg(W, H, b, d))


# ---------------------------------------------------------------- menu

def make_menu():
    W, H = 940, 420
    d = (lin("lt", [(0, "#fff7a8"), (0.5, "#ffc93c"), (1, "#ff8a1f")]) +
         lin("lt2", [(0, "#ffffff"), (1, "#cfe9ff")]) +
         lin("face", [(0, "#ffffff"), (1, CREAM)]) +
         lin("lip", [(0, TAN), (1, TAN_DK)]))
    tiles = ""
    for i, (x, rot, glyph) in enumerate(((300, -10, "star"), (470, 0, "heart"), (640, 10, "leaf"))):
        g = (rr(-70, -54, 140, 140, 30, "url(#lip)", f'stroke="{INK}" stroke-width="6"') +
             rr(-70, -70, 140, 140, 30, "url(#face)", f'stroke="{INK}" stroke-width="6"'))
        if glyph == "star":
            g += f'<polygon points="{star_points(0, 2, 44, 21)}" fill="{GOLD}" stroke="{INK}" stroke-width="6" stroke-linejoin="round"/>'
        elif glyph == "heart":
            g += f'<g transform="scale(0.95)">{g_heart()}</g>'
        else:
            g += (f'<path d="M -34 30 C -40 -20 0 -40 38 -36 C 40 4 16 40 -34 30 Z" fill="#5fcf3a" '
                  f'stroke="{INK}" stroke-width="6" stroke-linejoin="round"/>'
                  f'<path d="M -30 26 C -8 4 10 -12 26 -24" fill="none" stroke="{INK}" stroke-width="5" stroke-linecap="round"/>')
        tiles += f'<g transform="translate({x} 100) rotate({rot})">{g}</g>'
    title = (text(W / 2, 330, "Tile Trio", 150, "url(#lt)", INK, 26,
                  extra='letter-spacing="2"') +
             text(W / 2, 330, "Tile Trio", 150, "url(#lt)", "#fff", 8,
                  extra='letter-spacing="2"'))
    drop = text(W / 2, 330, "Tile Trio", 150, INK, INK, 30, extra='letter-spacing="2"')
    body = (f'<g transform="translate(0 10)" opacity="0.35">{drop}</g>' +
            tiles + title)
    add("logo", "UI/Menu/logo.png", W, H, "Game logo \"Tile Trio\" with three tiles above the title (menu `logo`).",
        svg(W, H, body, d))
    # Play button.
    W, H = 580, 200
    dd, b = button_body(W, H, "green", r=80, lip=18)
    b += text(W / 2 + 40, 112, "PLAY", 84, "#fff", BUTTONS["green"][3], 14)
    b += f'<g transform="translate(140 90) scale(1.1)">{g_play("#fff", BUTTONS["green"][3])}</g>'
    add("btn_play", "UI/Menu/btn_play.png", W, H,
        "Menu play button `btnPlay`, big green with a play glyph and the word PLAY drawn in; "
        "the current level number may go below it.", svg(W, H, b, dd))
    # Level cells of the level map, drawn on a 180x200 grid and rendered at 200x222.
    W, H = 180, 200
    OW, OH = 200, 222
    k = OW / W
    for kind in ("open", "current", "locked"):
        color = {"open": "blue", "current": "green", "locked": "grey"}[kind]
        hi, mid, lo, deep = BUTTONS[color]
        dd = lin("lc", [(0, hi), (1, mid)]) + lin("lg", [(0, "#fff", 0.55), (1, "#fff", 0)]) + LOCK_DEFS
        b = (rr(6, 16, W - 12, H - 22, 36, deep) +
             rr(6, 6, W - 12, H - 24, 36, "url(#lc)", f'stroke="{deep}" stroke-width="5"') +
             rr(18, 12, W - 36, 44, 20, "url(#lg)"))
        if kind == "locked":
            # The padlock sits high, so the level's number fits under it.
            b += f'<g transform="translate(90 70) scale(0.62)">{g_lock()}</g>'
            b += rr(34, 116, W - 68, 46, 23, deep, 'opacity="0.18"')
        else:
            b += rr(20, 138, W - 40, 40, 20, deep, 'opacity="0.35"')
        name = {"open": "level_cell", "current": "level_cell_current", "locked": "level_cell_locked"}[kind]
        desc = {"open": "Level map cell, open: blue; level number (white, ~64 px) at (100, 93), three small "
                        "stars in the dark strip at y 176 (x 56, 100, 144).",
                "current": "Level map cell of the current level: green, laid out as the open cell; "
                           "`level_cell_glow` pulses around it.",
                "locked": "Level map cell, locked: grey with a small padlock high up (centre (100, 78)) and a "
                          "soft strip under it for the level number (dark, ~46 px, centre (100, 154))."}[kind]
        add(name, f"UI/Menu/{name}.png", OW, OH, desc,
            svg(OW, OH, f'<g transform="scale({k:.6f})">{b}</g>', dd))
    # The current level's glow: a golden ring with a soft halo, drawn over the cell's edge.
    W, H = 236, 258
    dd = ('<filter id="gl" x="-20%" y="-20%" width="140%" height="140%">'
          '<feGaussianBlur stdDeviation="6"/></filter>')
    b = (rr(10, 10, W - 20, H - 20, 48, "none", f'stroke="{GOLD}" stroke-width="14" opacity="0.7" filter="url(#gl)"') +
         rr(16, 16, W - 32, H - 32, 42, "none", f'stroke="{GOLD_HI}" stroke-width="6"') +
         rr(16, 16, W - 32, H - 32, 42, "none", f'stroke="{GOLD_DK}" stroke-width="2" opacity="0.8"'))
    add("level_cell_glow", "UI/Menu/level_cell_glow.png", W, H,
        "Glow of the current level on the level map: a golden ring (inner edge 18 px out from a 200x222 "
        "cell) with a soft halo; it pulses around the cell.", svg(W, H, b, dd))
    for name, on in (("level_star_on", True), ("level_star_off", False)):
        S = 48
        if on:
            dd, b = star_shape(24, 25, 20, "#fff27a", GOLD_DK, INK, "s", sw=3.5)
        else:
            dd, b = star_shape(24, 25, 20, "#8f86b8", "#5d5489", INK, "s", sw=3.5, gloss=False)
        add(name, f"UI/Menu/{name}.png", S, S,
            f"Small star of a level cell, {'won (`spriteStar_On`)' if on else 'empty (`spriteStar_Off`)'}.",
            svg(S, S, b, dd))
    # Chest progress bar under the menu chest button.
    W, H = 170, 40
    b = rr(2, 4, W - 4, H - 6, 17, INDIGO_DEEP) + rr(2, 2, W - 4, H - 6, 17, "#2b2170", f'stroke="#fff" stroke-width="3"')
    add("chest_progress_bg", "UI/Menu/chest_progress_bg.png", W, H,
        "Track of the star chest progress bar under the menu chest button; fill area x 9..161, y 8..30.",
        svg(W, H, b))
    W, H = 152, 22
    dd = lin("cf", [(0, "#fff07a"), (1, "#ff9f1f")])
    add("chest_progress_fill", "UI/Menu/chest_progress_fill.png", W, H,
        "Fill of the star chest progress bar (`imgChest`, fill amount = stars / stars needed).",
        svg(W, H, rr(0, 0, W, H, 11, "url(#cf)") + rr(6, 3, W - 12, 7, 3.5, "#fff", 'opacity="0.5"'), dd))


# ---------------------------------------------------------------- hands, fills, backgrounds

def hand_group(skin="#ffd9b3", skin_dk="#f0a877", cuff="#5b49c0"):
    """A cartoon right hand pointing straight up, fingertip at (0, 0)."""
    o = INK
    g = ""
    # Cuff.
    g += rr(-30, 150, 112, 48, 16, cuff, f'stroke="{o}" stroke-width="7"')
    g += rr(-22, 156, 96, 12, 6, "#fff", 'opacity="0.3"')
    # Palm with folded fingers.
    palm = ("M -22 70 L -22 120 Q -22 156 14 158 L 56 158 Q 84 156 86 124 L 86 84 "
            "Q 86 66 70 66 L -4 66 Z")
    g += f'<path d="{palm}" fill="{skin}" stroke="{o}" stroke-width="7" stroke-linejoin="round"/>'
    for x in (26, 48, 70):
        g += (f'<rect x="{x - 13}" y="62" width="28" height="52" rx="14" fill="{skin}" '
              f'stroke="{o}" stroke-width="6"/>')
    # Thumb.
    g += (f'<path d="M -20 96 Q -52 84 -56 104 Q -58 122 -20 130" fill="{skin}" stroke="{o}" '
          f'stroke-width="7" stroke-linejoin="round" stroke-linecap="round"/>')
    # Index finger.
    g += rr(-22, 0, 40, 128, 20, skin, f'stroke="{o}" stroke-width="7"')
    g += rr(-14, 8, 10, 60, 5, "#fff", 'opacity="0.45"')
    g += f'<path d="M -12 22 Q -2 28 8 22" fill="none" stroke="{skin_dk}" stroke-width="4" stroke-linecap="round"/>'
    g += f'<path d="M -12 70 Q -2 76 8 70" fill="none" stroke="{skin_dk}" stroke-width="4" stroke-linecap="round"/>'
    # Nail.
    g += f'<path d="M -10 14 Q -2 4 6 14" fill="#fff4ea" stroke="{skin_dk}" stroke-width="3"/>'
    return g


def make_hands():
    S = 400
    ring = (f'<circle cx="200" cy="200" r="34" fill="none" stroke="#fff" stroke-width="8" opacity="0.85"/>'
            f'<circle cx="200" cy="200" r="50" fill="none" stroke="#fff" stroke-width="5" opacity="0.45"/>')
    g = hand_group()
    b = ring + f'<g transform="translate(200 204) rotate(-28) scale(1.05)">{g}</g>'
    add("HandGuide", "HandGuide.png", S, S,
        "Pointing hand `HandGuide` (level-1 tutorial, spin pointer): the fingertip is at the picture's "
        "centre (200, 200), the hand reaches down to the right; tap ring around the fingertip.",
        svg(S, S, b))
    g = hand_group(cuff="#e9822a")
    b = ring + f'<g transform="translate(200 196) rotate(152) scale(1.05)">{g}</g>'
    add("HandGuide2", "HandGuide2.png", S, S,
        "Pointing hand `HandGuide2` (booster tutorials, idle hint): the fingertip is at the centre "
        "(200, 200), the hand comes from above so it stays on screen over the bottom buttons.",
        svg(S, S, b))
    add("white_rounded", "UI/Common/white_rounded.png", 64, 64,
        "Plain white rounded rectangle (corner radius 16) for tinted UI fills, overlays and bars.",
        svg(64, 64, rr(0, 0, 64, 64, 16, "#fff")))
    add("white_pixel", "UI/Common/white_pixel.png", 1, 1,
        "One white pixel for tinted full-screen fills (tutorial overlays, input blockers, fades).",
        svg(1, 1, '<rect width="1" height="1" fill="#fff"/>'))
    add("sparkle", "UI/Common/sparkle.png", 64, 64,
        "White four-point sparkle for particle bursts (tint freely).",
        svg(64, 64, f'<polygon points="{star_points(32, 32, 30, 7, 4, -90)}" fill="#fff"/>'
                    '<circle cx="32" cy="32" r="8" fill="#fff"/>'))
    add("confetti", "UI/Common/confetti.png", 24, 36,
        "White confetti piece for the chest bursts (tint with random colours).",
        svg(24, 36, rr(2, 2, 20, 32, 6, "#fff")))
    add("dot_glow", "UI/Common/dot_glow.png", 64, 64,
        "Soft white glow dot for particle trails and highlights.",
        svg(64, 64, '<circle cx="32" cy="32" r="32" fill="url(#g)"/>',
            rad("g", [(0, "#fff", 1), (0.4, "#fff", 0.6), (1, "#fff", 0)])))
    # Background.
    W, H = 1080, 1920
    d = (lin("bg", [(0, "#8fe3f4"), (0.5, "#79b8f3"), (1, "#8a7ee8")]) +
         rad("gl", [(0, "#ffffff", 0.5), (1, "#ffffff", 0)]))
    body = f'<rect width="{W}" height="{H}" fill="url(#bg)"/>'
    body += f'<circle cx="200" cy="300" r="420" fill="url(#gl)"/>'
    body += f'<circle cx="900" cy="1300" r="520" fill="url(#gl)" opacity="0.6"/>'
    # A soft pattern of rotated rounded squares, like scattered tiles.
    import random
    rnd = random.Random(7)
    pat = ""
    for row in range(12):
        for col in range(7):
            x = col * 170 + (85 if row % 2 else 0) - 20
            y = row * 170 - 20
            s = 56 + rnd.random() * 30
            a = rnd.random() * 40 - 20
            pat += (f'<rect x="{-s / 2:.1f}" y="{-s / 2:.1f}" width="{s:.1f}" height="{s:.1f}" rx="{s * 0.26:.1f}" '
                    f'transform="translate({x} {y}) rotate({a:.1f})"/>')
    body += f'<g fill="#ffffff" opacity="0.09">{pat}</g>'
    add("bg_main", "UI/Background/bg_main.png", W, H,
        "Full-screen background of the menu and the game screen (sky-blue to violet with faint tiles).",
        svg(W, H, body, d))


def make_test_theme():
    S = 160
    cols = ["#e8454d", "#f5902a", "#f5c71e", "#7fcf2a", "#2fb56a", "#1fb5b0", "#2f9be8",
            "#3f5fe0", "#7a4fe0", "#b54fd8", "#e04fa0", "#a0522d", "#607080", "#2e8b57",
            "#d2691e", "#4682b4", "#9acd32", "#c71585", "#008080", "#333366"]
    for n in range(1, 21):
        c = cols[n - 1]
        b = (rr(6, 6, S - 12, S - 12, 30, c, f'stroke="{INK}" stroke-width="6"') +
             rr(16, 14, S - 32, 34, 17, "#fff", 'opacity="0.25"') +
             text(S / 2, 112, str(n), 84 if n < 10 else 72, "#fff", INK, 10))
        add(f"test/{n}", f"Sprite/test/{n}.png", S, S, f"Test theme item {n}: numbered square.",
            svg(S, S, b))


def make_daily():
    """The daily puzzle: the menu button's calendar page, the solved check and the calendar's cells."""
    # Calendar page for `btnDaily`: a red header with two rings, a cream page; the day's number is a
    # text of the layout, set on the page.
    W, H = 170, 170
    dd = lin("cp", [(0, CREAM_HI), (1, CREAM_LO)])
    b = (rr(10, 26, W - 20, H - 34, 26, INK) +
         rr(10, 20, W - 20, H - 34, 26, "url(#cp)", f'stroke="{INK}" stroke-width="6"') +
         f'<path d="M 13 46 Q 13 23 36 23 L {W - 36} 23 Q {W - 13} 23 {W - 13} 46 L {W - 13} 62 L 13 62 Z" '
         f'fill="#f0504a" stroke="{INK}" stroke-width="6" stroke-linejoin="round"/>'
         f'<rect x="48" y="6" width="16" height="38" rx="8" fill="#fff" stroke="{INK}" stroke-width="5"/>'
         f'<rect x="{W - 64}" y="6" width="16" height="38" rx="8" fill="#fff" stroke="{INK}" stroke-width="5"/>')
    add("icon_calendar", "UI/Menu/icon_calendar.png", W, H,
        "Calendar page of the menu's daily button `btnDaily`: the day of the month is a text on its page "
        "(centre about (85, 105)).", svg(W, H, b, dd))
    # Check badge: today's board solved (the menu's button, the calendar's solved days).
    S = 96
    d = "M -24 2 L -8 18 L 26 -18"
    b = (f'<circle cx="48" cy="52" r="42" fill="{INK}"/>'
         f'<circle cx="48" cy="48" r="40" fill="#4fc12e" stroke="{INK}" stroke-width="5"/>'
         f'<g transform="translate(48 49)"><path d="{d}" fill="none" stroke="{INK}" stroke-width="20" '
         'stroke-linecap="round" stroke-linejoin="round"/>'
         f'<path d="{d}" fill="none" stroke="#fff" stroke-width="11" stroke-linecap="round" '
         'stroke-linejoin="round"/></g>')
    add("icon_check", "UI/Common/icon_check.png", S, S,
        "Green check badge: the day's board is solved (`btnDaily/check`, solved calendar days).", svg(S, S, b))
    # Calendar cells, 104 x 104: a day to play, a solved day, a day to come; and the ring of today.
    S = 104
    for name, fill, edge, desc in (
            ("day_cell", "#ffffff", INK_SOFT, "a day that can be played"),
            ("day_cell_solved", "#a6ee62", "#2f8a1c", "a solved day"),
            ("day_cell_future", "#e8e6ee", "#b4b0c2", "a day to come, or too long ago to catch up")):
        b = (rr(4, 8, S - 8, S - 10, 22, edge, 'opacity="0.45"') +
             rr(4, 4, S - 8, S - 10, 22, fill, f'stroke="{edge}" stroke-width="4"'))
        add(name, f"UI/Popup/{name}.png", S, S, f"Calendar cell of the daily popup: {desc}.", svg(S, S, b))
    b = (rr(3, 3, S - 6, S - 6, 24, "none", f'stroke="{GOLD_DK}" stroke-width="7"') +
         rr(8, 8, S - 16, S - 16, 20, "none", f'stroke="{GOLD}" stroke-width="3"'))
    add("day_ring", "UI/Popup/day_ring.png", S, S, "Gold ring around today's cell in the daily popup.", svg(S, S, b))


def main():
    make_tile()
    make_tray()
    make_game_screen()
    make_popups()
    make_menu()
    make_hands()
    make_daily()
    make_test_theme()
    with open(os.path.join(OUT, "manifest.tsv"), "w") as f:
        f.write("# svg\tasset\twidth\theight\tpurpose\n")
        for row in manifest:
            f.write("\t".join(str(x) for x in row) + "\n")
    print(f"wrote {len(manifest)} SVGs to {OUT}", file=sys.stderr)


if __name__ == "__main__":
    main()
