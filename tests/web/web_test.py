#!/usr/bin/env python3
"""The game in a real browser: builds the WebAssembly page, serves it on 127.0.0.1 and plays it
in headless Chromium, driven through the DevTools protocol.

  1. Level 1 from a fresh data folder on a portrait phone's screen: the sound waits for the first
     touch; the lesson and then the whole level are played with touch events at the tiles'
     positions read from the state; a hidden tab sends the saves to the storage and puts the
     sound to sleep; the times from navigation to the first drawn frame and to the first
     playable frame are measured.
  2. A reload of the page finds the progress kept (level 2 is next).
  3. On a desktop browser's landscape window the game sits in the middle, the tray follows the
     new shape, and a mouse click takes a tile.
  4. A crash in the middle of a save: the copy into the browser's storage is cut off before it
     commits, and the reload finds the last complete save. Then the tab's renderer really is
     crashed right after a save, and the reload finds one whole save, old or new, never a broken
     file.

Exit 77 (skipped) only when Chromium is missing. Writes the sizes, the times and two
screenshots to --out (web_report.json, web_play.png, web_desktop.png).
"""
import argparse
import gzip
import json
import os
import shutil
import subprocess
import sys
import time

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import cdp  # noqa: E402

SKIP = 77
PHONE = {"width": 390, "height": 844, "deviceScaleFactor": 2, "mobile": True}
DESKTOP = {"width": 1280, "height": 800, "deviceScaleFactor": 1, "mobile": False}

# The browser's tab-hiding, as the page sees it: document.hidden and a visibilitychange event.
SET_VISIBILITY = """(hidden => {
    Object.defineProperty(document, 'hidden', {configurable: true, get: () => hidden});
    Object.defineProperty(document, 'visibilityState', {configurable: true, get: () => hidden ? 'hidden' : 'visible'});
    document.dispatchEvent(new Event('visibilitychange'));
})"""


def find_chromium():
    for name in (os.environ.get("TILETRIO_CHROMIUM", ""), "/usr/bin/chromium", shutil.which("chromium") or ""):
        if name and os.access(name, os.X_OK):
            return name
    return None


class Game:
    """The page's automation entry (window.tiletrio) seen from the test."""

    def __init__(self, page):
        self.page = page

    def run(self, command):
        return self.page.evaluate(f"tiletrio.run({json.dumps(command)})")

    def state(self):
        return json.loads(self.run("state"))

    def to_page(self, x, y):
        return self.page.evaluate(f"tiletrio.toPage({x}, {y})")

    def stored(self):
        return self.page.evaluate("tiletrio.stored()", timeout=30)

    def read_file(self, path):
        return self.page.evaluate(f"(() => {{ try {{ return FS.readFile({json.dumps(path)}, {{encoding: 'utf8'}}); }}"
                                  f" catch (e) {{ return null; }} }})()")

    def wait_state(self, check, timeout, what):
        deadline = time.monotonic() + timeout
        while True:
            s = self.state()
            if check(s):
                return s
            if time.monotonic() > deadline:
                raise AssertionError(f"timed out waiting for {what}; last state: {json.dumps(s)[:600]}")
            time.sleep(0.02)


def open_game(page, base, query, timeout=90):
    """Navigates to the page with query; returns (game, ms to first frame, ms to first playable)."""
    page.navigate(f"{base}tiletrio.html?{query}")
    first_frame = page.wait_for("window.tiletrio && tiletrio.times().firstFrame", timeout)
    game = Game(page)
    # The simulated ad networks have nothing to show: an app-open ad on the tab's return or a
    # banner would be theirs to test, not the page's.
    game.run("ads none")
    game.wait_state(lambda s: s.get("gameState") == "PLAYING", timeout, "the level to be playable")
    playable = page.evaluate("performance.now()")
    return game, first_frame, playable


def pick(state):
    """A greedy player: the free tile whose kind the tray holds most of, then the most common."""
    tray = {}
    for t in state["tray"]:
        tray[t["kind"]] = tray.get(t["kind"], 0) + 1
    free = [t for t in state["board"]["tiles"] if t["touchable"] and not t["covered"]]
    count = {}
    for t in free:
        count[t["kind"]] = count.get(t["kind"], 0) + 1
    return max(free, key=lambda t: (tray.get(t["kind"], 0), count[t["kind"]]), default=None)


