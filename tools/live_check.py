#!/usr/bin/env python3
"""Live check: plays levels of the real game, headless, through its automation interface. (The
level bot that measures difficulty over many deals is the C++ tool tools/level_bot, on the rules model.)

For each level it starts `tiletrio --headless --data-dir <fresh dir> --seed N --scene Play
--level N --script -` (an argument list, no shell), reads the state, takes a free tile by a
greedy rule, lets it land, and repeats until the level is won or lost or a budget runs out.
Boosters are used when the tray is one tile from full with no triple to make; lessons (the
level-1 tiles, the booster lessons of levels 2 to 4) are followed by tapping where the hand
points. After every settled step it checks what must always hold on the board:

  - the tray never holds more than 7 tiles, and no tile is both in the tray and on the board;
  - no tile is covered and touchable at once, and the cover flags agree with the geometry: a
    tile is covered exactly when a tile of a higher floor overlaps it, and a tile that nothing
    covers accepts touches once the 0.1 s uncover has passed;
  - every kind keeps its starting count on board and tray, less whole triples (Shuffle only
    moves kinds between board tiles), and no tile appears that was not dealt;
  - a free tile tapped while the tray has room and no lesson is showing is taken;
  - play never rests in a state other than PLAYING, WIN or LOSE; a win leaves board and tray
    empty, a loss leaves seven tiles with no triple;
  - the game answers every command and exits with status 0; its standard error carries no
    sanitizer report.

Usage:
  tools/live_check.py --binary build/bot/tiletrio --levels 1-1000 --jobs 12 \
      --csv docs/live_check.csv --md docs/live_check.md
  tools/live_check.py --binary build/bot-asan/tiletrio --levels 1-10,25-1000:25 --jobs 8

Exit status: 0 when every level ended in WIN or LOSE with no broken rule, 1 otherwise,
2 for bad arguments.
"""

import argparse
import collections
import concurrent.futures
import csv
import json
import os
import random
import re
import shutil
import subprocess
import sys
import tempfile

FLIGHT_WAIT = 0.45     # seconds after a tap: flight (0.3 s), landing, uncover (0.1 s)
BOOSTER_WAIT = 0.7     # seconds after a booster: hint flights (0.02 + 0.1 steps), undo (0.2 s)
IDLE_WAIT = 0.25       # seconds to wait when there is nothing to tap (a loss or a triple pending)
START_TIMEOUT = 10     # seconds of game time for the board's entrance
NON_PLAY_LIMIT = 3.0   # seconds a level may rest in a state other than PLAYING / WIN / LOSE
NOOP_LIMIT = 12        # consecutive actions that change nothing before the level counts as stalled
TRAY_CAPACITY = 7
UNLOCK = {"UNDO": 2, "SUGGEST": 3, "SHUFFLE": 4}
BUTTON = {"UNDO": "btnUndo", "SUGGEST": "btnSuggest", "SHUFFLE": "btnShuffle"}
SANITIZER_RE = re.compile(r"(ERROR: AddressSanitizer|ERROR: LeakSanitizer|runtime error:|"
                          r"UndefinedBehaviorSanitizer|terminate called|Assertion .* failed)")


class GameGone(Exception):
    """The game stopped answering (it exited or crashed)."""


class Game:
    """One headless game process, one command line in, one JSON line out."""

    def __init__(self, binary, level, seed, data_dir, stderr_file):
        args = [binary, "--headless", "--data-dir", data_dir, "--seed", str(seed),
                "--scene", "Play", "--level", str(level), "--script", "-"]
        env = dict(os.environ, SDL_VIDEODRIVER="offscreen", SDL_AUDIODRIVER="dummy")
        self.proc = subprocess.Popen(args, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                     stderr=stderr_file, env=env, text=True, bufsize=1)
        self.sent = []

    def send(self, command):
        self.sent.append(command)
        try:
            self.proc.stdin.write(command + "\n")
            self.proc.stdin.flush()
        except (BrokenPipeError, OSError) as e:
            raise GameGone(f"'{command}': {e}") from e

    def ask(self, command):
        self.send(command)
        line = self.proc.stdout.readline()
        if not line:
            raise GameGone(f"no answer to '{command}'")
        try:
            return json.loads(line)
        except json.JSONDecodeError as e:
            raise GameGone(f"'{command}' answered with bad JSON: {line[:200]!r}") from e

    def state(self):
        return self.ask("state")

    def wait(self, seconds):
        self.send(f"wait {seconds}")

    def finish(self, timeout=30):
        """Ends the run; returns the exit status."""
        try:
            self.send("quit")
            self.proc.stdin.close()
        except (GameGone, OSError):
            pass
        try:
            self.proc.stdout.read()
            return self.proc.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()
            return "timeout"


