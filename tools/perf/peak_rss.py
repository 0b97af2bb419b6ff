#!/usr/bin/env python3
"""Peak resident memory of the game, screen by screen: each screen is reached by a script from a
fresh data folder, drawn once (headless: a screenshot, as a window would draw it) and the
process's peak resident set (GNU time's %M) is read when it ends. With --window the game runs in
a window on a private Xvfb display instead, from a data folder it launched from once before (as
a player's is: the renderer for the display already chosen); the window draws the screen and the
peak (VmHWM) is read while it shows.

    tools/perf/peak_rss.py [--binary build/default/tiletrio] [--window]
"""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(__file__))
from window_cpu import start_xvfb  # noqa: E402

LEVEL = ["--scene", "Play", "--level", "995"]
SCREENS = [
    ("menu (launched through the splash)", [], "wait 4"),
    ("level select, scrolled to its end", [], "wait 4\ntap btnLevel\nwait 1\nscroll scrollLevels 1000000\nwait 1"),
    ("shop", [], "wait 4\ntap btnShop\nwait 2"),
    ("settings popup", [], "wait 4\ntap btnSetting\nwait 2"),
    ("level 995, playing", LEVEL, "wait 4"),
    ("level 995, pause popup", LEVEL, "wait 4\ntap btnPause\nwait 2"),
    ("level 995, spin popup", LEVEL, "wait 4\ntap btnWatchVideo\nwait 2"),
    ("level 995, shop", LEVEL, "wait 4\ntap coinGroup\nwait 2"),
]


def hwm_kb(pid):
    with open(f"/proc/{pid}/status") as f:
        return int(next(l for l in f if l.startswith("VmHWM:")).split()[1])


def peak_kb(binary, flags, script, display=None, settle=2.0):
    data = tempfile.mkdtemp(prefix="tiletrio_rss_")
    try:
        if display:
            # The script steps the game to the screen, then the window's loop draws and shows it;
            # the peak is read from /proc once it has been shown for a while. A launch before
            # makes the measured one a later launch.
            env = dict(os.environ, DISPLAY=display, SDL_AUDIODRIVER="dummy")
            env.pop("SDL_VIDEODRIVER", None)
            run = [binary, "--data-dir", os.path.join(data, "d")]
            subprocess.run([*run, "--script", "-"], input="quit\n", env=env, capture_output=True, text=True, timeout=120)
            script_file = os.path.join(data, "screen.script")
            with open(script_file, "w") as f:
                f.write(script + "\n")
            game = subprocess.Popen([*run, *flags, "--script", script_file], env=env,
                                    stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            try:
                time.sleep(settle + script.count("wait") * 0.5)
                return hwm_kb(game.pid) if game.poll() is None else None
            finally:
                game.terminate()
                game.wait()
        shot = os.path.join(data, "shot.png")
        text = f"{script}\nscreenshot {shot}\nquit\n"
        p = subprocess.run(["/usr/bin/time", "-f", "PEAK %M", binary, "--headless", "--data-dir",
                            os.path.join(data, "d"), *flags, "--script", "-"],
                           input=text, capture_output=True, text=True, timeout=120)
        peak = [l for l in p.stderr.splitlines() if l.startswith("PEAK ")]
        if p.returncode != 0 or not peak:
            return None
        return int(peak[-1].split()[1])
    finally:
        shutil.rmtree(data, ignore_errors=True)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--binary", default="build/default/tiletrio")
    ap.add_argument("--window", action="store_true", help="in a window under Xvfb, not headless")
    ap.add_argument("--display", default=":%d" % (290 + os.getpid() % 100))
    args = ap.parse_args()
    xvfb = start_xvfb(args.display) if args.window else None
    try:
        print("| screen | peak resident, MB |")
        print("|---|---:|")
        for name, flags, script in SCREENS:
            kb = peak_kb(args.binary, flags, script, args.display if args.window else None)
            print(f"| {name} | {'(script failed)' if kb is None else f'{kb / 1024:.0f}'} |", flush=True)
    finally:
        if xvfb:
            xvfb.terminate()
            xvfb.wait()


if __name__ == "__main__":
    main()
