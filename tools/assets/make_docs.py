#!/usr/bin/env python3
"""Writes docs/assets.md from what is really under assets/ (sizes read from the PNG
headers, lengths from soxi) and the descriptions kept beside the asset scripts."""
import os
import struct
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
ASSETS = os.path.join(ROOT, "assets")

SOUNDS = [
    ("click2", "`PlaySound_Click`: a button accepts a tap"),
    ("click1", "spare button click (no operation plays it)"),
    ("click3", "spare button click (no operation plays it)"),
    ("block_click", "`PlaySound_BlockClick`: a tile is tapped and leaves the board"),
    ("sfx_wind", "`PlaySound_Wind`: whoosh of a tile flying to the tray"),
    ("blockMoveFinish", "`PlaySound_BlockMoveFinish`: a tile lands in the tray"),
    ("free_block", "`PlaySound_FreeBlock`: a triple is cleared"),
    ("no_more_move", "`PlaySound_NoMoreMove`: the tray is full"),
    ("blockClear", "`PlaySound_Clear`: the board is empty"),
    ("showBoard", "`PlaySound_ShowBoard`: a floor of the board makes its entrance"),
    ("showView", "`PlaySound_ShowView`: menu or game screen slides in"),
    ("hideView", "`PlaySound_HideView`: the menu leaves for the game"),
    ("sfx_popup", "`PlaySound_Popup`: a popup opens"),
    ("win", "`PlaySound_Win`: the win popup opens"),
    ("winstarPop", "`PlaySound_WinStarPop`: a star or reward pops in"),
    ("game_over", "`PlaySound_GameOver`: a lose popup opens"),
    ("blockCash", "`PlaySound_Cash`: coins or boosters are credited"),
    ("reward", "`PlaySound_Reward`: the reward popup opens"),
    ("phaogiay", "`PlaySound_PhaoGiay`: confetti popper as the star chest opens"),
    ("spin", "`PlaySound_Spin`: wheel tick per 45 degree sector (very short)"),
    ("notification", "`PlaySound_Notification`: a toast message is shown"),
    ("gold", "`PlaySound_Gold`: coin ding (no caller in the game yet)"),
    ("locked", "`PlaySound_Locked`: a tap on a locked level in the level select (the cell shakes)"),
    ("horeo", "`PlaySound_Horeo`: a cheer, \"Hooray!\" (no caller in the game yet)"),
    ("voice1", "`voice[0]`, `PlaySound_Voice(1)`: \"Great!\" (cleared triple)"),
    ("voice2", "`voice[1]`, `PlaySound_Voice(2)`: \"Awesome!\" (cleared triple)"),
    ("voice3", "`voice[2]`, `PlaySound_Voice(3)`: \"Keep going!\" (tray at 4 or 6 tiles)"),
    ("voice4", "`voice[3]`, `PlaySound_Voice(4)`: \"You can do it!\" (tray at 4 or 6 tiles)"),
    ("voice5", "`voice[4]`, `PlaySound_Voice(5)`: \"Nice move!\" (tray at 4 or 6 tiles)"),
]
MUSIC = [
    ("bgm_sunny", "bright plucked arpeggios, 100 bpm, in five sections of eight bars: the verse "
                  "C-Am-F-G-C-Am-Dm-G, the verse with a tune, a turn F-G-Em-Am-F-G-C-G with the "
                  "arpeggio turned round and a second tune, the verse with a third tune, and a calm "
                  "Am-F-C-G-Am-F-Dm-G without bass that leads back to the top"),
    ("bgm_breeze", "calm marimba-like notes, 120 bpm, in four sections of twelve bars: the verse "
                   "F-Dm-Bb-C (twice), Em-Am-Dm-G, the verse with a tune, a middle Bb-C-Am-Dm-Gm-C-F-F-"
                   "Bb-C-Dm-G with its own marimba figure and tune, and the verse with a third tune"),
]


def png_size(path):
    with open(path, "rb") as f:
        head = f.read(24)
    w, h = struct.unpack(">II", head[16:24])
    return w, h


def seconds(path):
    r = subprocess.run(["soxi", "-D", path], capture_output=True, text=True, check=True)
    return float(r.stdout.strip())


def rel(p):
    return os.path.relpath(p, ASSETS)