# ------------------------------------------------------------------ reading the state

def kind_counts(s):
    n = collections.Counter(t["kind"] for t in s.get("board", {}).get("tiles", []))
    n.update(t["kind"] for t in s.get("tray", []))
    return n


def fingerprint(s):
    """What an action must change to count as having done something."""
    board = tuple((t["name"], t["kind"], t["state"]) for t in s.get("board", {}).get("tiles", []))
    tray = tuple(t["name"] for t in s.get("tray", []))
    return board, tray, tuple(sorted(s.get("boosters", {}).items())), s.get("gameState")


def tile_size(tiles):
    """Screen size of one cell in reference pixels, from two tiles of one floor."""
    by_floor = collections.defaultdict(list)
    for t in tiles:
        by_floor[t["floor"]].append(t)
    for ts in by_floor.values():
        for a in ts:
            for b in ts:
                dx = a["cell"][0] - b["cell"][0]
                if dx != 0 and a["cell"][1] == b["cell"][1]:
                    return abs(a["x"] - b["x"]) / abs(dx)
                dy = a["cell"][1] - b["cell"][1]
                if dy != 0 and a["cell"][0] == b["cell"][0]:
                    return abs(a["y"] - b["y"]) / abs(dy)
    return None


def geometric_cover(tiles, size):
    """Names of the tiles that a tile of a higher floor overlaps. Overlaps on the shipped boards
    are whole (same cell) or half a cell; a full cell apart only touches."""
    covered = set()
    limit = 0.75 * size
    for a in tiles:
        for b in tiles:
            if b["floor"] > a["floor"] and abs(a["x"] - b["x"]) < limit and abs(a["y"] - b["y"]) < limit:
                covered.add(a["name"])
                break
    return covered


# ------------------------------------------------------------------ the bot

