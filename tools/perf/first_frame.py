#!/usr/bin/env python3
"""Exec to first presented frame, in a window under Xvfb: the game (each binary given) beside a
bare SDL program that opens a window and presents one frame (the floor on this machine).

Each run starts the program on a private Xvfb display with a fresh data folder and reads the
moment of its first present from its standard error ("first present <monotonic seconds>",
written when TILETRIO_QUIT_AFTER_FIRST_PRESENT=1, after which the game quits); the time is from
just before the program is started. The bare program runs with an accelerated renderer and with
SDL's software one; each game as a first launch and as a later one (its data folder kept from a
launch before). Prints min / median / max over RUNS interleaved runs.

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


def one_run(cmd, display, data_dir=None):
    """ms from exec to the first present; the game gets data_dir, or a fresh data folder."""
    data = tempfile.mkdtemp(prefix="tiletrio_first_")
    env = dict(os.environ, DISPLAY=display, TILETRIO_QUIT_AFTER_FIRST_PRESENT="1", SDL_AUDIODRIVER="dummy")
    env.pop("SDL_VIDEODRIVER", None)
    bare = "bare_present" in cmd[0]
    try:
        start = time.monotonic()
        p = subprocess.run([*cmd, *([] if bare else ["--data-dir", data_dir or os.path.join(data, "d")])],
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
        bare = build_bare(tmp)
        # Each program once a round, round after round, so that the machine's load falls on all
        # alike. A game runs both as a first launch (a fresh data folder) and as a later one (a
        # data folder it launched from once before, as a player's is).
        programs = [("bare SDL window, accelerated renderer", [bare], None),
                    ("bare SDL window, software renderer", [bare, "software"], None)]
        for b in args.binaries:
            kept = os.path.join(tmp, "data%d" % len(programs))
            one_run([b], args.display, kept)
            programs += [(f"{b}, first launch", [b], None), (f"{b}, later launch", [b], kept)]
        times = {name: [] for name, _, _ in programs}
        for _ in range(args.runs):
            for name, cmd, data in programs:
                times[name].append(one_run(cmd, args.display, data))
        print("| program | min ms | median ms | max ms |")
        print("|---|---:|---:|---:|")
        for name, _, _ in programs:
            t = times[name]
            print(f"| {name} | {min(t):.1f} | {statistics.median(t):.1f} | {max(t):.1f} |", flush=True)
    finally:
        xvfb.terminate()
        xvfb.wait()
        shutil.rmtree(tmp, ignore_errors=True)


if __name__ == "__main__":
    main()
