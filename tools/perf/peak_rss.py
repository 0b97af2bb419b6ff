#!/usr/bin/env python3
"""Peak resident memory of the game headless, screen by screen: each screen is reached by a
script from a fresh data folder, drawn once (a screenshot, as a window would draw it) and the
process's peak resident set (GNU time's %M) is read when it ends.

    tools/perf/peak_rss.py [--binary build/default/tiletrio]
"""
import argparse
import os
import shutil
import subprocess
import tempfile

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


def peak_kb(binary, flags, script):
    data = tempfile.mkdtemp(prefix="tiletrio_rss_")
    try:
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
    args = ap.parse_args()
    print("| screen | peak resident, MB |")
    print("|---|---:|")
    for name, flags, script in SCREENS:
        kb = peak_kb(args.binary, flags, script)
        print(f"| {name} | {'(script failed)' if kb is None else f'{kb / 1024:.0f}'} |", flush=True)


if __name__ == "__main__":
    main()