class LevelRun:
    def __init__(self, binary, level, seed, max_frames, boosters=True, chaos=False):
        self.use_boosters = boosters
        self.chaos = chaos
        self.checks = 0
        self.binary = binary
        self.level = level
        self.seed = seed
        self.max_frames = max_frames
        self.violations = []
        self.taps = 0
        self.used = collections.Counter()
        self.result = "ERROR"
        self.frames = 0
        self.tiles = self.floors = self.kinds = 0
        self.initial_kinds = None
        self.dealt = None
        self.non_play_since = None
        self.last_action_settled = True

    def violate(self, what):
        if len(self.violations) < 20:
            self.violations.append(f"frame {self.frames}: {what}")

    # ---- invariants

    def check(self, s, settled):
        gs = s.get("gameState")
        board = s.get("board", {}).get("tiles", [])
        tray = s.get("tray", [])
        if len(tray) > TRAY_CAPACITY:
            self.violate(f"tray holds {len(tray)} tiles")
        board_names = [t["name"] for t in board]
        tray_names = [t["name"] for t in tray]
        both = set(board_names) & set(tray_names)
        if both:
            self.violate(f"tiles both on the board and in the tray: {sorted(both)}")
        if len(set(board_names)) != len(board_names) or len(set(tray_names)) != len(tray_names):
            self.violate("a tile is listed twice")
        names = set(board_names) | set(tray_names)
        if not names <= self.dealt:
            self.violate(f"tiles that were never dealt: {sorted(names - self.dealt)}")
        counts = kind_counts(s)
        for kind in set(counts) | set(self.initial_kinds):
            lost = self.initial_kinds.get(kind, 0) - counts.get(kind, 0)
            if lost < 0 or lost % 3 != 0:
                self.violate(f"kind {kind}: {counts.get(kind, 0)} on board and tray, "
                             f"dealt {self.initial_kinds.get(kind, 0)}")
        for t in board:
            if t["covered"] and t["touchable"]:
                self.violate(f"tile {t['name']} is covered and touchable")
        if settled and board and all(t["state"] == "FLOOR" for t in board):
            size = tile_size(board) or self.size
            if size:
                self.size = size
                self.checks += 1
                geo = geometric_cover(board, size)
                for t in board:
                    g = t["name"] in geo
                    if g != t["covered"]:
                        self.violate(f"tile {t['name']} (floor {t['floor']}, cell {t['cell']}) "
                                     f"covered={t['covered']} but a higher tile overlaps it: {g}")
                    elif not g and not t["touchable"]:
                        self.violate(f"tile {t['name']} (floor {t['floor']}, cell {t['cell']}) "
                                     "lies free but takes no touch")
        if gs == "WIN" and (board or tray):
            self.violate(f"WIN with {len(board)} tiles on the board and {len(tray)} in the tray")
        if gs == "LOSE":
            tc = collections.Counter(t["kind"] for t in tray)
            if len(tray) != TRAY_CAPACITY or any(c >= 3 for c in tc.values()):
                self.violate(f"LOSE with tray {[t['kind'] for t in tray]}")
        if gs in ("PLAYING", "WIN", "LOSE") or s.get("popups"):
            # a popup on screen holds play on purpose; the bot closes it
            self.non_play_since = None
        else:
            if self.non_play_since is None:
                self.non_play_since = s.get("t", 0)
            elif s.get("t", 0) - self.non_play_since > NON_PLAY_LIMIT:
                self.violate(f"game rests in {gs} for over {NON_PLAY_LIMIT} s")
                return False
        return True

    # ---- choosing

    @staticmethod
    def free_tiles(s):
        return [t for t in s["board"]["tiles"]
                if t["touchable"] and not t["covered"] and t["state"] == "FLOOR"]

    def pick_tile(self, s, avoid):
        free = [t for t in self.free_tiles(s) if t["name"] not in avoid] or self.free_tiles(s)
        if not free:
            return None, False
        tray = collections.Counter(t["kind"] for t in s["tray"])
        n_free = collections.Counter(t["kind"] for t in free)
        room = TRAY_CAPACITY - len(s["tray"])

        def score(t):
            k = t["kind"]
            in_tray = tray.get(k, 0)
            completes = in_tray == 2
            # a kind already in the tray whose triple the free tiles can finish, then any kind
            # already in the tray, then the kind with the most free tiles; higher floors first
            # since they uncover the most
            can_finish = in_tray + n_free[k] >= 3 and (3 - in_tray) <= room
            return (completes, in_tray > 0 and can_finish, can_finish, in_tray, n_free[k],
                    t["floor"], -int(t["name"]))

        best = max(free, key=score)
        return best, tray.get(best["kind"], 0) == 2

    def booster_options(self, s):
        order = ["SUGGEST", "SHUFFLE", "UNDO"]
        out = []
        if not self.use_boosters:
            return out
        for b in order:
            if self.level < UNLOCK[b] or s.get("boosters", {}).get(b, 0) <= 0:
                continue
            if b == "UNDO" and not s.get("undo"):
                continue
            out.append(b)
        return out

    def follow_hand(self, game):
        """Where the hand points during a lesson (None when no hand shows)."""
        tree = game.ask("tree")
        stack = [tree]
        while stack:
            n = stack.pop()
            if not isinstance(n, dict) or not n.get("active", False):
                continue
            if n.get("name") == "handGuild":
                return n.get("x"), n.get("y")
            stack.extend(reversed(n.get("children", [])))
        return None

    # ---- playing

    def play(self, work_dir):
        data_dir = os.path.join(work_dir, "data")
        err_path = os.path.join(work_dir, "stderr.txt")
        with open(err_path, "w") as err:
            game = Game(self.binary, self.level, self.seed, data_dir, err)
            try:
                if self.chaos:
                    self.run_chaos(game)
                else:
                    self.run(game)
            except GameGone as e:
                self.result = "CRASH"
                self.violate(f"game gone: {e}")
            finally:
                rc = game.finish()
                # The commands replay the run: tiletrio ... --script commands.txt
                with open(os.path.join(work_dir, "commands.txt"), "w") as f:
                    f.write("\n".join(game.sent) + "\n")
        if rc != 0:
            self.violate(f"exit status {rc}")
            if self.result in ("WIN", "LOSE"):
                self.result = "CRASH"
        with open(err_path, errors="replace") as f:
            err_text = f.read()
        reports = [line for line in err_text.splitlines() if SANITIZER_RE.search(line)]
        if reports:
            self.violate("stderr: " + " | ".join(reports[:3]))
            self.sanitizer = err_text[-4000:]
        else:
            self.sanitizer = ""

    def start(self, game):
        self.size = None
        game.send(f'until gameState != "START" {START_TIMEOUT}')
        s = game.state()
        self.frames = s.get("frame", 0)
        board = s.get("board", {}).get("tiles", [])
        self.tiles, self.floors = len(board), s.get("board", {}).get("floors", 0)
        self.kinds = len({t["kind"] for t in board})
        self.initial_kinds = kind_counts(s)
        self.dealt = {t["name"] for t in board} | {t["name"] for t in s.get("tray", [])}
        if s.get("gameState") != "PLAYING":
            self.violate(f"play did not start: {s.get('gameState')}")
        for k in self.initial_kinds.values():
            if k % 3:
                self.violate(f"a kind is dealt {k} times")
                break
        return s

    def ended(self, game, s):
        """True when the level is over (and checks that it stays over)."""
        gs = s.get("gameState")
        if gs not in ("WIN", "LOSE"):
            return False
        # The level stays ended; nothing may crash while it waits.
        game.wait(2)
        after = game.state()
        self.frames = after.get("frame", self.frames)
        if after.get("gameState") != gs:
            self.violate(f"{gs} turned into {after.get('gameState')}")
        self.result = gs
        return True

    def close_popups(self, game, s):
        """Closes the popups a tap opened (a booster at zero opens the free or buy popup, the
        spin button the wheel) by their close buttons, once those have appeared."""
        for _ in range(4):
            popups = s.get("popups") or []
            if not popups or s.get("gameState") in ("WIN", "LOSE"):
                return s
            game.wait(2.1)
            s = game.state()  # a popup already closing is gone by now
            popups = s.get("popups") or []
            if not popups or s.get("gameState") in ("WIN", "LOSE"):
                return s
            top = popups[-1]
            # the economy popups' close buttons sit on their panels, the shop's beside it; any
            # other popup's is the first close button on screen
            if top == "ShopPopup2":
                game.send("tap ShopPopup2/btnClose")
            elif top in ("SpinPopup", "RewardPopup", "FreeItemPopup", "BuyItemPopup"):
                game.send(f"tap {top}/popup/btnClose")
            else:
                game.send("tap btnClose")
            game.wait(0.6)
            s = game.state()
            self.frames = s.get("frame", self.frames)
        return s

    def run_chaos(self, game):
        """Quick, mixed play: taps on free and covered tiles a few frames apart, boosters while
        tiles fly, pauses; a settled full check every few actions."""
        rng = random.Random(self.seed * 7919 + 13)
        s = self.start(game)
        since_settle = 0
        last_hint = -1000
        while True:
            settled = since_settle == 0
            if not self.check(s, settled):
                self.result = "STALL"
                return
            if self.ended(game, s):
                return
            if s.get("popups") and s.get("gameState") not in ("WIN", "LOSE"):
                s = self.close_popups(game, s)
                continue
            if self.frames > self.max_frames:
                self.result = "BUDGET"
                self.violate(f"frame budget {self.max_frames} spent")
                return
            board = s["board"]["tiles"]
            free = self.free_tiles(s)
            r = rng.random()
            # the hint button hides for 0.5 s once its press animation is over (the interface has no
            # such object then)
            boosters = [b for b in UNLOCK if self.level >= UNLOCK[b] and
                        not (b == "SUGGEST" and self.frames - last_hint < 90)]
            booster = rng.choice(boosters) if boosters else None
            if booster == "SUGGEST":
                last_hint = self.frames + 1
            if len(s["tray"]) >= 5 and boosters and r < 0.35:
                game.send(f"tap {BUTTON[booster]}")
            elif r < 0.6 and free:
                t = self.pick_tile(s, set())[0] if rng.random() < 0.5 else rng.choice(free)
                game.send(f"tap {t['name']}")
            elif r < 0.7 and board:
                game.send(f"tap {rng.choice(board)['name']}")
            elif r < 0.9 and boosters:
                game.send(f"tap {BUTTON[booster]}")
            elif r < 0.93:
                game.send("tap btnPause")
                game.wait(0.4)  # the pause acts once the button's press is over
                if game.state().get("gameState") == "PAUSE":
                    # the popup's blocker drops once its panel has shown
                    game.wait(0.7)
                    game.send("tap btnClose")
                    game.wait(0.4)
            elif free:
                # two taps in one frame on different tiles
                a, b = rng.choice(free), rng.choice(free)
                game.send(f"press {a['x']} {a['y']}")
                game.send(f"release {a['x']} {a['y']}")
                game.send(f"tap {b['name']}")
            self.taps += 1
            since_settle += 1
            if since_settle >= 6 or not free:
                game.wait(1.2)
                since_settle = 0
            else:
                game.send(f"frames {rng.choice([0, 1, 2, 3, 5, 8, 13, 20])}")
            s = game.state()
            self.frames = s.get("frame", self.frames)

    def run(self, game):
        s = self.start(game)
        noops = 0
        avoid = set()
        booster_tried = set()
        while True:
            if not self.check(s, self.last_action_settled):
                self.result = "STALL"
                return
            gs = s.get("gameState")
            if self.ended(game, s):
                return
            if self.frames > self.max_frames:
                self.result = "BUDGET"
                self.violate(f"frame budget {self.max_frames} spent")
                return
            if noops >= NOOP_LIMIT:
                self.result = "STALL"
                self.violate(f"{noops} actions in a row changed nothing "
                             f"(tray {len(s['tray'])}, {len(s['board']['tiles'])} on the board, "
                             f"{len(self.free_tiles(s))} free)")
                return

            before = fingerprint(s)
            tray_n = len(s["tray"])
            action = None
            tile, completes = (None, False)
            if gs == "PLAYING" and tray_n < TRAY_CAPACITY:
                tile, completes = self.pick_tile(s, avoid)
            stuck = tile is not None and not completes and tray_n == TRAY_CAPACITY - 1
            if noops > 0:
                hand = self.follow_hand(game)
                if hand and hand[0] is not None:
                    action = ("hand", hand)
            if action is None and stuck:
                for b in self.booster_options(s):
                    if b not in booster_tried:
                        action = ("booster", b)
                        break
            if action is None and tile is not None:
                action = ("tile", tile)

            if action is None:
                game.wait(IDLE_WAIT)
                self.last_action_settled = True
            elif action[0] == "tile":
                t = action[1]
                game.send(f"tap {t['name']}")
                self.taps += 1
                game.wait(FLIGHT_WAIT)
                self.last_action_settled = True
            elif action[0] == "booster":
                b = action[1]
                booster_tried.add(b)
                game.send(f"tap {BUTTON[b]}")
                self.used[b] += 1
                game.wait(BOOSTER_WAIT)
                self.last_action_settled = True
                if b == "UNDO" and s.get("undo"):
                    avoid = {s["undo"][-1]}
            else:
                x, y = action[1]
                game.send(f"tap-at {x} {y}")
                self.taps += 1
                self.used["HAND"] += 1
                game.wait(BOOSTER_WAIT)
                self.last_action_settled = True

            s_new = game.state()
            self.frames = s_new.get("frame", self.frames)
            changed = fingerprint(s_new) != before
            if action is None:
                # waiting on a full tray: the loss (1 s) or a pending triple must come
                noops = noops + 1 if not changed else 0
            elif not changed:
                noops += 1
            else:
                noops = 0
                if action[0] == "tile":
                    avoid = set()
                    booster_tried = set()
            if (action is not None and action[0] == "tile" and self.level >= 5 and
                    s_new.get("gameState") == "PLAYING" and
                    any(t["name"] == action[1]["name"] for t in s_new["board"]["tiles"])):
                self.violate(f"free tile {action[1]['name']} was tapped with the tray at {tray_n} "
                             "and stayed on the board")
            s = s_new

    def row(self):
        return {"level": self.level, "result": self.result, "taps": self.taps,
                "undo": self.used["UNDO"], "hint": self.used["SUGGEST"], "shuffle": self.used["SHUFFLE"],
                "frames": self.frames, "tiles": self.tiles, "floors": self.floors, "kinds": self.kinds,
                "checks": self.checks, "violations": " ; ".join(self.violations)}


