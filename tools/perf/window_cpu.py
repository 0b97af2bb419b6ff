#!/usr/bin/env python3
"""CPU of the game's window process on still screens, under Xvfb (software GL).

For each screen the game is started in a window on a private Xvfb display, brought to the screen
by a script (the window loop takes over where the script ends), left to settle, and its CPU time
(user + system, every thread) is read from /proc over the next SECONDS seconds.

    tools/perf/window_cpu.py --binary build/default/tiletrio [--seconds 5] [--runs 1]
"""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import time

SCREENS = [
    ("menu still", ["--scene", "Menu"], "wait 3\n"),
    ("level select still", ["--scene", "Menu"], "wait 3\ntap btnLevel\nwait 2\n"),
    ("settings popup open", ["--scene", "Menu"], "wait 3\ntap btnSetting\nwait 2\n"),
    ("shop open", ["--scene", "Menu"], "wait 3\ntap btnShop\nwait 2\n"),
    ("level 995, pause popup open", ["--scene", "Play", "--level", "995"], "wait 4\ntap btnPause\nwait 2\n"),
]


def cpu_seconds(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    ticks = os.sysconf("SC_CLK_TCK")
    return (int(fields[11]) + int(fields[12])) / ticks  # utime, stime


def start_xvfb(display):
    xvfb = subprocess.Popen(["Xvfb", display, "-screen", "0", "1280x1024x24", "-nolisten", "tcp"],
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    for _ in range(100):
        if subprocess.run(["xdpyinfo", "-display", display], stdout=subprocess.DEVNULL,
                          stderr=subprocess.DEVNULL).returncode == 0:
            return xvfb
        time.sleep(0.05)
    xvfb.kill()
    sys.exit("Xvfb did not start")


def measure_floor(seconds, settle, display):
    """The same figure for a bare SDL window presenting 6 times a second (bare_present.c idle)."""
    out = tempfile.mkdtemp(prefix="tiletrio_bare_")
    try:
        src = os.path.join(os.path.dirname(os.path.abspath(__file__)), "bare_present.c")
        exe = os.path.join(out, "bare_present")
        flags = subprocess.run(["pkg-config", "--cflags", "--libs", "sdl2"], capture_output=True, text=True,
                               check=True).stdout.split()
        subprocess.run(["cc", "-O2", "-o", exe, src, *flags], check=True)
        env = dict(os.environ, DISPLAY=display)
        env.pop("SDL_VIDEODRIVER", None)
        bare = subprocess.Popen([exe, "idle"], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            time.sleep(settle)
            c0, t0 = cpu_seconds(bare.pid), time.monotonic()
            time.sleep(seconds)
            c1, t1 = cpu_seconds(bare.pid), time.monotonic()
            return 100.0 * (c1 - c0) / (t1 - t0)
        finally:
            bare.terminate()
            bare.wait()
    finally:
        shutil.rmtree(out, ignore_errors=True)


def measure(binary, flags, script, seconds, settle, display, shot=None):
    data = tempfile.mkdtemp(prefix="tiletrio_cpu_")
    script_file = os.path.join(data, "screen.script")
    with open(script_file, "w") as f:
        f.write(script)
    env = dict(os.environ, DISPLAY=display, SDL_AUDIODRIVER="dummy")
    env.pop("SDL_VIDEODRIVER", None)
    game = subprocess.Popen([binary, "--data-dir", os.path.join(data, "d"), *flags, "--script", script_file],
                            env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        time.sleep(settle)
        if shot:
            # What was measured, as the display shows it.
            subprocess.run(["import", "-display", display, "-window", "root", shot], check=False)
        c0, t0 = cpu_seconds(game.pid), time.monotonic()
        time.sleep(seconds)
        c1, t1 = cpu_seconds(game.pid), time.monotonic()
        return 100.0 * (c1 - c0) / (t1 - t0)
    finally:
        game.terminate()
        game.wait()
        shutil.rmtree(data, ignore_errors=True)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--binary", default="build/default/tiletrio")
    ap.add_argument("--seconds", type=float, default=5)
    ap.add_argument("--settle", type=float, default=3)
    ap.add_argument("--runs", type=int, default=1)
    ap.add_argument("--display", default=":%d" % (90 + os.getpid() % 100))
    ap.add_argument("--shots", help="folder for a picture of each screen as measured (ImageMagick's import)")
    args = ap.parse_args()
    xvfb = start_xvfb(args.display)
    try:
        print("| screen | CPU, % of a core |")
        print("|---|---:|")
        for name, flags, script in SCREENS:
            shot = None
            if args.shots:
                os.makedirs(args.shots, exist_ok=True)
                shot = os.path.join(args.shots, name.replace(" ", "_").replace(",", "") + ".png")
            figures = [measure(args.binary, flags, script, args.seconds, args.settle, args.display, shot)
                       for _ in range(args.runs)]
            print(f"| {name} | {' / '.join(f'{x:.1f}' for x in figures)} |", flush=True)
        floor = [measure_floor(args.seconds, args.settle, args.display) for _ in range(args.runs)]
        print(f"| the floor: a bare SDL window presenting 6 times a second | {' / '.join(f'{x:.1f}' for x in floor)} |")
    finally:
        xvfb.terminate()
        xvfb.wait()


if __name__ == "__main__":
    main()
