#!/usr/bin/env python3
"""Plots docs/level_curve.csv (written by tools/level_gen) into docs/level_curve.png.

Usage: python3 tools/plot_level_curve.py [CSV] [PNG]   (needs matplotlib: Debian's python3-matplotlib)
"""
import csv
import sys
from pathlib import Path

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402

root = Path(__file__).resolve().parent.parent
src = Path(sys.argv[1]) if len(sys.argv) > 1 else root / "docs" / "level_curve.csv"
dst = Path(sys.argv[2]) if len(sys.argv) > 2 else root / "docs" / "level_curve.png"

rows = list(csv.DictReader(src.open()))
level = [int(r["level"]) for r in rows]
places = [int(r["places"]) for r in rows]
floors = [int(r["floors"]) for r in rows]
kinds = [int(r["kinds"]) for r in rows]
hard = [int(r["tooth_position"]) == 4 or r["boss"] == "1" for r in rows]


def moving_average(values, width=25):
    out = []
    for i in range(len(values)):
        lo, hi = max(0, i - width // 2), min(len(values), i + width // 2 + 1)
        out.append(sum(values[lo:hi]) / (hi - lo))
    return out


plt.rcParams["svg.hashsalt"] = "tiletrio"
fig, axes = plt.subplots(4, 1, figsize=(12, 11), dpi=100)
ax = axes[0]
ax.plot(level, places, lw=0.5, color="#9aa7b8", label="places")
ax.plot(level, moving_average(places), lw=2, color="#204a87", label="places, 25-level average")
ax.scatter([l for l, h in zip(level, hard) if h], [p for p, h in zip(places, hard) if h], s=4, color="#cc0000",
           label="hard and boss levels")
ax.set_ylabel("places")
ax.legend(loc="upper left", fontsize=8)
ax.grid(alpha=0.3)

ax = axes[1]
ax.plot(level, floors, lw=0.5, color="#9aa7b8")
ax.plot(level, moving_average(floors), lw=2, color="#4e9a06")
ax.set_ylabel("floors")
ax.grid(alpha=0.3)

ax = axes[2]
ax.plot(level, kinds, lw=0.5, color="#9aa7b8")
ax.plot(level, moving_average(kinds), lw=2, color="#ce5c00")
ax.set_ylabel("kinds")
ax.set_xlabel("level")
for a in axes[:2]:
    a.set_xlabel("level")
ax.grid(alpha=0.3)

# The first 60 levels, where the saw-tooth is easy to see.
ax = axes[3]
ax.plot(level[:60], places[:60], marker="o", ms=3, lw=1, color="#204a87", label="places")
ax.plot(level[:60], [f * 10 for f in floors[:60]], lw=1, color="#4e9a06", label="floors x 10")
ax.plot(level[:60], [k * 10 for k in kinds[:60]], lw=1, color="#ce5c00", label="kinds x 10")
ax.set_xlabel("level (first 60)")
ax.legend(loc="upper left", fontsize=8)
ax.grid(alpha=0.3)

fig.suptitle("Tile Trio level curve")
fig.tight_layout()
fig.savefig(dst, metadata={"Software": None})
print(f"wrote {dst}")
