#!/usr/bin/env python3
"""Screenshots of the menu scenes, taken by playing the real game headless as a new player:
the loading splash, the menu, level 1 played and won through the menu's play button, home from
the win popup, the settings and the rate popup; then the level map of a player at level 37 (as
it opens, a locked cell's shake, far down the map). Writes docs/menu_*.png.

Usage: tools/menu_shots.py --binary build/default/tiletrio [--out docs]
"""

import argparse
import json
import os
import subprocess
import sys
import tempfile


class Game:
    def __init__(self, binary, data_dir, extra=()):
        self.proc = subprocess.Popen([binary, "--headless", "--data-dir", data_dir, "--seed", "7", *extra, "--script", "-"],
                                     stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                                     text=True)

    def send(self, line):
        self.proc.stdin.write(line + "\n")
        self.proc.stdin.flush()

    def state(self):
        self.send("state")
        return json.loads(self.proc.stdout.readline())

    def close(self):
        self.send("quit")
        self.proc.wait(timeout=30)


FNV_OFFSET, FNV_PRIME = 1469598103934665603, 1099511628211


def fnv1a64(data, h=FNV_OFFSET):
    for c in data:
        h = ((h ^ c) * FNV_PRIME) & 0xFFFFFFFFFFFFFFFF
    return h


def write_prefs(data_dir, values):
    """A preference file as the game writes it (src/engine/pref_file.cpp: each value with its
    own checksum, the whole with one), so a shot can start from a player's progress."""
    entries = []
    for key in sorted(values):
        v = values[key]
        body = json.dumps(key) + (':{"i":%d' % v if isinstance(v, int) else ':{"s":' + json.dumps(v))
        entries.append(body + ',"c":"%016x"}' % fnv1a64(b"}", fnv1a64(body.encode())))
    text = "{" + ",".join(entries) + "}"
    with open(os.path.join(data_dir, "prefs.json"), "w") as f:
        f.write('{"format":2,"checksum":"%016x","values":%s}\n' % (fnv1a64(text.encode()), text))


def level_map_shots(binary, out):
    """The level map of a player at level 37 with stars on the levels won: as it opens, the
    current level's glow, and a locked cell shaking after a tap."""
    data = tempfile.mkdtemp(prefix="tiletrio_map_shots_")
    stars = ",".join('"%d_%d"' % (lv, 1 + (lv * 7) % 3) for lv in range(1, 37))
    write_prefs(data, {"CURR_LEVEL": 37, "levelStar": "[" + stars + "]"})
    g = Game(binary, data, ["--scene", "Menu"])
    g.send("wait 1.5")
    g.send("tap btnLevel")
    g.send('until popups contains "LevelPopup" 1')
    g.send("until levelSelect.built == true 2")
    g.send("wait 0.4")
    g.send(f"screenshot {out}/menu_level_map.png")
    s = g.state()["levelSelect"]
    current = [c for c in s["cells"] if c["look"] == "current"]
    print(json.dumps({"first": s["first"], "last": s["last"], "current": current}))
    locked = [c["name"] for c in s["cells"] if c["look"] == "locked"][0]
    g.send("tap " + locked)
    g.send("frames 1")  # the shake at its widest, about 17 pixels to the right
    g.send(f"screenshot {out}/menu_level_map_locked_tap.png")
    print(json.dumps(g.state()["sounds"]))
    g.send("scroll scrollLevels 30000")
    g.send("wait 0.1")
    g.send(f"screenshot {out}/menu_level_map_far.png")
    g.close()


def free_tiles(s):
    return [t for t in s["board"]["tiles"] if t["touchable"] and not t["covered"]]


def pick(s):
    tray = {}
    for t in s["tray"]:
        tray[t["kind"]] = tray.get(t["kind"], 0) + 1
    tiles = free_tiles(s)
    free = {}
    for t in tiles:
        free[t["kind"]] = free.get(t["kind"], 0) + 1
    best, score = None, -1
    for t in tiles:
        k = t["kind"]
        n = tray.get(k, 0) * 100 + (50 if tray.get(k, 0) + free[k] >= 3 else 0) + free[k]
        if n > score:
            best, score = t["name"], n
    return best


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--binary", required=True)
    ap.add_argument("--out", default="docs")
    a = ap.parse_args()
    out = os.path.abspath(a.out)
    data = tempfile.mkdtemp(prefix="tiletrio_menu_shots_")

    g = Game(a.binary, data)
    g.send("wait 1")
    g.send(f"screenshot {out}/menu_loading.png")
    g.send('until scene == "Menu" 3')
    g.send("wait 1.5")
    g.send(f"screenshot {out}/menu.png")
    g.send("tap btnPlay")
    g.send('until gameState == "PLAYING" 10')
    s = g.state()
    for x in (0, -1, -2):
        for t in s["board"]["tiles"]:
            if t["floor"] == 1 and t["cell"] == [x, 0]:
                g.send("tap " + t["name"])
                g.send("wait 0.6")
    for _ in range(400):
        s = g.state()
        if s["gameState"] in ("WIN", "LOSE"):
            break
        tile = pick(s)
        g.send("tap " + tile if tile else "wait 0.5")
        g.send("wait 0.6")
    if s["gameState"] != "WIN":
        sys.exit("level 1 was not won")
    # Home from the win popup: the plain claim, then the action panel's home button.
    g.send("wait 1.5")
    g.send("tap btnClaim")
    g.send("wait 3.5")
    g.send("tap btnHome")
    g.send('until scene == "Menu" 5')
    g.send("wait 1.5")
    # The level map of the player who has just won level 1: it opens on level 2.
    g.send("tap btnLevel")
    g.send("until levelSelect.built == true 2")
    g.send("wait 0.5")
    print(json.dumps(g.state()["levelSelect"]["cells"][:3]))
    g.send("tap btnClose")
    g.send("wait 1")
    g.send("tap btnSetting")
    g.send("wait 1")
    g.send(f"screenshot {out}/menu_settings.png")
    g.send("tap btnRate")
    g.send("wait 1.2")
    g.send(f"screenshot {out}/menu_rate.png")
    g.close()
    level_map_shots(a.binary, out)


if __name__ == "__main__":
    main()
