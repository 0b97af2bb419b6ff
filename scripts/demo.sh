#!/usr/bin/env bash
# Plays the opening of the game headless and writes screenshots into a folder.
# Usage: scripts/demo.sh [OUTPUT_DIR]   (default: demo_shots)
# A fresh player starts the game: the loading scene and the menu, the play button, level 1's
# lesson, then the level is finished by taking free tiles; the next launch plays level 2. Needs python3 to choose the tiles from the state.
set -euo pipefail
cd "$(dirname "$0")/.."
out="${1:-demo_shots}"
mkdir -p "$out"
out="$(cd "$out" && pwd)"
bin="${TILETRIO_BINARY:-build/default/tiletrio}"
[ -x "$bin" ] || scripts/setup.sh default
data="$(mktemp -d)"
trap 'rm -rf "$data"' EXIT

# The game answers one JSON line per `state`; a small player reads it and picks the next tap.
python3 - "$bin" "$data" "$out" <<'PY'
import json, subprocess, sys
binary, data, out = sys.argv[1:4]
env = {"SDL_VIDEODRIVER": "offscreen", "SDL_AUDIODRIVER": "dummy", "PATH": "/usr/bin:/bin"}

def run(extra):
    return subprocess.Popen([binary, "--headless", "--data-dir", data, "--seed", "7", "--script", "-"] + extra,
                            stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True, env=env)

def send(p, line):
    p.stdin.write(line + "\n"); p.stdin.flush()

def state(p):
    send(p, "state")
    return json.loads(p.stdout.readline())

shot = [0]
def screenshot(p, name):
    shot[0] += 1
    path = f"{out}/{shot[0]:02d}_{name}.png"
    send(p, f"screenshot {path}")
    print("wrote", path)

def pick(s):
    tray = {}
    for t in s["tray"]:
        tray[t["kind"]] = tray.get(t["kind"], 0) + 1
    free = [t for t in s["board"]["tiles"] if t["touchable"] and not t["covered"]]
    count = {}
    for t in free:
        count[t["kind"]] = count.get(t["kind"], 0) + 1
    best = max(free, key=lambda t: (tray.get(t["kind"], 0), count[t["kind"]]), default=None)
    return best["name"] if best else None

def through_menu(p):
    send(p, "wait 0.5"); screenshot(p, "loading")
    send(p, 'until scene == "Menu" 5'); send(p, "wait 1.5"); screenshot(p, "menu")
    send(p, "tap btnPlay")
    send(p, 'until scene == "Play" 5')

p = run([])
through_menu(p)
send(p, "wait 0.5"); screenshot(p, "entrance")
send(p, 'until gameState == "PLAYING" 10'); screenshot(p, "lesson")
s = state(p)
lesson = [t["name"] for x in (0, -1, -2) for t in s["board"]["tiles"]
          if t["floor"] == 1 and t["cell"] == [x, 0]]
for i, name in enumerate(lesson):
    send(p, f"tap {name}"); send(p, "wait 0.25"); screenshot(p, f"lesson_take{i + 1}"); send(p, "wait 0.35")
for i in range(200):
    s = state(p)
    if s["gameState"] in ("WIN", "LOSE"):
        break
    name = pick(s)
    if name is None:
        send(p, "wait 0.5"); continue
    send(p, f"tap {name}"); send(p, "wait 0.6")
    if i % 3 == 0:
        screenshot(p, f"play_{i:03d}")
send(p, "wait 0.6"); screenshot(p, "level1_" + s["gameState"].lower())
send(p, "quit"); p.wait()

p = run([])
through_menu(p)
send(p, 'until gameState == "PLAYING" 15'); screenshot(p, "level2")
send(p, "quit"); p.wait()
PY
echo "screenshots in $out"