def play_level(binary, level, seed, max_frames, keep_dir, boosters, chaos):
    work = tempfile.mkdtemp(prefix=f"live_check_{level}_")
    run = LevelRun(binary, level, seed, max_frames, boosters, chaos)
    try:
        run.play(work)
    except Exception as e:  # a bot fault must not hide the other levels
        run.result = "ERROR"
        run.violate(f"bot error: {type(e).__name__}: {e}")
    row = run.row()
    if run.violations and keep_dir:
        dest = os.path.join(keep_dir, f"level{level}")
        shutil.rmtree(dest, ignore_errors=True)
        shutil.copytree(work, dest)
    shutil.rmtree(work, ignore_errors=True)
    return row


# ------------------------------------------------------------------ reports

def parse_levels(text):
    """'1-10,25-1000:25,77' -> sorted list of levels."""
    out = set()
    for part in text.split(","):
        part = part.strip()
        if not part:
            continue
        step = 1
        if ":" in part:
            part, st = part.split(":")
            step = int(st)
        if "-" in part:
            a, b = part.split("-")
            out.update(range(int(a), int(b) + 1, step))
        else:
            out.add(int(part))
    return sorted(out)


FIELDS = ["level", "result", "taps", "undo", "hint", "shuffle", "frames", "tiles", "floors", "kinds",
          "checks", "violations"]


