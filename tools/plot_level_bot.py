#!/usr/bin/env python3
"""Plots docs/level_bot.csv (written by tools/level_bot) into docs/level_bot.png.

Usage: python3 tools/plot_level_bot.py [CSV] [PNG]   (needs matplotlib: Debian's python3-matplotlib)
Rebuilt with the bot's page by `cmake --build build/default --target level_bot_docs`.
"""
import csv
import sys
from pathlib import Path

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402

root = Path(__file__).resolve().parent.parent
src = Path(sys.argv[1]) if len(sys.argv) > 1 else root / "docs" / "level_bot.csv"
dst = Path(sys.argv[2]) if len(sys.argv) > 2 else root / "docs" / "level_bot.png"

rows = list(csv.DictReader(src.open()))
level = [int(r["level"]) for r in rows]
boost = [100 * float(r["win_rate_boosters"]) for r in rows]
plain = [100 * float(r["win_rate_no_boosters"]) for r in rows]
nowin = [int(r["plain_deals_without_win"]) for r in rows]
deals = [int(r["deals"]) for r in rows]
boss = [r["boss"] == "1" for r in rows]
hard = [int(r["tooth_position"]) == 4 and not b for r, b in zip(rows, boss)]


def moving_average(values, width=25):
    out = []
    for i in range(len(values)):
        lo, hi = max(0, i - width // 2), min(len(values), i + width // 2 + 1)
        out.append(sum(values[lo:hi]) / (hi - lo))
    return out


def pick(values, mask):
    return [l for l, m in zip(level, mask) if m], [v for v, m in zip(values, mask) if m]


plt.rcParams["svg.hashsalt"] = "tiletrio"
fig, axes = plt.subplots(4, 1, figsize=(12, 13), dpi=100)
for ax, values, title in ((axes[0], boost, "won with boosters (%)"), (axes[1], plain, "won without boosters (%)")):
    ax.plot(level, values, lw=0.4, color="#9aa7b8", label="per level")
    ax.plot(level, moving_average(values), lw=2, color="#204a87", label="25-level average")
    ax.scatter(*pick(values, hard), s=5, color="#ce5c00", label="hard levels (every 5th)", zorder=3)
    ax.scatter(*pick(values, boss), s=18, color="#cc0000", marker="D", label="boss levels (every 50th)", zorder=4)
    ax.set_ylabel(title)
    ax.set_ylim(-3, 103)
    ax.set_xlabel("level")
    ax.grid(alpha=0.3)
    ax.legend(loc="lower left", fontsize=8)
axes[0].axhline(20, color="#cc0000", lw=0.8, ls="--")

# The first 60 levels, where the saw-tooth is easy to see.
ax = axes[2]
ax.plot(level[:60], boost[:60], marker="o", ms=3, lw=1, color="#204a87", label="with boosters")
ax.plot(level[:60], plain[:60], marker="o", ms=3, lw=1, color="#4e9a06", label="without boosters")
ax.axhline(95, color="#888a85", lw=0.8, ls="--")
ax.set_ylabel("won (%)")
ax.set_xlabel("level (first 60)")
ax.set_ylim(-3, 103)
ax.grid(alpha=0.3)
ax.legend(loc="lower left", fontsize=8)

ax = axes[3]
share = [100.0 * n / d if d else 0 for n, d in zip(nowin, deals)]
ax.bar(level, share, width=1.0, color="#75507b")
ax.set_ylabel("plain deals\nwithout a win (%)")
ax.set_xlabel("level")
ax.grid(alpha=0.3)

fig.suptitle("Tile Trio: the level bot's win rate over %d deals a level" % (deals[0] if deals else 0))
fig.tight_layout()
fig.savefig(dst, metadata={"Software": None})
print(f"wrote {dst}")
