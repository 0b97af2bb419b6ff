#!/usr/bin/env python3
"""Exec to first presented frame, in a window under Xvfb: the game (each binary given) beside a
bare SDL program that opens a window and presents one frame (the floor on this machine).

Each run starts the program on a private Xvfb display with a fresh data folder and reads the
moment of its first present from its standard error ("first present <monotonic seconds>",
written when TILETRIO_QUIT_AFTER_FIRST_PRESENT=1, after which the game quits); the time is from
just before the program is started. Prints min / median / max over RUNS runs.

    tools/perf/first_frame.py [--runs 7] build/default/tiletrio [other binaries...]
"""
import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(__file__))
from window_cpu import start_xvfb  # noqa: E402


def build_bare(out_dir):
    src = os.path.join(os.path.dirname(os.path.abspath(__file__)), "bare_present.c")
    exe = os.path.join(out_dir, "bare_present")
    flags = subprocess.run(["pkg-config", "--cflags", "--libs", "sdl2"], capture_output=True, text=True,
                           check=True).stdout.split()
    subprocess.run(["cc", "-O2", "-o", exe, src, *flags], check=True)
    return exe


def one_run(cmd, display):
    data = tempfile.mkdtemp(prefix="tiletrio_first_")
    env = dict(os.environ, DISPLAY=display, TILETRIO_QUIT_AFTER_FIRST_PRESENT="1", SDL_AUDIODRIVER="dummy")
    env.pop("SDL_VIDEODRIVER", None)
    try:
        start = time.monotonic()
        p = subprocess.run([*cmd, *(["--data-dir", os.path.join(data, "d")] if "bare_present" not in cmd[0] else [])],
                           env=env, capture_output=True, text=True, timeout=60)
        for line in p.stderr.splitlines():
            if line.startswith("first present "):
                return (float(line.split()[2]) - start) * 1000.0
        raise RuntimeError(f"{cmd[0]} presented nothing: {p.stderr[-500:]}")
    finally:
        shutil.rmtree(data, ignore_errors=True)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--runs", type=int, default=7)
    ap.add_argument("--display", default=":%d" % (190 + os.getpid() % 100))
    ap.add_argument("binaries", nargs="+")
    args = ap.parse_args()
    tmp = tempfile.mkdtemp(prefix="tiletrio_bare_")
    xvfb = start_xvfb(args.display)
    try:
        print("| program | min ms | median ms | max ms |")
        print("|---|---:|---:|---:|")
        for cmd in [[build_bare(tmp)]] + [[b] for b in args.binaries]:
            times = [one_run(cmd, args.display) for _ in range(args.runs)]
            name = "bare SDL window, one frame" if "bare_present" in cmd[0] else cmd[0]
            print(f"| {name} | {min(times):.0f} | {statistics.median(times):.0f} | {max(times):.0f} |", flush=True)
    finally:
        xvfb.terminate()
        xvfb.wait()
        shutil.rmtree(tmp, ignore_errors=True)


if __name__ == "__main__":
    main()