def write_csv(path, rows):
    fields = list(FIELDS)
    if rows and "result_no_boosters" in rows[0]:
        fields[fields.index("checks"):fields.index("checks")] = ["result_no_boosters", "taps_no_boosters"]
    with open(path, "w", newline="") as f:
        w = csv.DictWriter(f, fieldnames=fields)
        w.writeheader()
        for r in rows:
            w.writerow(r)


def write_md(path, rows, binary, seed_base, chaos):
    bands = collections.OrderedDict()
    for r in rows:
        lo = (r["level"] - 1) // 100 * 100 + 1
        bands.setdefault(lo, []).append(r)
    plain = bool(rows) and "result_no_boosters" in rows[0]
    lines = ["# Live check", "",
             "What `tools/live_check.py` measured when it played the shipped levels in the headless game "
             "(`" + os.path.basename(binary) + "`, seed = level + " + str(seed_base) + ", a fresh player "
             "for each level: 3 Undo, 4 hints, 4 Shuffle). The bot takes a free tile by a greedy rule "
             "(finish a triple in the tray; else a kind already in the tray that the free tiles can "
             "finish; else the kind with the most free tiles, higher floors first). With six tiles in "
             "the tray and no triple to finish it uses a hint, then Shuffle, then Undo while it has "
             "them. It follows the hand in the lessons of levels 1 to 4. It sees only what a player "
             "sees: the kinds of covered tiles play no part in its choice. Per-level rows are in "
             "`docs/live_check.csv`; regenerate both with", "",
             "    python3 tools/live_check.py --binary build/bot/tiletrio --levels 1-1000 --also-no-boosters \\",
             "        --chaos-seeds 0,1000,2000 --csv docs/live_check.csv --md docs/live_check.md --quiet", "",
             "## Win rate of the greedy bot per 100 levels", ""]
    head = "| levels | won | win rate |"
    rule = "|---|---|---|"
    if plain:
        head += " win rate without boosters |"
        rule += "---|"
    head += " mean taps | mean tiles | mean floors | mean kinds | boosters used per level | failures |"
    rule += "---|---|---|---|---|---|"
    lines += [head, rule]
    for lo, rs in bands.items():
        won = sum(r["result"] == "WIN" for r in rs)
        fails = sum(bool(r["violations"]) for r in rs)
        mean = lambda key: sum(r[key] for r in rs) / len(rs)
        boosters = sum(r["undo"] + r["hint"] + r["shuffle"] for r in rs) / len(rs)
        row = f"| {lo}-{lo + 99} | {won} of {len(rs)} | {100 * won / len(rs):.0f} % |"
        if plain:
            pw = sum(r["result_no_boosters"] == "WIN" for r in rs)
            row += f" {100 * pw / len(rs):.0f} % |"
        row += (f" {mean('taps'):.0f} | {mean('tiles'):.0f} | {mean('floors'):.1f} | {mean('kinds'):.1f} |"
                f" {boosters:.2f} | {fails} |")
        lines.append(row)
    won = sum(r["result"] == "WIN" for r in rows)
    lines += ["", f"All levels: {won} of {len(rows)} won with boosters"
              + (f", {sum(r['result_no_boosters'] == 'WIN' for r in rows)} without." if plain else ".")]
    bosses = [r for r in rows if r["level"] % 50 == 0]
    if bosses:
        bw = sum(r["result"] == "WIN" for r in bosses)
        line = f"Boss levels (every 50th): {bw} of {len(bosses)} won with boosters"
        if plain:
            line += f", {sum(r['result_no_boosters'] == 'WIN' for r in bosses)} without"
        lines.append(line + ".")
    lost = [str(r["level"]) for r in rows if r["result"] == "LOSE"]
    if lost:
        lines.append("Lost with boosters: level " + ", ".join(lost) + ".")
    if plain:
        lostp = [str(r["level"]) for r in rows if r["result_no_boosters"] == "LOSE"]
        if lostp:
            lines.append("Lost without boosters: level " + ", ".join(lostp) + ".")
    lines += ["", "## Difficulty", ""]
    rates = [(lo, sum(r["result"] == "WIN" for r in rs) / len(rs),
              (sum(r["result_no_boosters"] == "WIN" for r in rs) / len(rs)) if plain else None,
              sum(r["undo"] + r["hint"] + r["shuffle"] for r in rs) / len(rs)) for lo, rs in bands.items()]
    if rates:
        lo_b, hi_b = rates[0], rates[-1]
        note = (f"With a fresh stock of boosters the greedy bot wins {100 * lo_b[1]:.0f} % of levels "
                f"{lo_b[0]}-{lo_b[0] + 99} and {100 * hi_b[1]:.0f} % of levels {hi_b[0]}-{hi_b[0] + 99}; "
                f"it needs boosters more often as the boards grow ({lo_b[3]:.2f} a level at the start, "
                f"{hi_b[3]:.2f} at the end). ")
        if plain:
            worst = min(rates, key=lambda x: x[2])
            note += (f"Without boosters the same play wins {100 * lo_b[2]:.0f} % at the start, "
                     f"{100 * hi_b[2]:.0f} % at the end and {100 * worst[2]:.0f} % in its hardest band "
                     f"({worst[0]}-{worst[0] + 99}). ")
            if hi_b[2] >= 0.75:
                note += ("Simple play that never looks under covered tiles still wins most late levels: "
                         "the boosters are a help there, not a need. ")
            else:
                note += ("Late levels mostly need a booster or a player who plans ahead of simple greedy "
                         "play. ")
        note += ("A player carries one stock from level to level, so late levels are harder for a "
                 "player who has spent it than these fresh-stock rates say.")
        lines.append(note)
    if chaos:
        lines += ["", "## Quick mixed play", "",
                  "`--chaos`: taps on free and covered tiles a few frames apart, two taps in one frame, "
                  "boosters while tiles fly, the pause button; every check after every step, the geometric "
                  "cover checks after a 1.2 s settle every six actions. It loses most levels; it is there "
                  "for the races.", "",
                  "| seed base | runs | won | lost | failures |", "|---|---|---|---|---|"]
        for sb, runs in chaos:
            lines.append(f"| {sb} | {len(runs)} | {sum(r['result'] == 'WIN' for r in runs)} | "
                         f"{sum(r['result'] == 'LOSE' for r in runs)} | {len(bad_rows(runs))} |")
    failed = [r for r in rows if r["violations"]]
    for _, runs in chaos:
        failed += [r for r in runs if r["violations"]]
    lines += ["", "## Broken rules, crashes and stalls", ""]
    if failed:
        for r in failed:
            lines.append(f"- level {r['level']} ({r['result']}): {r['violations']}")
    else:
        lines.append("None: every run ended in WIN or LOSE, every check held, every game exited with 0.")
    lines.append("")
    with open(path, "w") as f:
        f.write("\n".join(lines))