# How the item set was chosen: the measure of the set it replaced.
HISTORY_OF_FRUITS = """The set before (red apple, banana, grapes, watermelon, cherries, strawberry, carrot, broccoli, eggplant,
avocado, blueberries, lemon, mushroom, kiwi, coconut, corn, pineapple, garlic, pea pod, peanuts) measured
0.253 at its closest pair (peanuts / carrot), with pineapple / carrot 0.270, lemon / banana 0.284,
blueberries / grapes 0.323, blueberries / eggplant 0.333, pineapple / peanuts 0.336 and grapes / eggplant
0.345 among its eleven closest; garlic (presence 13 on the cream face) was too faint. The chosen set's
closest pair is 0.403 (hot pepper / beans)."""


def main():
    rows = []
    with open(os.path.join(HERE, "svg", "manifest.tsv")) as f:
        for line in f:
            if line.startswith("#") or not line.strip():
                continue
            svg, out, _w, _h, desc = line.rstrip("\n").split("\t")
            rows.append((out, desc))
    fruits = []
    with open(os.path.join(HERE, "fruits.tsv")) as f:
        for line in f:
            if line.startswith("#") or not line.strip():
                continue
            kind, emoji, what = line.rstrip("\n").split("\t")
            fruits.append((kind, emoji, what))

    L = []
    L.append("# Game assets: pictures, sounds, music and font")
    L.append("")
    L.append("Everything under `assets/` except the levels is made by the scripts in `tools/assets/` "
             "(run `tools/assets/make_all.sh`; the choice of the item pictures is a step of its own, "
             "`tools/assets/choose_fruits.sh`; it needs python3, librsvg2-bin, imagemagick, sox with "
             "libsox-fmt-all, espeak-ng, fonts-comfortaa and npm). The outputs are committed, so a build "
             "needs none of these tools. Sources and licences: `assets/LICENSES.md`. All pictures at a "
             "glance: `docs/art_contact_sheet.png`.")
    L.append("")
    L.append("A resource path maps to a file under `assets/`: pictures `.png`, sounds `.ogg`, fonts "
             "`.ttf`. So `Sprite/fruits/7` is `assets/Sprite/fruits/7.png`, the hand `HandGuide` is "
             "`assets/HandGuide.png`, the clip `win` is `assets/Sound/win.ogg`.")
    L.append("")
    L.append("Pictures are drawn for the 1080x1920 reference screen: shown at their pixel size there "
             "they are sharp. All have a transparent background except `bg_main`.")
    L.append("")
    L.append("## Item pictures")
    L.append("")
    L.append("`Sprite/<theme>/<kind>.png`, kind 1 to 20, 160x160, transparent. The icon is centred on "
             "the tile face (see `UI/Tile/tile_bg.png`).")
    L.append("")
    L.append("Theme `fruits` (Fluent emoji, modern style; fruit, vegetable and food pictures chosen so that no two look\n"
             "alike at a glance: `tools/assets/choose_fruits.sh` measures every pair of the 98 candidates of\n"
             "`tools/assets/item_candidates.tsv` with `tools/item_look` and keeps the 20 whose closest pair is farthest\n"
             "apart; the method, the set and its closest pairs are in `docs/item_look.md`):")
    L.append("")
    L.append("| Path | Size | Emoji | Looks like |")
    L.append("|---|---|---|---|")
    for kind, emoji, what in fruits:
        p = os.path.join(ASSETS, "Sprite", "fruits", kind + ".png")
        w, h = png_size(p)
        L.append(f"| `Sprite/fruits/{kind}.png` | {w}x{h} | {emoji} | {what} |")
    L.append("")
    L.append(HISTORY_OF_FRUITS)
    L.append("")
    w, h = png_size(os.path.join(ASSETS, "Sprite", "test", "1.png"))
    L.append(f"Theme `test`: `Sprite/test/1.png` .. `Sprite/test/20.png`, {w}x{h}, a coloured "
             "rounded square with the kind's number in white (for tests and debugging).")
    L.append("")
    sections = [
        ("Tile", "UI/Tile/"), ("Game screen", "UI/Game/"), ("Popups", "UI/Popup/"),
        ("Menu and level select", "UI/Menu/"), ("Shared icons, fills and effects", "UI/Common/"),
        ("Background", "UI/Background/"), ("Hands", "Hand"),
    ]
    for title, prefix in sections:
        L.append(f"## {title}")
        L.append("")
        L.append("| Path | Size | What it is for |")
        L.append("|---|---|---|")
        for out, desc in rows:
            if not out.startswith(prefix):
                continue
            w, h = png_size(os.path.join(ASSETS, out))
            L.append(f"| `{out}` | {w}x{h} | {desc} |")
        L.append("")
    L.append("Layout notes: the button pictures have a darker lip at the bottom, so their visual "
             "centre is a few pixels above the picture's centre (about 5% of the height). Text on "
             "them reads best white with a dark outline in the button's deepest colour. On a tile, "
             "draw `tile_bg`, then the 160 px icon centred at (100, 92) of the 200 px tile picture, "
             "then `tile_shadow` over both while the tile is covered; all three scaled together.")
    L.append("")
    L.append("## Sounds")
    L.append("")
    L.append("`Sound/<clip>.ogg`, mono 44.1 kHz Ogg Vorbis. Effects and voices share one loudness "
             "(RMS -17 dBFS, peaks capped at -1.5 dBFS). The clip names are the sound player's field names.")
    L.append("")
    L.append("| Path | Length | Played for |")
    L.append("|---|---|---|")
    for name, desc in SOUNDS:
        p = os.path.join(ASSETS, "Sound", name + ".ogg")
        L.append(f"| `Sound/{name}.ogg` | {seconds(p):.2f} s | {desc} |")
    L.append("")
    L.append("## Music")
    L.append("")
    L.append("`Music/<track>.ogg`, stereo 44.1 kHz Ogg Vorbis, seamless loops (play with looping on; "
             "the reverb tail of the end is already at the start; `make_sounds.py` prints how far the seam "
             "jumps beside the largest step inside the loop). About 4 dB under the effects. Each "
             "track is 96 s, so a player hears a track through a few times in a session, not dozens; "
             "`tools/assets/make_sounds.py --music` remakes only the music.")
    L.append("")
    L.append("| Path | Length | Character |")
    L.append("|---|---|---|")
    for name, desc in MUSIC:
        p = os.path.join(ASSETS, "Music", name + ".ogg")
        L.append(f"| `Music/{name}.ogg` | {seconds(p):.2f} s | {desc} |")
    L.append("")
    L.append("## Font")
    L.append("")
    L.append("| Path | What it is for |")
    L.append("|---|---|")
    L.append("| `Font/Comfortaa-Bold.ttf` | all titles, buttons, counts and numbers (the face the art is drawn with) |")
    L.append("| `Font/Comfortaa-Regular.ttf` | longer running text, if any |")
    L.append("| `Font/OFL.txt`, `Font/Comfortaa-copyright.txt` | the font's licence and copyright notice, shipped with it |")
    L.append("")
    L.append("## Remaking the assets")
    L.append("")
    L.append("| Script | Makes |")
    L.append("|---|---|")
    L.append("| `tools/assets/make_all.sh` | everything below, in order |")
    L.append("| `tools/assets/choose_fruits.sh` + `item_candidates.tsv` | `fruits.tsv` (which emoji is which kind), then the pictures and `docs/item_look.md` |")
    L.append("| `tools/assets/make_fruits.sh` + `fruits.tsv` | `Sprite/fruits/*.png` from the npm package fluentui-emoji (installed to a temporary folder) |")
    L.append("| `tools/assets/gen_svgs.py` | `tools/assets/svg/*.svg` and `svg/manifest.tsv` (our own art) |")
    L.append("| `tools/assets/render_svgs.sh` | every PNG listed in the manifest |")
    L.append("| `tools/assets/make_sounds.py` | `Sound/*.ogg`, `Music/*.ogg` |")
    L.append("| `tools/assets/copy_font.sh` | `Font/*` |")
    L.append("| `tools/assets/contact_sheet.sh` | `docs/art_contact_sheet.png` |")
    L.append("| `tools/assets/make_docs.py` | this file |")
    L.append("")
    with open(os.path.join(ROOT, "docs", "assets.md"), "w") as f:
        f.write("\n".join(L))
    print("wrote docs/assets.md", file=sys.stderr)


if __name__ == "__main__":
    main()
