#!/usr/bin/env python3
"""Screenshots of the moments between screens, taken by playing the game headless through its
automation interface: the menu's play button leading into the game screen (frames 0.1 s,
0.25 s and 0.45 s after the game scene starts: the scene fade, the top bar, the footer rising
as one piece) and the win popup 0.45 s after it opens (the confetti). Writes
docs/<name><suffix>.png, so a build from before a change can write the "before" pictures.

    tools/entrance_shots.py build/default/tiletrio docs [suffix]
"""
import os
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import popup_shots  # noqa: E402  (the game process and the greedy player)


def main():
    binary, out = sys.argv[1], sys.argv[2]
    suffix = sys.argv[3] if len(sys.argv) > 3 else ""
    with tempfile.TemporaryDirectory() as tmp:
        # From the menu into the game: the scene's first frame is the one `until` stops at.
        game = MenuGame(binary, os.path.join(tmp, "entrance"))
        game.send("wait 1.5")
        game.send("tap btnPlay")
        game.send('until scene == "Play" 3')
        for t, name in ((0.1, "play_entrance_0_1s"), (0.15, "play_entrance_0_25s"), (0.2, "play_entrance_0_45s")):
            game.send(f"wait {t}")
            game.send(f"screenshot {out}/{name}{suffix}.png")
        game.finish()

        # A win of level 7: the popup 0.3 s after it opened.
        game = popup_shots.Game(binary, 7, 11, os.path.join(tmp, "win"))
        game.send('until gameState == "PLAYING" 10')
        assert popup_shots.play_until_end(game, True) == "WIN"
        game.send("wait 0.45")
        game.send(f"screenshot {out}/popup_win_opening{suffix}.png")
        game.finish()


class MenuGame(popup_shots.Game):
    """The game started in the menu scene."""

    def __init__(self, binary, data_dir):
        import subprocess
        args = [binary, "--headless", "--data-dir", data_dir, "--seed", "7", "--scene", "Menu", "--script", "-"]
        env = dict(os.environ, SDL_VIDEODRIVER="offscreen", SDL_AUDIODRIVER="dummy")
        self.proc = subprocess.Popen(args, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                     stderr=subprocess.DEVNULL, env=env, text=True, bufsize=1)


if __name__ == "__main__":
    main()
