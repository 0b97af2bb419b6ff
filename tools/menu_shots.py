#!/usr/bin/env python3
"""Screenshots of the menu scenes, taken by playing the real game headless as a new player:
the loading splash, the menu, level 1 played and won through the menu's play button, home from
the win popup, then the level select at its top, middle and end, the settings and the rate
popup. Writes docs/menu_*.png.

Usage: tools/menu_shots.py --binary build/default/tiletrio [--out docs]
"""

import argparse
import json
import os
import subprocess
import sys
import tempfile


class Game:
    def __init__(self, binary, data_dir):
        self.proc = subprocess.Popen([binary, "--headless", "--data-dir", data_dir, "--seed", "7", "--script", "-"],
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
    g.send("tap btnLevel")
    g.send('until popups contains "LevelPopup" 1')
    g.send("wait 0.35")
    g.send(f"screenshot {out}/menu_level_select_opening.png")
    g.send("until levelSelect.built == true 2")
    g.send("wait 0.5")
    g.send(f"screenshot {out}/menu_level_select_top.png")
    print(json.dumps(g.state()["levelSelect"]["cells"][:3]))
    g.send("scroll scrollLevels 26000")
    g.send("wait 0.1")
    g.send(f"screenshot {out}/menu_level_select_middle.png")
    g.send("scroll scrollLevels 1000000")
    g.send("wait 0.1")
    g.send(f"screenshot {out}/menu_level_select_end.png")
    g.send("tap btnClose")
    g.send("wait 1")
    g.send("tap btnSetting")
    g.send("wait 1")
    g.send(f"screenshot {out}/menu_settings.png")
    g.send("tap btnRate")
    g.send("wait 1.2")
    g.send(f"screenshot {out}/menu_rate.png")
    g.close()


if __name__ == "__main__":
    main()