def lesson_tiles(state):
    """The three tiles the level-1 lesson has the player take, in its order."""
    tiles = state["board"]["tiles"]
    return [t for x in (0, -1, -2) for t in tiles if t["floor"] == 1 and t["cell"] == [x, 0]]


def touch_tile(page, game, tile):
    p = game.to_page(tile["x"], tile["y"])
    page.touch(p["x"], p["y"])
    return p


def in_tray(state, name):
    return any(t["name"] == name for t in state["tray"])


def gone_from_board(state, name):
    return all(t["name"] != name for t in state.get("board", {}).get("tiles", []))


def tree_node(game, name):
    """The first node of the active tree named name, as the `tree` command shows it."""
    stack = [json.loads(game.run("tree"))]
    while stack:
        node = stack.pop()
        if isinstance(node, list):
            stack.extend(reversed(node))
            continue
        if node.get("name") == name:
            return node
        stack.extend(reversed(node.get("children", [])))
    return None


def store_problems(page):
    return [text for level, text in page.console if "[Prefs] ERROR" in text or "browser storage" in text]


def check(condition, message):
    if not condition:
        raise AssertionError(message)


def play_by_touch(page, game, out):
    """Level 1 on a fresh data folder, every tile taken by a finger."""
    s = game.state()
    check(s["level"] == 1 and s["scene"] == "Play", f"expected level 1 in Play, got {s['scene']} {s['level']}")
    audio_before = page.evaluate("tiletrio.audioState()")
    lesson = lesson_tiles(s)
    check(len(lesson) == 3, f"the lesson's three tiles are not on the board: {lesson}")
    for i, tile in enumerate(lesson):
        touch_tile(page, game, tile)
        game.wait_state(lambda st: in_tray(st, tile["name"]) or gone_from_board(st, tile["name"]), 15,
                        f"lesson tile {tile['name']} to reach the tray")
        if i == 1:
            time.sleep(0.3)
            page.screenshot(os.path.join(out, "web_play.png"))
        time.sleep(0.35)
    s = game.wait_state(lambda st: all(gone_from_board(st, t["name"]) for t in lesson)
                        and not any(in_tray(st, t["name"]) for t in lesson), 15, "the lesson's triple to clear")
    audio_after = page.evaluate("tiletrio.audioState()")
    check(audio_before == "suspended", f"the sound is {audio_before} before the first touch")
    check(audio_after == "running", f"the sound is {audio_after} after the first touches")

    # A hidden tab is a lost focus: the saves go to the storage at once and the sound sleeps.
    copies = page.evaluate("tiletrio.storage().copies")
    page.evaluate(f"{SET_VISIBILITY}(true)")
    check(page.evaluate("tiletrio.storage().copies") > copies, "hiding the tab sent no copy to the storage")
    page.wait_for("tiletrio.audioState() == 'suspended'", 5)
    page.evaluate(f"{SET_VISIBILITY}(false)")
    page.wait_for("tiletrio.audioState() == 'running'", 5)
    taps = 3
    while s["gameState"] not in ("WIN", "LOSE"):
        tile = pick(s)
        if tile is None:
            time.sleep(0.1)
        else:
            touch_tile(page, game, tile)
            taps += 1
            game.wait_state(lambda st: gone_from_board(st, tile["name"]) or st["gameState"] != "PLAYING", 15,
                            f"tile {tile['name']} to leave the board")
        check(taps < 300, "level 1 did not end after 300 touches")
        s = game.state()
    check(s["gameState"] == "WIN", f"level 1 ended in {s['gameState']}")
    check(game.stored() is True, "the win did not reach the browser's storage")
    return {"touches": taps, "audioBeforeFirstTouch": audio_before, "audioAfterLesson": audio_after}


def win_by_commands(game, stop_before_last=False):
    """Plays level 1 through the automation commands (the lesson first); with stop_before_last,
    returns the last tile to take instead of taking it."""
    game.run('until gameState == "PLAYING" 10')
    s = game.state()
    for tile in lesson_tiles(s):
        game.run(f"tap {tile['name']}")
        game.run("wait 0.6")
    for _ in range(300):
        s = game.state()
        if s["gameState"] != "PLAYING":
            break
        tile = pick(s)
        if tile is None:
            game.run("wait 0.5")
            continue
        if stop_before_last and len(s["board"]["tiles"]) == 1:
            return tile
        game.run(f"tap {tile['name']}")
        game.run("wait 0.6")
    check(s["gameState"] == "WIN", f"level 1 by commands ended in {s['gameState']}")
    return None


