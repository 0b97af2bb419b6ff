#!/usr/bin/env python3
"""Screenshots of the level-end popups for docs/popups.md, taken by playing the game headless
through its automation interface: a level won (reward panel with the pointer sweeping, then the
action panel), a level lost (revive offers, then restart and home after a revive and a second
loss), and the pause popup with the sound switched off.

    tools/popup_shots.py build/default/tiletrio docs
"""
import collections
import json
import os
import subprocess
import sys
import tempfile


class Game:
    def __init__(self, binary, level, seed, data_dir):
        args = [binary, "--headless", "--data-dir", data_dir, "--seed", str(seed),
                "--scene", "Play", "--level", str(level), "--script", "-"]
        env = dict(os.environ, SDL_VIDEODRIVER="offscreen", SDL_AUDIODRIVER="dummy")
        self.proc = subprocess.Popen(args, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                     stderr=subprocess.DEVNULL, env=env, text=True, bufsize=1)

    def send(self, command):
        self.proc.stdin.write(command + "\n")
        self.proc.stdin.flush()

    def state(self):
        self.send("state")
        return json.loads(self.proc.stdout.readline())

    def finish(self):
        self.send("quit")
        self.proc.stdin.close()
        self.proc.wait(timeout=30)


def pick(s, to_win):
    tray = collections.Counter(t["kind"] for t in s["tray"])
    free = [t for t in s["board"]["tiles"] if t["touchable"] and not t["covered"]]
    nfree = collections.Counter(t["kind"] for t in free)
    def score(t):
        k = t["kind"]
        if to_win:
            return tray[k] * 100 + (50 if tray[k] + nfree[k] >= 3 else 0) + nfree[k]
        return -tray[k] * 100 - nfree[k]
    return max(free, key=score)["name"] if free else None


def play_until_end(game, to_win):
    for _ in range(400):
        s = game.state()
        if s["gameState"] in ("WIN", "LOSE"):
            return s["gameState"]
        name = pick(s, to_win) if s["gameState"] == "PLAYING" else None
        if name is None:
            game.send("wait 0.5")
            continue
        game.send(f"tap {name}")
        game.send("wait 0.6" if to_win else "wait 0.4")
    raise SystemExit("the level did not end")


def main():
    binary, out = sys.argv[1], sys.argv[2]
    with tempfile.TemporaryDirectory() as tmp:
        game = Game(binary, 7, 11, os.path.join(tmp, "win"))
        game.send('until gameState == "PLAYING" 10')
        assert play_until_end(game, True) == "WIN"
        game.send("wait 2.0")
        game.send(f"screenshot {out}/popup_win_reward.png")
        game.send("tap btnClaim")
        game.send("wait 3.5")
        game.send(f"screenshot {out}/popup_win_action.png")
        game.finish()

        game = Game(binary, 9, 5, os.path.join(tmp, "lose"))
        game.send('until gameState == "PLAYING" 10')
        assert play_until_end(game, False) == "LOSE"
        game.send("wait 3.2")
        game.send(f"screenshot {out}/popup_lose_offers.png")
        game.send("tap btnContinue_Coin")
        game.send("wait 1.5")
        assert play_until_end(game, False) == "LOSE"
        game.send("wait 2.6")
        game.send(f"screenshot {out}/popup_lose_action.png")
        game.finish()

        game = Game(binary, 8, 3, os.path.join(tmp, "pause"))
        game.send('until gameState == "PLAYING" 10')
        game.send("tap btnPause")
        game.send("wait 1")
        game.send("tap btnSound")
        game.send("wait 0.6")
        game.send(f"screenshot {out}/popup_pause.png")
        game.finish()


if __name__ == "__main__":
    main()
