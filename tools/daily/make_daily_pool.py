#!/usr/bin/env python3
"""Writes src/rules/daily_pool.h: the levels the daily puzzle chooses its boards from.

A level belongs to the pool when it lies past the first 30 levels (the lessons and the gentle
start) and the level bot wins it between 60 and 90 % of the time with a fresh player's boosters
(docs/level_bot.csv): a real puzzle, not a wall. The pool is kept once written, so that a date keeps its board from
one version of the game to the next; run it again only when a level of the pool has left the band
(tests/daily/daily_board_test.cpp says so), knowing that every date's board then changes:

    tools/daily/make_daily_pool.py docs/level_bot.csv src/rules/daily_pool.h
"""
import csv
import sys

FIRST_LEVEL = 31
LOW, HIGH = 0.60, 0.90


def pool(rows):
    return [int(r["level"]) for r in rows
            if int(r["level"]) >= FIRST_LEVEL and LOW <= float(r["win_rate_boosters"]) <= HIGH]


def main(argv):
    if len(argv) != 3:
        print(__doc__.strip().splitlines()[-1].strip(), file=sys.stderr)
        return 2
    with open(argv[1], newline="") as f:
        levels = pool(list(csv.DictReader(f)))
    lines = [f"    {', '.join(str(n) for n in levels[i:i + 16])}," for i in range(0, len(levels), 16)]
    text = "\n".join([
        "#pragma once",
        "// Written once by tools/daily/make_daily_pool.py from docs/level_bot.csv and then kept: a date",
        "// keeps its board from one version of the game to the next. Do not edit by hand.",
        f"// The daily puzzle's levels: past level {FIRST_LEVEL - 1}, won {int(LOW * 100)}-{int(HIGH * 100)} % of the time with"
        " a fresh player's boosters.",
        "#include <array>",
        "",
        "namespace rules {",
        "",
        f"inline constexpr int kDailyPoolFirstLevel = {FIRST_LEVEL};",
        f"inline constexpr double kDailyPoolLowWinRate = {LOW:.2f};",
        f"inline constexpr double kDailyPoolHighWinRate = {HIGH:.2f};",
        f"inline constexpr std::array<int, {len(levels)}> kDailyPool = {{",
        *lines,
        "};",
        "",
        "}  // namespace rules",
        "",
    ])
    with open(argv[2], "w") as f:
        f.write(text)
    print(f"{len(levels)} levels in the daily pool")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