def saved_level(game, folder):
    text = game.read_file(f"/data/{folder}/prefs.json")
    check(text is not None, f"no prefs.json in /data/{folder}")
    values = json.loads(text)["values"]
    return values.get("CURR_LEVEL", {}).get("i", 1)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--source", required=True)
    ap.add_argument("--out", required=True)
    ap.add_argument("--site", help="a page already built (skips scripts/web.sh)")
    ap.add_argument("--measure", type=int, default=0,
                    help="only load the page this many times (fresh data each) and report the times")
    args = ap.parse_args()
    chromium = find_chromium()
    if not chromium:
        print("Chromium is missing (scripts/setup.sh installs Debian's chromium); skipped")
        return SKIP
    os.makedirs(args.out, exist_ok=True)

    started = time.monotonic()
    if args.site:
        site = args.site
    else:
        build = subprocess.run([os.path.join(args.source, "scripts", "web.sh"), "--build-only"], cwd=args.source,
                               stdout=subprocess.PIPE, text=True)
        check(build.returncode == 0, "scripts/web.sh --build-only failed")
        site = os.path.join(args.source, build.stdout.strip().splitlines()[-1])
    build_seconds = time.monotonic() - started

    sizes = {}
    for name in sorted(os.listdir(site)):
        with open(os.path.join(site, name), "rb") as f:
            raw = f.read()
        sizes[name] = {"bytes": len(raw), "gzip": len(gzip.compress(raw, 9))}
    check(set(sizes) == {"tiletrio.html", "tiletrio.js", "tiletrio.wasm", "tiletrio.data"},
          f"the page should be its html, js, wasm and data files alone: {sorted(sizes)}")

    sys.path.insert(0, os.path.join(args.source, "web"))
    import serve  # noqa: E402
    server, base = serve.serve_in_thread(site)
    browser = cdp.Browser(chromium)
    report = {"buildSeconds": round(build_seconds, 1), "sizes": sizes,
              "total": {k: sum(v[k] for v in sizes.values()) for k in ("bytes", "gzip")}}
    try:
        page = cdp.Page(browser)
        page.send("Emulation.setDeviceMetricsOverride", PHONE)
        page.send("Emulation.setTouchEmulationEnabled", {"enabled": True, "maxTouchPoints": 5})
        if args.measure:
            loads = [open_game(page, base, f"scene=Play&level=1&data=m{os.getpid()}x{i}&seed=7")[1:]
                     for i in range(args.measure)]
            median = lambda xs: sorted(xs)[len(xs) // 2]
            report["loads"] = [[round(a), round(b)] for a, b in loads]
            report["firstFrameMs"] = round(median([a for a, _ in loads]))
            report["firstPlayableMs"] = round(median([b for _, b in loads]))
            print(json.dumps(report, indent=1))
            return 0

        # 1. Level 1 by touch, from a fresh data folder.
        run = f"t{os.getpid()}"
        game, first_frame, playable = open_game(page, base, f"scene=Play&level=1&data={run}&seed=7")
        report["firstFrameMs"] = round(first_frame)
        report["firstPlayableMs"] = round(playable)
        report["play"] = play_by_touch(page, game, args.out)
        check(not store_problems(page), f"the store complained: {store_problems(page)}")
        check(saved_level(game, run) == 2, "the win was not saved")
        # The page's file system has no hard links: the backup of the previous save is a copy.
        backup = game.read_file(f"/data/{run}/prefs.json.bak")
        check(backup is not None and "values" in json.loads(backup), "no backup of the previous save was kept")

        # 2. A reload keeps the progress: the same folder, no level asked, level 2 comes.
        game, _, _ = open_game(page, base, f"scene=Play&data={run}")
        check(game.state()["level"] == 2, f"after the reload level {game.state()['level']} is next, not 2")
        check(not store_problems(page), f"the store complained after the reload: {store_problems(page)}")

        # 3. On a desktop browser's landscape window the game keeps its portrait shape, centred.
        page.send("Emulation.setDeviceMetricsOverride", DESKTOP)
        # The reference frame's top left corner is the game area's; the area is 3:4 at most.
        area_width = DESKTOP["height"] * 0.75

        def letterboxed():
            top, bottom = game.to_page(0, 0), game.to_page(0, 1920)
            return (abs(top["x"] - (DESKTOP["width"] - area_width) / 2) < 2 and abs(top["y"]) < 2
                    and abs(bottom["y"] - DESKTOP["height"]) < 2), (top, bottom)

        def tray_at_anchor():
            anchor, tray = tree_node(game, "slotBGTranform"), tree_node(game, "SlotRow")
            return bool(anchor and tray and abs(anchor["y"] - tray["y"]) < 2), (anchor, tray)

        for what, probe in (("the game is not letterboxed in the middle of a desktop window", letterboxed),
                            ("the tray did not follow its anchor when the window changed shape", tray_at_anchor)):
            deadline = time.monotonic() + 10
            while not probe()[0] and time.monotonic() < deadline:
                time.sleep(0.05)
            ok, seen = probe()
            check(ok, f"{what}: {seen}")
        page.screenshot(os.path.join(args.out, "web_desktop.png"))
        # ... and the mouse is a finger there.
        s = game.state()
        tile = pick(s)
        check(tile is not None, "level 2 shows no free tile")
        p = game.to_page(tile["x"], tile["y"])
        page.click(p["x"], p["y"])
        game.wait_state(lambda st: gone_from_board(st, tile["name"]), 15, f"a click to take tile {tile['name']}")
        page.send("Emulation.setDeviceMetricsOverride", PHONE)

        # 4a. The copy into the browser's storage is cut off before it commits: IndexedDB drops the
        #     whole transaction, as when the tab dies in the middle of it.
        crash = f"c{os.getpid()}"
        game, _, _ = open_game(page, base, f"scene=Play&level=1&data={crash}&seed=7")
        last = win_by_commands(game, stop_before_last=True)
        check(last is not None, "level 1 by commands ended before its last tile")
        check(game.stored() is True, "the saves before the last did not reach the storage")
        page.evaluate("""(() => {
            const put = IDBObjectStore.prototype.put;
            IDBObjectStore.prototype.put = function (...a) { const r = put.apply(this, a); this.transaction.abort(); return r; };
        })()""")
        game.run(f"tap {last['name']}")
        game.run('until gameState == "WIN" 5')
        check(saved_level(game, crash) == 2, "the win was not saved in the page's memory")
        check(game.stored() is False, "the cut-off copy reported success")
        game, _, _ = open_game(page, base, f"scene=Play&data={crash}")
        s = game.state()
        check(s["level"] == 1, f"after a cut-off save the reload should find the last complete one (level 1), found {s['level']}")
        check(not store_problems(page), f"the store complained after the cut-off save: {store_problems(page)}")

        # 4b. The renderer crashes right after a save: the reload finds one whole save.
        game, _, _ = open_game(page, base, f"scene=Play&level=1&data={crash}&seed=7")
        win_by_commands(game)
        page.send("Page.crash", wait=False)
        deadline = time.monotonic() + 10
        while not page.crashed and time.monotonic() < deadline:
            time.sleep(0.05)
        check(page.crashed, "the tab did not crash")
        game, _, _ = open_game(page, base, f"scene=Play&data={crash}")
        level = game.state()["level"]
        check(level in (1, 2), f"after a crash the reload found level {level}")
        check(not store_problems(page), f"the store complained after the crash: {store_problems(page)}")
        report["crashReloadLevel"] = level
        errors = [text for lv, text in page.console if lv == "exception"]
        check(not errors, f"uncaught errors in the page: {errors}")
    except Exception:
        try:
            print("page console (last lines):", *[f"  {lv}: {t}" for lv, t in page.console[-30:]], sep="\n")
        except NameError:
            pass
        raise
    finally:
        browser.close()
        server.shutdown()
    with open(os.path.join(args.out, "web_report.json"), "w") as f:
        json.dump(report, f, indent=1)
    print(json.dumps(report, indent=1))
    print("web test passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