def run_levels(a, levels, boosters, chaos, seed_base, label):
    rows = []
    with concurrent.futures.ProcessPoolExecutor(max_workers=max(1, a.jobs)) as pool:
        futures = [pool.submit(play_level, a.binary, lv, lv + seed_base, a.max_frames, a.keep, boosters, chaos)
                   for lv in levels]
        for fut in concurrent.futures.as_completed(futures):
            r = fut.result()
            rows.append(r)
            if not a.quiet or r["violations"]:
                print(f"{label}level {r['level']}: {r['result']} taps={r['taps']} frames={r['frames']}"
                      + (f" !! {r['violations']}" if r["violations"] else ""), flush=True)
    rows.sort(key=lambda r: r["level"])
    return rows


def bad_rows(rows):
    return [r for r in rows if r["violations"] or r["result"] not in ("WIN", "LOSE")]


def main(argv):
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--binary", required=True, help="the tiletrio executable")
    ap.add_argument("--levels", default="1-1000", help="e.g. 1-1000, 1-10,25-1000:25")
    ap.add_argument("--jobs", type=int, default=os.cpu_count() or 1)
    ap.add_argument("--seed-base", type=int, default=0, help="seed = level + this")
    ap.add_argument("--max-frames", type=int, default=120000, help="frame budget per level")
    ap.add_argument("--csv", help="write one row per level")
    ap.add_argument("--md", help="write the summary")
    ap.add_argument("--keep", help="copy the data folder, stderr and commands of failed levels here")
    ap.add_argument("--no-boosters", action="store_true", help="use no booster (lessons still followed)")
    ap.add_argument("--also-no-boosters", action="store_true",
                    help="play every level a second time without boosters and report both")
    ap.add_argument("--chaos", action="store_true",
                    help="quick mixed play instead of the greedy bot: taps a few frames apart, "
                         "boosters while tiles fly; finds races rather than measuring levels")
    ap.add_argument("--chaos-seeds", default="",
                    help="after the greedy runs, also play each level in chaos mode with these seed "
                         "bases (comma-separated) and report the runs in the summary")
    ap.add_argument("--quiet", action="store_true")
    a = ap.parse_args(argv)
    if not os.access(a.binary, os.X_OK):
        print(f"live_check: {a.binary} is not an executable", file=sys.stderr)
        return 2
    levels = parse_levels(a.levels)
    rows = run_levels(a, levels, not a.no_boosters, a.chaos, a.seed_base, "")
    bad = bad_rows(rows)
    plain = None
    if a.also_no_boosters:
        plain = run_levels(a, levels, False, False, a.seed_base, "no boosters: ")
        bad += bad_rows(plain)
        by_level = {r["level"]: r for r in plain}
        for r in rows:
            r["result_no_boosters"] = by_level[r["level"]]["result"]
            r["taps_no_boosters"] = by_level[r["level"]]["taps"]
    chaos = []
    for sb in [int(x) for x in a.chaos_seeds.split(",") if x.strip()]:
        runs = run_levels(a, levels, True, True, sb, f"chaos {sb}: ")
        bad += bad_rows(runs)
        chaos.append((sb, runs))
    if a.csv:
        write_csv(a.csv, rows)
    if a.md:
        write_md(a.md, rows, a.binary, a.seed_base, chaos)
    won = sum(r["result"] == "WIN" for r in rows)
    print(f"{len(rows)} levels: {won} won, {sum(r['result'] == 'LOSE' for r in rows)} lost; "
          f"{len(bad)} runs with problems")
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
