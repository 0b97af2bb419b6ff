#!/usr/bin/env python3
"""The game in a real browser: builds the WebAssembly page, serves it on 127.0.0.1 and plays it
in headless Chromium, driven through the DevTools protocol, looking at what it draws.

  1. The page as served: its files within their budgets (raw and brotli: 2.5 MB), each large
     one sent compressed to a browser that accepts it; the server's HTTP/1.1 (kept-open
     connections, ETags, ranges, no folder listed).
  2. From the default address on a fresh data folder, on a portrait phone: the page's loading
     screen until the first frame, the canvas drawn (its pixels, not the game's word for it), the
     loading scene, the menu's play button, level 1 played by touch (the lesson first; the tile
     under the finger changes on screen when it is taken), the win popup's claim, the next level;
     then home and the level map, opened and dragged by a finger; a reload keeps the progress.
  3. Touch on a landscape phone (844 x 390) and a desktop screen (1920 x 1080): a finger at a
     free tile takes it, every time; the mouse too, the game sitting in the middle.
  4. A second tab of the same player finds the first: "Tile Trio is open in another tab" with a
     button to play there, which hands the game over (the first tab saves, then shows the same).
  5. Offline: with the server gone, the page starts from its offline copy, this build's version.
  6. Saves that cannot reach the storage: a filled quota and a browser without IndexedDB (the
     game still starts) tell the player once, and a freed quota lets the saves through again.
  7. A crash in the middle of a save: the copy into the browser's storage is cut off before it
     commits, and the reload finds the last complete save; then the tab's renderer really is
     crashed right after a save, and the reload finds one whole save, old or new.
  8. A hand-over at the moment of a win: the leaving tab's last move lands and is saved first.
  9. The cloud save where the page is (the real service behind the page's server): one browser
     profile makes a transfer code, a second types it through the on-screen keyboard's path
     (Input.insertText into the page's text box, no key events) and takes the first's progress;
     a cloud.json beside the page points the game at another address.
 10. Bad networks on a first visit: the late package's connection cut at 30 % is resumed and the
     game starts without a reload; a network that stays down gets "Try again", which starts the
     game once it is back (before the first frame, and for the late package after it); a deploy
     in the middle of a first visit does not mix versions.
 11. Updates: a deploy while a tab is open is offered ("A new version is ready — Update") and
     its button switches; a reload after a deploy runs the new version at once, 5 of 5.
 12. A kill: the browser SIGKILLed 60 ms after a win, 6 times; each restart finds the win.

Exit 77 (skipped) only when Chromium is missing. Writes the sizes, the times and screenshots to
--out (web_report.json, web_play.png, web_desktop.png, web_landscape.png, web_tab.png, ...).
"""
import argparse
import gzip
import json
import http.client
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time
import urllib.parse
import urllib.request

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import cdp  # noqa: E402
import png  # noqa: E402

SKIP = 77
PHONE = {"width": 390, "height": 844, "deviceScaleFactor": 2, "mobile": True}
DESKTOP = {"width": 1280, "height": 800, "deviceScaleFactor": 1, "mobile": False}
LANDSCAPE = {"width": 844, "height": 390, "deviceScaleFactor": 2, "mobile": True}
WIDE = {"width": 1920, "height": 1080, "deviceScaleFactor": 1, "mobile": False}
BUDGET_RAW, BUDGET_BROTLI = 15_000_000, 2_500_000
# An emulated 12 Mbit/s link (20 ms each way) and a phone's CPU, a quarter of this machine's.
SLOW_LINK = {"offline": False, "latency": 40, "downloadThroughput": 12e6 / 8, "uploadThroughput": 3e6 / 8}
NOTICE = "Progress is not being kept in this browser"
UPDATE_TEXT = "A new version is ready — Update"
KILL_AFTER_WIN_S, KILLS = 0.06, 6
RELOADS_AFTER_DEPLOY, RELOAD_SWITCH_S = 5, 2.0
TAB_TEXT = "Tile Trio is open in another tab"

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


def open_page(page, base, query, timeout=90):
    """Navigates to the page with query; returns (game, ms to the first frame)."""
    page.navigate(f"{base}tiletrio.html?{query}")
    first_frame = page.wait_for("window.tiletrio && tiletrio.times().firstFrame", timeout)
    return Game(page), first_frame


def open_menu(page, base, query, timeout=90):
    """The default start (the loading scene, then the menu); returns (game, ms to the first frame,
    ms to the first frame at which the menu takes a tap)."""
    game, first_frame = open_page(page, base, query, timeout)
    game.run("ads none")
    game.wait_state(lambda s: s.get("scene") == "Menu" and tree_node(game, "btnPlay"), timeout, "the menu")
    return game, first_frame, page.evaluate("performance.now()")


def open_game(page, base, query, timeout=90):
    """Navigates to the page with query; returns (game, ms to first frame, ms to first playable)."""
    game, first_frame = open_page(page, base, query, timeout)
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


def screen(page, x=0, y=0, w=None, h=None):
    """What the page shows in a box of CSS pixels, one pixel per CSS pixel."""
    if w is None:
        w, h = page.evaluate("[innerWidth, innerHeight]")
    return png.read(page.screenshot_png({"x": x, "y": y, "width": w, "height": h, "scale": 1}))


def not_blank(picture):
    """A drawn game screen: many colours, mostly not black."""
    pixels = picture.region(0, 0, picture.width, picture.height, step=4)
    colours = {tuple(c // 16 for c in p) for p in pixels}
    dark = sum(1 for p in pixels if max(p) < 24)
    return len(colours) > 40 and dark < 0.5 * len(pixels), {"colours": len(colours), "darkShare": round(dark / len(pixels), 2)}


def box_difference(before, after):
    """The share of pixels that changed clearly between two pictures of one box."""
    a, b = before.region(0, 0, before.width, before.height), after.region(0, 0, after.width, after.height)
    changed = sum(1 for p, q in zip(a, b) if sum(abs(x - y) for x, y in zip(p, q)) > 60)
    return changed / max(len(a), 1)


def take_by_touch(page, game, tile, what):
    """Touches a free tile and checks that it left its place: in the game's state, and on screen
    (the picture under the finger changes). Returns the share of changed pixels."""
    p = game.to_page(tile["x"], tile["y"])
    size = 18
    shot = lambda: screen(page, p["x"] - size / 2, p["y"] - size / 2, size, size)  # noqa: E731
    before = shot()
    page.touch(p["x"], p["y"])
    game.wait_state(lambda st: in_tray(st, tile["name"]) or gone_from_board(st, tile["name"]), 10,
                    f"{what}: tile {tile['name']} to leave the board after a touch at {p}")
    # The tile flies to the tray in a fraction of a second; what was under it shows then.
    changed = 0
    deadline = time.monotonic() + 3
    while time.monotonic() < deadline:
        changed = box_difference(before, shot())
        if changed > 0.3:
            break
        time.sleep(0.1)
    check(changed > 0.3, f"{what}: the picture under the finger did not change when tile {tile['name']} was taken ({changed:.2f})")
    return changed


def touch_node(page, game, name, timeout=10):
    """A finger on the screen object NAME, at the position the `tree` command reports."""
    deadline = time.monotonic() + timeout
    node = None
    while time.monotonic() < deadline:
        node = tree_node(game, name)
        if node and node.get("active", True):
            break
        time.sleep(0.05)
    check(node is not None, f"no {name} on screen")
    p = game.to_page(node["x"], node["y"])
    page.touch(p["x"], p["y"])
    return p


def touch_until(page, game, name, done, what, timeout=20):
    """Touches NAME until done(state) holds: a popup's button takes touches only once its
    blocker is down, which the tree does not show. Returns the state."""
    deadline = time.monotonic() + timeout
    while True:
        s = game.state()
        if done(s):
            return s
        check(time.monotonic() < deadline, f"timed out touching {name} for {what}; last state: {json.dumps(s)[:400]}")
        node = tree_node(game, name)
        if node:
            p = game.to_page(node["x"], node["y"])
            page.touch(p["x"], p["y"])
        end = time.monotonic() + 0.8
        while time.monotonic() < end and not done(game.state()):
            time.sleep(0.05)


def element_shown(page, element_id):
    return page.evaluate(f"(() => {{ const e = document.getElementById({json.dumps(element_id)});"
                         f" return !!e && getComputedStyle(e).display != 'none' && getComputedStyle(e).opacity > 0.5 ? e.innerText : ''; }})()")


def click_element(page, selector):
    r = page.evaluate(f"(() => {{ const r = document.querySelector({json.dumps(selector)}).getBoundingClientRect();"
                      f" return {{x: r.left + r.width / 2, y: r.top + r.height / 2}}; }})()")
    page.click(r["x"], r["y"])


def in_tray(state, name):
    return any(t["name"] == name for t in state["tray"])


def gone_from_board(state, name):
    return all(t["name"] != name for t in state.get("board", {}).get("tiles", []))


def tree_node(game, name):
    """The first node of the active tree named name (or a path of names, a/b: b under a), as the
    `tree` command shows it."""
    def find(root, part):
        stack = [root]
        while stack:
            node = stack.pop()
            if isinstance(node, list):
                stack.extend(reversed(node))
                continue
            if node.get("name") == part and node.get("active", True):
                return node
            stack.extend(reversed(node.get("children", [])))
        return None
    node = json.loads(game.run("tree"))
    for part in name.split("/"):
        node = find(node, part)
        if node is None:
            return None
    return node


def store_problems(page):
    return [text for level, text in page.console if "[Prefs] ERROR" in text or "browser storage" in text]


def check(condition, message):
    if not condition:
        raise AssertionError(message)


def play_by_touch(page, game, out, visibility=True, sound_waits=True):
    """Level 1 on a fresh data folder, every tile taken by a finger."""
    s = game.state()
    check(s["level"] == 1 and s["scene"] == "Play", f"expected level 1 in Play, got {s['scene']} {s['level']}")
    audio_before = page.evaluate("tiletrio.audioState()")
    lesson = lesson_tiles(s)
    check(len(lesson) == 3, f"the lesson's three tiles are not on the board: {lesson}")
    for i, tile in enumerate(lesson):
        take_by_touch(page, game, tile, "the lesson")
        if i == 1:
            time.sleep(0.3)
            page.screenshot(os.path.join(out, "web_play.png"))
        time.sleep(0.35)
    s = game.wait_state(lambda st: all(gone_from_board(st, t["name"]) for t in lesson)
                        and not any(in_tray(st, t["name"]) for t in lesson), 15, "the lesson's triple to clear")
    audio_after = page.evaluate("tiletrio.audioState()")
    if sound_waits:
        check(audio_before == "suspended", f"the sound is {audio_before} before the first touch")
    check(audio_after == "running", f"the sound is {audio_after} after the first touches")

    # A hidden tab is a lost focus: the saves go to the storage at once and the sound sleeps.
    if visibility:
        copies = page.evaluate("tiletrio.storage().copies")
        page.evaluate(f"{SET_VISIBILITY}(true)")
        check(page.evaluate("tiletrio.storage().copies") > copies, "hiding the tab sent no copy to the storage")
        page.wait_for("tiletrio.audioState() == 'suspended'", 5)
        page.evaluate(f"{SET_VISIBILITY}(false)")
        page.wait_for("tiletrio.audioState() == 'running'", 5)
        # A return to the foreground may bring the app-open card (the ad facade's to test).
        game.run("frames 2")
        if game.state()["ads"]["onScreen"] != "none":
            game.run("tap btnCloseAd")
            game.run("frames 3")
    taps = 3
    while s["gameState"] not in ("WIN", "LOSE"):
        tile = pick(s)
        if tile is None:
            time.sleep(0.1)
        else:
            touch_tile(page, game, tile)  # the pictures were looked at for the lesson's tiles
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


def page_files(site):
    """The page's files (the compressed copies beside them aside): {name: {bytes, brotli, gzip}},
    each copy's size where the build wrote one, else the file's own."""
    sizes = {}
    for name in sorted(os.listdir(site)):
        if name.endswith((".br", ".gz")):
            continue
        path = os.path.join(site, name)
        entry = {"bytes": os.path.getsize(path)}
        for suffix, key in ((".br", "brotli"), (".gz", "gzip")):
            entry[key] = os.path.getsize(path + suffix) if os.path.exists(path + suffix) else entry["bytes"]
        sizes[name] = entry
    return sizes


def check_served_compressed(base, sizes):
    """Each file with a compressed copy comes as that copy to a client that accepts it, and as
    itself to one that does not."""
    for name, entry in sizes.items():
        for accept, coding, size in (("br, gzip", "br", entry["brotli"]), ("gzip", "gzip", entry["gzip"]),
                                     ("identity", None, entry["bytes"])):
            if coding and size == entry["bytes"]:
                coding = None  # no copy of this one
            request = urllib.request.Request(base + name, headers={"Accept-Encoding": accept})
            with urllib.request.urlopen(request, timeout=30) as answer:
                body = answer.read()
                got = answer.headers.get("Content-Encoding")
            check(got == coding, f"{name} with Accept-Encoding {accept!r} came as {got!r}, not {coding!r}")
            check(len(body) == (size if coding else entry["bytes"]), f"{name} ({accept}): {len(body)} bytes")


def game_files(sizes):
    """The game's five files (the module's loader, the module, the first frame's package, the
    late packages of the game's assets and of the music), named by their content's digest:
    {kind: name}."""
    found = {}
    for name in sizes:
        m = re.fullmatch(r"tiletrio-([0-9a-f]{12})\.(js|wasm|data|assets|music)", name)
        if m:
            found.setdefault(m.group(2), []).append(name)
    check(sorted(found) == ["assets", "data", "js", "music", "wasm"] and all(len(v) == 1 for v in found.values()),
          f"the page does not hold one version of the game's files: {sorted(sizes)}")
    digests = {v[0].split(".")[0] for v in found.values()}
    check(len(digests) == 1, f"the game's files are of different versions: {found}")
    return {k: v[0] for k, v in found.items()}


def check_server_answers(base, names):
    """The page's server: one kept-open HTTP/1.1 connection for several requests, an ETag that
    an unchanged file answers 304 to, a range of bytes, and no folder listed."""
    url = urllib.parse.urlsplit(base)
    connection = http.client.HTTPConnection(url.hostname, url.port, timeout=30)

    def ask(path, headers=None):
        connection.request("GET", path, headers=headers or {})
        answer = connection.getresponse()
        return answer, answer.read()

    data = "/" + names["data"]
    first, body = ask(data, {"Accept-Encoding": "identity"})
    check(first.version == 11 and first.status == 200, f"{data}: HTTP/{first.version / 10} {first.status}")
    etag = first.getheader("ETag")
    check(bool(etag), f"{data} has no ETag")
    again, rest = ask(data, {"Accept-Encoding": "identity", "If-None-Match": etag})
    check(again.status == 304 and not rest, f"an unchanged {data} answered {again.status}, not 304")
    part, piece = ask(data, {"Range": "bytes=1000-1999"})
    check(part.status == 206 and piece == body[1000:2000]
          and part.getheader("Content-Range") == f"bytes 1000-1999/{len(body)}",
          f"a range of {data}: {part.status} {part.getheader('Content-Range')}")
    tail, piece = ask(data, {"Range": f"bytes={len(body) - 10}-"})
    check(tail.status == 206 and piece == body[-10:], f"the last bytes of {data}: {tail.status}")
    root, _ = ask("/")
    check(root.status == 302 and root.getheader("Location") == "/tiletrio.html", f"/ answered {root.status}, not the page")
    folder, listing = ask("/./")
    check(folder.status in (302, 404) and b"tiletrio-" not in listing, "a folder of the page was listed")
    escape, _ = ask("/../../etc/passwd")
    check(escape.status == 404, f"a path out of the page answered {escape.status}")
    connection.close()


def median(values):
    return sorted(values)[len(values) // 2]


def measure(browser, base, loads, slow):
    """Loads the default address `loads` times as a first visit (no cache, no offline copy, a
    fresh data folder each); the medians of the first frame and of the first tappable menu."""
    page = cdp.Page(browser)
    page.send("Emulation.setDeviceMetricsOverride", PHONE)
    page.send("Emulation.setTouchEmulationEnabled", {"enabled": True, "maxTouchPoints": 5})
    page.send("Network.enable")
    page.send("Network.setCacheDisabled", {"cacheDisabled": True})
    page.send("Network.setBypassServiceWorker", {"bypass": True})
    if slow:
        page.send("Network.emulateNetworkConditions", SLOW_LINK)
        page.send("Emulation.setCPUThrottlingRate", {"rate": 4})
    encodings = {}

    def seen(message):
        if message.get("sessionId") == page.session and message.get("method") == "Network.responseReceived":
            response = message["params"]["response"]
            name = response["url"].split("?")[0].rsplit("/", 1)[-1]
            headers = {k.lower(): v for k, v in response.get("headers", {}).items()}
            encodings[name] = headers.get("content-encoding", "none")
    browser.on_event(seen)
    times = []
    for i in range(loads):
        _, first, playable = open_menu(page, base, f"data=m{os.getpid()}{'s' if slow else 'f'}{i}", timeout=180)
        times.append((round(first), round(playable)))
    page.close()
    return {"loads": times, "firstFrameMs": median([a for a, _ in times]), "firstPlayableMs": median([b for _, b in times]),
            "encodings": encodings}


class Server:
    """The page's server (web/serve.py) on one port, which it keeps when stopped and started
    again; /v1/ goes on to the cloud service at cloud."""

    def __init__(self, serve, site, cloud=None):
        self.serve, self.site, self.port, self.cloud = serve, site, 0, cloud
        self.start()

    def start(self):
        self.server, self.base = self.serve.serve_in_thread(self.site, self.port, self.cloud)
        self.port = self.server.server_address[1]
        # The connections a browser kept open to the server before it stopped are still answered
        # by that one: the cuts the test asks for are one list for both.
        if hasattr(self, "cuts"):
            self.server.cuts, self.server.cuts_lock = self.cuts
        else:
            self.cuts = (self.server.cuts, self.server.cuts_lock)

    def stop(self):
        self.server.shutdown()
        self.server.server_close()


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--source", required=True)
    ap.add_argument("--out", required=True)
    ap.add_argument("--site", help="a page already built (skips scripts/web.sh)")
    ap.add_argument("--measure", type=int, default=0,
                    help="only load the default address this many times, as a first visit, without and with an "
                         "emulated slow phone (12 Mbit/s, 4x slower CPU), and report the medians")
    ap.add_argument("--parts", help="only these of the later parts, for work on one: " + ",".join(LATER_PARTS))
    ap.add_argument("--cloud-binary", help="the cloud save service (tiletrio-cloud) to serve behind the page")
    args = ap.parse_args()
    chromium = find_chromium()
    if not chromium:
        print("Chromium is missing (scripts/setup.sh installs Debian's chromium); skipped")
        return SKIP
    os.makedirs(args.out, exist_ok=True)

    started = time.monotonic()
    if args.site:
        built = args.site
    else:
        build = subprocess.run([os.path.join(args.source, "scripts", "web.sh"), "--build-only"], cwd=args.source,
                               stdout=subprocess.PIPE, text=True)
        check(build.returncode == 0, "scripts/web.sh --build-only failed")
        built = os.path.join(args.source, build.stdout.strip().splitlines()[-1])
    build_seconds = time.monotonic() - started
    # Served from a copy, which the offline part puts a new version into.
    site = os.path.join(args.out, "site")
    shutil.rmtree(site, ignore_errors=True)
    shutil.copytree(built, site)

    # 1. The page's files and their budgets.
    sizes = page_files(site)
    names = game_files(sizes)
    for name in ("tiletrio.html", "sw.js", "tiletrio.webmanifest",
                 "icon-192.png", "icon-512.png", "icon-maskable-512.png", "icon-180.png", "logo.png"):
        check(name in sizes, f"the page has no {name}: {sorted(sizes)}")
    total = {k: sum(v[k] for v in sizes.values()) for k in ("bytes", "gzip", "brotli")}
    check(total["bytes"] < BUDGET_RAW, f"the page is {total['bytes']} bytes, over its budget of {BUDGET_RAW}")
    check(total["brotli"] < BUDGET_BROTLI, f"the page is {total['brotli']} bytes with brotli, over {BUDGET_BROTLI}")
    # The first frame's package is mostly the splash's PNG background and the music is Ogg: no
    # compression gains much on either.
    for kind in ("js", "wasm", "assets"):
        check(sizes[names[kind]]["brotli"] < sizes[names[kind]]["bytes"] * 0.8, f"{names[kind]} has no brotli copy")
    with open(os.path.join(site, "tiletrio.webmanifest")) as f:
        manifest = json.load(f)
    check(manifest.get("display") == "standalone" and manifest.get("orientation") == "portrait"
          and {"192x192", "512x512"} <= {i["sizes"] for i in manifest.get("icons", [])},
          f"the manifest does not make an installable portrait app: {manifest}")

    sys.path.insert(0, os.path.join(args.source, "web"))
    import serve  # noqa: E402
    cloud = None
    if args.cloud_binary and not args.measure:
        cloud = serve.CloudService(args.cloud_binary, os.path.join(args.out, f"cloud-{os.getpid()}.db"))
    server = Server(serve, site, cloud.address if cloud else None)
    check_served_compressed(server.base, sizes)
    check_server_answers(server.base, names)
    report = {"buildSeconds": round(build_seconds, 1), "sizes": sizes, "total": total}
    browser = cdp.Browser(chromium)
    browser.binary = chromium
    browser.game_dir = os.path.join(os.path.dirname(built.rstrip("/")), "out")
    browser.source = args.source
    browser.cloud = cloud
    page = None
    try:
        if args.measure:
            report["fast"] = measure(browser, server.base, args.measure, slow=False)
            report["slow"] = measure(browser, server.base, args.measure, slow=True)
            print(json.dumps(report, indent=1))
            return 0
        run_all(browser, server, site, args.out, report, [p for p in args.parts.split(",") if p] if args.parts else None)
    except Exception:
        for p in getattr(browser, "pages", []):
            print(f"page console ({p.target[:8]}, last lines):", *[f"  {lv}: {t}" for lv, t in p.console[-30:]], sep="\n")
        raise
    finally:
        for other in getattr(browser, "others", []):
            other.close()
        browser.close()
        server.stop()
        if cloud:
            cloud.stop()
    with open(os.path.join(args.out, "web_report.json"), "w") as f:
        json.dump(report, f, indent=1)
    print(json.dumps(report, indent=1))
    print("web test passed")
    return 0


def new_page(browser, metrics=PHONE):
    page = cdp.Page(browser)
    browser.pages = getattr(browser, "pages", []) + [page]
    page.send("Emulation.setDeviceMetricsOverride", metrics)
    page.send("Emulation.setTouchEmulationEnabled", {"enabled": True, "maxTouchPoints": 5})
    return page


def run_all(browser, server, site, out, report, parts=None):
    page = new_page(browser)
    base = server.base
    run = f"t{os.getpid()}"
    if parts:
        later_parts(browser, server, page, base, site, out, report, parts)
        return

    # 2. The default start, as a player comes: the loading screen, the loading scene, the menu.
    page.navigate(f"{base}tiletrio.html?data={run}")
    page.wait_for("!!document.getElementById('loading')", 30)
    first_frame = page.wait_for("window.tiletrio && tiletrio.times().firstFrame", 90)
    check(page.evaluate("document.getElementById('bar').firstChild.style.width") == "100%",
          "the loading screen's bar did not reach its end by the first frame")
    page.wait_for("getComputedStyle(document.getElementById('loading')).opacity == 0", 5)
    game = Game(page)
    game.run("ads none")
    scenes = set()
    s = game.wait_state(lambda st: scenes.add(st.get("scene")) or (st.get("scene") == "Menu" and tree_node(game, "btnPlay")),
                        60, "the menu")
    report["defaultStart"] = {"firstFrameMs": round(first_frame), "menuMs": round(page.evaluate("performance.now()")),
                              "scenes": sorted(x for x in scenes if x)}
    check("LoadScene" in scenes or "PreLoadScene" in scenes, f"the loading scene was never seen: {scenes}")
    drawn, seen = not_blank(screen(page))
    check(drawn, f"the menu is not on the canvas: {seen}")
    check(page.evaluate("tiletrio.audioState()") == "suspended", "the sound runs before the first touch")
    touch_node(page, game, "btnPlay")
    game.wait_state(lambda st: st.get("scene") == "Play" and st.get("gameState") == "PLAYING", 30, "level 1 from the play button")
    check(page.evaluate("tiletrio.audioState()") == "running", "the sound does not run after the first touch")
    report["play"] = play_by_touch(page, game, out, sound_waits=False)
    # How long the win's copy took from the save to IndexedDB's commit.
    report["play"]["storageCopyMs"] = page.evaluate("tiletrio.storage().lastCopyMs")
    check(not store_problems(page), f"the store complained: {store_problems(page)}")
    check(saved_level(game, run) == 2, "the win was not saved")
    backup = game.read_file(f"/data/{run}/prefs.json.bak")
    check(backup is not None and "values" in json.loads(backup), "no backup of the previous save was kept")
    # The win popup: the plain claim, then the next level.
    game.wait_state(lambda st: "WinPopup2" in st.get("popups", []), 10, "the win popup")
    coins = game.state()["coins"]
    touch_until(page, game, "btnClaim", lambda st: st["coins"] > coins, "the claim to pay")
    touch_until(page, game, "btnNextLevel", lambda st: st.get("level") == 2 and st.get("gameState") == "PLAYING"
                and not st.get("popups"), "level 2 from the win popup", timeout=40)
    # Home, and the level map dragged by a finger.
    touch_until(page, game, "btnPause", lambda st: "PausePopup2" in st.get("popups", []), "the pause popup")
    touch_until(page, game, "PausePopup2/btnHome", lambda st: st.get("scene") == "Menu", "the menu from the pause popup")
    touch_until(page, game, "btnLevel", lambda st: (st.get("levelSelect") or {}).get("built"), "the level map")
    ls = game.state()["levelSelect"]
    cells = {c["level"]: c for c in ls["cells"]}
    check(cells.get(1, {}).get("look") == "won" and cells.get(2, {}).get("look") == "current",
          f"the level map does not show level 1 won and level 2 next: {ls['cells'][:3]}")
    grid = tree_node(game, "scrollLevels")
    check(grid is not None, "the level map's list is not on screen")
    # From the list's middle (where the game reports it) up by a third of the screen.
    start = game.to_page(grid["x"], grid["y"])
    h = page.evaluate("innerHeight")
    page.drag([(start["x"], start["y"] + h * 0.15 - i * h * 0.03) for i in range(11)], step=0.03)
    moved = game.wait_state(lambda st: (st.get("levelSelect") or {}).get("position", 0) > ls["position"] + 50, 5,
                            f"the level map to follow the finger (from {start}, the list at {grid})")["levelSelect"]
    moved = game.wait_state(lambda st: (st.get("levelSelect") or {}).get("first", 0) > ls["first"], 5,
                            "later levels to come on screen after the drag")["levelSelect"]
    check(not_blank(screen(page))[0], "the level map is not drawn after the drag")
    report["levelMapDrag"] = {"from": ls["position"], "to": moved["position"]}
    page.screenshot(os.path.join(out, "web_level_map.png"))

    # 3. Touch on landscape and desktop screens: every touch at a free tile takes it.
    landing = {}
    for label, metrics in (("landscape", LANDSCAPE), ("desktop", WIDE)):
        page.send("Emulation.setDeviceMetricsOverride", metrics)
        game, _, _ = open_game(page, base, f"scene=Play&level=1&data={run}{label}&seed=7")
        s = game.wait_state(lambda st: abs(game.to_page(0, 0)["x"] - (metrics["width"] - metrics["height"] * 0.75) / 2) < 2,
                            10, f"the game in the middle of the {label} screen")
        taken = [take_by_touch(page, game, tile, label) for tile in lesson_tiles(game.state())]
        landing[label] = {"taken": len(taken), "of": 3}
        if label == "landscape":
            page.screenshot(os.path.join(out, "web_landscape.png"))
    report["touch"] = landing
    # ... and the mouse is a finger there.
    page.send("Emulation.setDeviceMetricsOverride", DESKTOP)
    game, _, _ = open_game(page, base, f"scene=Play&data={run}")
    check(game.state()["level"] == 2, f"after the reload level {game.state()['level']} is next, not 2")
    deadline = time.monotonic() + 10
    while abs(game.to_page(0, 1920)["y"] - DESKTOP["height"]) > 2 and time.monotonic() < deadline:
        time.sleep(0.05)
    page.screenshot(os.path.join(out, "web_desktop.png"))
    tile = pick(game.state())
    p = game.to_page(tile["x"], tile["y"])
    page.click(p["x"], p["y"])
    game.wait_state(lambda st: gone_from_board(st, tile["name"]), 15, f"a click to take tile {tile['name']}")
    page.send("Emulation.setDeviceMetricsOverride", PHONE)

    # 4. A second tab of the same player.
    game, _, _ = open_menu(page, base, f"data={run}")
    second = new_page(browser)
    second.navigate(f"{base}tiletrio.html?data={run}")
    second.wait_for(f"document.getElementById('tab').innerText.includes({json.dumps(TAB_TEXT)})"
                    " && getComputedStyle(document.getElementById('tab')).display != 'none'", 30)
    check(not second.evaluate("!!(window.tiletrio && tiletrio.times().firstFrame)"), "the second tab started the game")
    check(page.evaluate("tiletrio.tab()") == "owner", "the first tab lost the game on its own")
    second.screenshot(os.path.join(out, "web_tab.png"))
    click_element(second, "#tab button")
    page.wait_for("tiletrio.tab() == 'gone' && getComputedStyle(document.getElementById('tab')).display != 'none'", 15)
    second.wait_for("window.tiletrio && tiletrio.times().firstFrame", 60)
    other = Game(second)
    other.run("ads none")
    other.wait_state(lambda st: st.get("scene") == "Menu" and st.get("menu", {}).get("levelText") == "Level: 2", 30,
                     "the second tab's menu with the first tab's progress (level 2 next)")
    check(second.evaluate("tiletrio.tab()") == "owner", "the second tab does not own the game")
    report["tabs"] = {"handedOver": True}
    second.close()
    browser.pages.remove(second)
    # A closed tab's lock goes with it, a moment later.
    page.wait_for(f"navigator.locks.query().then(q => !q.held.some(l => l.name == 'tiletrio-{run}'))", 10)

    # 5. Offline: the worker holds the page's files; with the server gone the page starts.
    game, _, _ = open_menu(page, base, f"data={run}")
    page.wait_for("navigator.serviceWorker.controller != null", 30)
    version = page.evaluate("caches.keys().then(k => k.filter(n => n.startsWith('tiletrio-')))")
    check(len(version) == 1, f"the offline copy is not one version: {version}")
    server.stop()
    _, offline_first, offline_menu = open_menu(page, base, f"data={run}")
    check(not_blank(screen(page))[0], "the offline start drew nothing")
    report["offline"] = {"firstFrameMs": round(offline_first), "menuMs": round(offline_menu)}
    with open(os.path.join(site, "sw.js")) as f:
        check(f"const VERSION = '{version[0][len('tiletrio-'):]}';" in f.read(), f"the offline copy {version} is not this build's")
    server.start()

    # 6. Saves that cannot reach the storage. A quota filled by something else:
    quota = f"q{os.getpid()}"
    game, _, _ = open_game(page, base, f"scene=Play&level=1&data={quota}&seed=7")
    check(not element_shown(page, "notice"), "the storage notice shows without a cause")
    usage = page.evaluate("navigator.storage.estimate().then(e => e.usage)")
    origin = base.rstrip("/")
    page.send("Storage.overrideQuotaForOrigin", {"origin": origin, "quotaSize": usage + 300_000})
    # The browser takes the new quota in its own time, and some builds of Chromium never apply
    # the override (the origin's quota then stays the disk's share). Then the storage says it is
    # full the way a full quota does: every put throws QuotaExceededError.
    try:
        page.wait_for(f"navigator.storage.estimate().then(e => e.quota <= {usage + 300_000})", 5)
        quota_kind = "filled"
    except Exception:
        quota_kind = "refused"
    if quota_kind == "filled":
        # Filled to the brim: pieces of 60 kB until one does not fit, then of 6 kB, 600 B, 60 B.
        filled = page.evaluate("""new Promise(done => {
            const open = indexedDB.open('filler', 1);
            open.onupgradeneeded = () => open.result.createObjectStore('junk');
            open.onsuccess = () => {
                const db = open.result, sizes = [60000, 6000, 600, 60];
                let n = 0, error = 'never full';
                const more = () => {
                    if (!sizes.length || n > 400) { db.close(); done(error); return; }
                    const t = db.transaction('junk', 'readwrite');
                    t.objectStore('junk').put(new Blob([crypto.getRandomValues(new Uint8Array(sizes[0]))]), n++);
                    t.oncomplete = more;
                    t.onabort = () => { error = t.error ? t.error.name : 'aborted'; sizes.shift(); more(); };
                };
                more();
            };
        })""", timeout=60)
        check(filled == "QuotaExceededError", f"the quota did not fill: {filled}")
    else:
        page.evaluate("""(() => {
            const put = IDBObjectStore.prototype.put;
            window.__quotaFull = true;
            IDBObjectStore.prototype.put = function () {
                if (window.__quotaFull) throw new DOMException('The quota has been exceeded.', 'QuotaExceededError');
                return put.apply(this, arguments);
            };
            return true;
        })()""")
    report["quotaKind"] = quota_kind
    game.run("focus lost")
    game.run("focus gained")
    page.wait_for(f"document.getElementById('notice').innerText.includes({json.dumps(NOTICE)})"
                  " && getComputedStyle(document.getElementById('notice')).display != 'none'", 20)
    st = page.evaluate("tiletrio.storage()")
    check(st["failures"] >= 2 and st["retrying"], f"the failed save is not being retried: {st}")
    notice = page.evaluate("(() => { const r = document.getElementById('notice').getBoundingClientRect();"
                           " return {x: r.left, y: r.top, w: r.width, h: r.height}; })()")
    banner = screen(page, notice["x"], notice["y"], notice["w"], notice["h"])
    purple = sum(1 for p in banner.region(0, 0, banner.width, banner.height, 2) if abs(p[0] - 0x2b) + abs(p[1] - 0x1d) + abs(p[2] - 0x5c) < 30)
    check(purple > 0.3 * len(banner.region(0, 0, banner.width, banner.height, 2)), "the storage notice is not drawn on the page")
    page.screenshot(os.path.join(out, "web_quota.png"))
    check(game.state()["gameState"] == "PLAYING", "the game stopped when the storage did")
    # ... freed again: the retries get through, and the notice is not shown a second time.
    page.evaluate("window.__quotaFull = false")
    page.evaluate("new Promise(done => { const r = indexedDB.deleteDatabase('filler'); r.onsuccess = r.onerror = () => done(true); })")
    page.send("Storage.overrideQuotaForOrigin", {"origin": origin})
    page.wait_for("tiletrio.storage().lastError == '' && !tiletrio.storage().retrying", 40)
    report["quota"] = {"failuresBeforeFreed": st["failures"], "error": st["lastError"]}
    # A browser without IndexedDB: the game starts and plays, and says so once.
    script = page.send("Page.addScriptToEvaluateOnNewDocument",
                       {"source": "Object.defineProperty(window, 'indexedDB', {value: undefined, configurable: true});"})["identifier"]
    game, _, _ = open_game(page, base, f"scene=Play&level=1&data={quota}&seed=7")
    check(NOTICE in element_shown(page, "notice"), "no word to the player about a browser without IndexedDB")
    check(not_blank(screen(page))[0], "nothing drawn without IndexedDB")
    take_by_touch(page, game, lesson_tiles(game.state())[0], "without IndexedDB")
    page.send("Page.removeScriptToEvaluateOnNewDocument", {"identifier": script})

    # 7a. The copy into the browser's storage is cut off before it commits: IndexedDB drops the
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

    # 7b. The renderer crashes right after a save: the reload finds one whole save.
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
    later_parts(browser, server, page, base, site, out, report, LATER_PARTS)


LATER_PARTS = ("handover", "cloud", "faults", "updates", "kills")


def later_parts(browser, server, page, base, site, out, report, parts):
    # 8. A hand-over at the moment of a win.
    if "handover" in parts:
        hand_over_after_a_win(browser, base, report)
    # 9. The cloud save where the page is, a code typed through the on-screen keyboard's path.
    if "cloud" in parts:
        cloud_transfer(browser, base, site, out, report)
    # 10. A first visit over a bad network, and a deploy in the middle of one.
    if "faults" in parts:
        first_visit_faults(browser, server, base, site, out, report)
    # 11. A deploy while a tab is open, and reloads after deploys.
    if "updates" in parts:
        updates(browser, page, base, site, out, report)
    # 12. The browser killed right after a win.
    if "kills" in parts:
        kills(browser, base, report)


def open_cloud_popup(game):
    game.run("wait 1.2")
    game.run("tap btnSetting")
    game.run("wait 1")
    game.run("tap btnCloud")
    game.run('until popups contains "CloudPopup" 2')
    game.run("wait 0.8")


def cloud_transfer(browser, base, site, out, report):
    if not browser.cloud:
        report["cloud"] = "not run: no cloud service (--cloud-binary)"
        return
    origin = base.rstrip("/")
    # The first profile: level 1 won, the cloud save switched on, a transfer code made.
    first = new_page(browser)
    game, _, _ = open_game(first, base, "scene=Play&level=1&data=cloudfirst&seed=7")
    check(first.evaluate("tiletrio.cloudAddress()") == origin,
          f"the page's cloud address is {first.evaluate('tiletrio.cloudAddress()')!r}, not its own origin {origin}")
    win_by_commands(game)
    check(game.stored() is True, "the win did not reach the storage")
    game, _, _ = open_menu(first, base, "data=cloudfirst")
    open_cloud_popup(game)
    game.run("tap btnSwitch")
    game.wait_state(lambda s: s["cloud"]["status"] == "SYNCED", 30, "the first profile's cloud save, through the page's server")
    game.run("tap btnGetCode")
    code = game.wait_state(lambda s: s["cloud"]["code"], 30, "a transfer code")["cloud"]["code"]
    first.close()
    browser.pages.remove(first)

    # The second profile types it as a phone's keyboard sends it: text into the focused element.
    other = cdp.Browser(browser.binary)
    browser.others = getattr(browser, "others", []) + [other]
    second = new_page(other)
    game, _, _ = open_menu(second, base, "data=cloudsecond")
    open_cloud_popup(game)
    check(not second.evaluate("tiletrio.textFieldFocused()"), "the text box holds the focus before the field takes text")
    game.run("tap btnEnterCode")
    second.wait_for("tiletrio.textFieldFocused()", 5)
    # A piece typed, the rest pasted or suggested by the keyboard: no key events at all.
    second.send("Input.insertText", {"text": code[:3]})
    game.wait_state(lambda s: s["cloud"]["entry"] == code[:3], 5, "the first typed characters in the code field")
    # A desktop's keys reach the field once each (the box's own edit, not the game's key events too).
    press_key(second, "Q", "KeyQ", 81, "Q")
    game.wait_state(lambda s: s["cloud"]["entry"] == code[:3] + "Q", 5, "a key typed on a desktop keyboard, once")
    press_key(second, "Backspace", "Backspace", 8)
    game.wait_state(lambda s: s["cloud"]["entry"] == code[:3], 5, "a desktop's backspace, once")
    second.send("Input.insertText", {"text": code[3:]})
    game.wait_state(lambda s: s["cloud"]["entry"] == code, 5, f"the code {code} in the code field")
    game.run("wait 0.2")
    second.screenshot(os.path.join(out, "web_cloud_code.png"))
    game.run("tap btnLink")
    game.run("wait 0.3")
    second.wait_for("!tiletrio.textFieldFocused()", 5)  # the keyboard closes
    game.wait_state(lambda s: s["cloud"]["choice"] == "LINK" and "CloudChoicePopup" in s.get("popups", []), 30,
                    "the question whether to take the cloud's progress")
    game.run("wait 0.6")
    game.run("tap btnUseCloud")
    s = game.wait_state(lambda s: s["cloud"]["status"] == "SYNCED" and s["prefs"]["values"].get("CURR_LEVEL") == 2, 30,
                        "the second profile with the first one's progress")
    report["cloud"] = {"address": origin, "code": len(code), "level": s["prefs"]["values"].get("CURR_LEVEL")}
    second.close()

    # cloud.json beside the page points the game at another address: the service itself (CORS).
    setting = os.path.join(site, "cloud.json")
    with open(setting) as f:
        built = f.read()
    check(json.loads(built) == {"address": ""}, f"the build's cloud.json is {built!r}")
    with open(setting, "w") as f:
        json.dump({"address": browser.cloud.address}, f)
    try:
        third = new_page(other)
        game, _, _ = open_menu(third, base, "data=cloudjson")
        check(third.evaluate("tiletrio.cloudAddress()") == browser.cloud.address,
              f"cloud.json's address was not taken: {third.evaluate('tiletrio.cloudAddress()')!r}")
        open_cloud_popup(game)
        game.run("tap btnSwitch")
        game.wait_state(lambda s: s["cloud"]["status"] == "SYNCED", 30, "the cloud save at cloud.json's address")
        report["cloud"]["cloudJson"] = browser.cloud.address
        third.close()
    finally:
        with open(setting, "w") as f:
            f.write(built)
    other.close()
    browser.others.remove(other)


def press_key(page, key, code, key_code, text=None):
    down = {"type": "keyDown" if text else "rawKeyDown", "key": key, "code": code, "windowsVirtualKeyCode": key_code}
    if text:
        down["text"] = text
    page.send("Input.dispatchKeyEvent", down)
    page.send("Input.dispatchKeyEvent", {"type": "keyUp", "key": key, "code": code, "windowsVirtualKeyCode": key_code})


def hand_over_after_a_win(browser, base, report):
    """The winning tap in one tab and "Play here" in another at once: the leaving tab lets its
    move land and saves it before it lets go, so the new tab starts with the win."""
    first = new_page(browser)
    game, _, _ = open_game(first, base, "scene=Play&level=1&data=race&seed=7")
    last = win_by_commands(game, stop_before_last=True)
    check(game.stored() is True, "the saves before the last tile did not reach the storage")
    second = new_page(browser)
    second.navigate(f"{base}tiletrio.html?data=race")
    second.wait_for("getComputedStyle(document.getElementById('tab')).display != 'none'", 30)
    # The tab behind gets no frames: its tile is left in flight, the level not yet won.
    game.run(f"tap {last['name']}")
    check(game.state()["gameState"] == "PLAYING", "the level was decided before the hand-over")
    click_element(second, "#tab button")
    second.wait_for("window.tiletrio && tiletrio.times().firstFrame && tiletrio.tab() == 'owner'", 60)
    other = Game(second)
    level = saved_level(other, "race")
    report["handOverAfterWin"] = {"levelFound": level}
    check(level == 2, f"the tab that took the game over found level {level}: the winning touch of the other was lost")
    for page in (first, second):
        page.close()
        browser.pages.remove(page)


def deploy(browser, site, salt):
    """A new version of the page put beside the served one, as a host copies a build in (old
    files stay); returns its version."""
    staged = site + ".next"
    shutil.rmtree(staged, ignore_errors=True)
    shutil.copytree(site, staged)
    subprocess.run([sys.executable, os.path.join(browser.source, "web", "finish_site.py"), browser.source, staged,
                    "--game", browser.game_dir, "--salt", salt], check=True)
    for name in sorted(os.listdir(staged)):
        if name.startswith("tiletrio-"):
            shutil.copy2(os.path.join(staged, name), os.path.join(site, name))
    # The names last, as a careful host does: the page and the version only once their files are there.
    for name in sorted(os.listdir(staged)):
        if not name.startswith("tiletrio-"):
            shutil.copy2(os.path.join(staged, name), os.path.join(site, name + ".tmp"))
            os.replace(os.path.join(site, name + ".tmp"), os.path.join(site, name))
    shutil.rmtree(staged)
    with open(os.path.join(site, "version.txt")) as f:
        return f.read().strip()


def first_visit_page(browser):
    page = new_page(browser)
    page.send("Network.enable")
    page.send("Network.setCacheDisabled", {"cacheDisabled": True})
    page.send("Network.setBypassServiceWorker", {"bypass": True})
    return page


def loaded_game_files(page):
    return page.evaluate("performance.getEntriesByType('resource').map(e => e.name.split('/').pop())"
                         ".filter(n => /^tiletrio-[0-9a-f]{12}[.](js|wasm|data|assets|music)$/.test(n))")


def first_visit_faults(browser, server, base, site, out, report):
    page = first_visit_page(browser)
    # The largest package's connection (the game's late assets) cut at 30 % of its bytes:
    # resumed, and the game reaches its menu in this load.
    server.server.cut_once(r"\.assets$", 0.3, r"data=cut\b")
    game, first_frame = open_page(page, base, "data=cut", timeout=90)
    game.wait_state(lambda s: s.get("scene") == "Menu", 60, "the menu after a cut download")
    downloads = page.evaluate("tiletrioLoader.report()")
    check(downloads["assets"]["retries"] >= 1, f"the cut download was not tried again: {downloads['assets']}")
    check(downloads["assets"]["resumedFrom"] > 0, f"the cut download started over instead of resuming: {downloads['assets']}")
    check(page.evaluate("performance.getEntriesByType('navigation')[0].type") == "navigate", "the page was reloaded")
    report["cutDownload"] = {"firstFrameMs": round(first_frame), "assets": downloads["assets"]}

    # A network that stays down: once the tries are spent (their waits shortened by the address's
    # retryScale, the players' are 1 to 15 s) the loading screen says so with "Try again", which
    # starts the game in the same load once the network is back. First every game file refused
    # (before the first frame), then only the late package (the screen comes back over the splash).
    report["tryAgain"] = {}
    for i, (what, blocked) in enumerate((("first files", "*/tiletrio-*"), ("late package", "*/tiletrio-*.assets"))):
        page.send("Network.setBlockedURLs", {"urls": [blocked]})
        page.navigate(f"{base}tiletrio.html?data=down{i}&retryScale=0.01")
        page.wait_for("getComputedStyle(document.getElementById('retry')).display != 'none'"
                      " && getComputedStyle(document.getElementById('loading')).opacity == 1", 60)
        text = element_shown(page, "loading")
        check("could not be downloaded" in text and "Try again" in text and "reload" not in text.lower(),
              f"{what} refused: the loading screen says {text!r}")
        drawn = page.evaluate("!!(window.tiletrio && tiletrio.times().firstFrame)")
        check(drawn == (what == "late package"), f"{what} refused: the first frame {'was' if drawn else 'was not'} drawn")
        page.screenshot(os.path.join(out, f"web_try_again_{i}.png"))
        page.evaluate("window.samePage = true")
        page.send("Network.setBlockedURLs", {"urls": []})
        pressed = time.monotonic()
        click_element(page, "#retry")
        page.wait_for("window.tiletrio && tiletrio.times().firstFrame", 60)
        game = Game(page)
        game.wait_state(lambda s: s.get("scene") == "Menu" and tree_node(game, "btnPlay"), 60, f"the menu after {what} came back")
        check(page.evaluate("window.samePage === true"), f"{what}: Try again reloaded the page")
        check(not element_shown(page, "loading"), f"{what}: the loading screen stayed over the menu")
        report["tryAgain"][what] = {"offered": text, "menuAfterPressS": round(time.monotonic() - pressed, 2)}

    # A deploy while a first visit downloads: the visit runs its own version's files only.
    page.send("Network.emulateNetworkConditions", SLOW_LINK)
    page.navigate(f"{base}tiletrio.html?data=mixed")
    page.wait_for("window.tiletrioLoader && tiletrioLoader.fraction() > 0.15", 60)
    before = page.evaluate("tiletrioVersion()")
    after = deploy(browser, site, f"during-{os.getpid()}")
    check(after != before, "the deploy made no new version")
    page.wait_for("window.tiletrio && tiletrio.times().firstFrame", 120)
    page.send("Network.emulateNetworkConditions", {"offline": False, "latency": 0, "downloadThroughput": -1, "uploadThroughput": -1})
    game = Game(page)
    game.wait_state(lambda s: s.get("scene") == "Menu", 60, "the menu of a first visit during a deploy")
    page.wait_for("!Module.tiletrioLate.music", 60)
    files = loaded_game_files(page)
    digests = {n.split(".")[0] for n in files}
    check(len(files) == 5 and len(digests) == 1 and page.evaluate("tiletrioVersion()") == before,
          f"a first visit during a deploy mixed versions: {files}, page {page.evaluate('tiletrioVersion()')}, before {before}")
    check(not any("damaged" in text for _, text in page.console), "the game found its files damaged")
    report["deployDuringFirstVisit"] = {"pageVersion": before, "files": files, "deployed": after}

    # ... and one whose host removes the old version's files before the visit asked for them
    # (its requests held back until then): the visit offers a reload, which brings the new version.
    page.send("Network.setBlockedURLs", {"urls": ["*/tiletrio-*"]})
    page.navigate(f"{base}tiletrio.html?data=removed")
    page.wait_for("window.tiletrioLoader && tiletrioLoader.report().data && tiletrioLoader.report().data.retries > 0", 60)
    before = page.evaluate("tiletrioVersion()")
    digest = page.evaluate("GAME.files.data.name").split(".")[0]
    after = deploy(browser, site, f"removing-{os.getpid()}")
    for name in os.listdir(site):
        if name.startswith(digest + "."):
            os.remove(os.path.join(site, name))
    page.send("Network.setBlockedURLs", {"urls": []})
    page.wait_for("getComputedStyle(document.getElementById('retry')).display != 'none'", 60)
    text = element_shown(page, "loading")
    check("Reload the page" in text and "reinstall" not in text.lower(), f"the loading screen says {text!r}")
    page.screenshot(os.path.join(out, "web_reload_offer.png"))
    page.evaluate("window.oldPage = true")
    click_element(page, "#retry")
    page.wait_for("!window.oldPage && window.tiletrio && tiletrio.times().firstFrame", 90)
    check(page.evaluate("tiletrioVersion()") == after, "the reload did not bring the new version")
    report["deployRemovingOldFiles"] = {"pageVersion": before, "deployed": after, "offered": text}
    page.close()
    browser.pages.remove(page)


def updates(browser, page, base, site, out, report):
    # The tab plays a level, controlled by the current version's worker.
    game, _, _ = open_game(page, base, "scene=Play&level=1&data=update&seed=7")
    current = page.evaluate("tiletrioVersion()")
    page.wait_for(f"navigator.serviceWorker.controller && navigator.serviceWorker.controller.scriptURL.includes('{current}')", 30)
    new = deploy(browser, site, f"open-{os.getpid()}")
    page.evaluate("tiletrioCheckForUpdate()")
    time.sleep(2.5)
    check(not element_shown(page, "update"), "a new version was offered in the middle of a level")
    win_by_commands(game)
    page.wait_for("getComputedStyle(document.getElementById('update')).display != 'none'", 10)
    check(UPDATE_TEXT in element_shown(page, "update").replace("\n", " "),
          f"the offer reads {element_shown(page, 'update')!r}")
    page.screenshot(os.path.join(out, "web_update.png"))
    page.evaluate("window.oldPage = true")
    click_element(page, "#update button")
    page.wait_for("!window.oldPage && window.tiletrio && tiletrio.times().firstFrame", 30)
    check(page.evaluate("tiletrioVersion()") == new, "the update button did not switch to the new version")
    game = Game(page)
    check(saved_level(game, "update") == 2, "the win before the update was lost")

    # Reloads after deploys: each runs the new version on its first load.
    reloads = []
    for i in range(RELOADS_AFTER_DEPLOY):
        new = deploy(browser, site, f"reload-{os.getpid()}-{i}")
        page.evaluate("window.oldPage = true")
        page.send("Page.reload")
        page.wait_for("!window.oldPage && window.tiletrioVersion && document.readyState != 'loading'", 30)
        version = page.evaluate("tiletrioVersion()")
        ready = page.evaluate("performance.getEntriesByType('navigation')[0].domContentLoadedEventEnd")
        first_frame = page.wait_for("window.tiletrio && tiletrio.times().firstFrame", 60)
        reloads.append({"switched": version == new, "pageMs": round(ready), "firstFrameMs": round(first_frame)})
    report["reloadsAfterDeploy"] = reloads
    check(all(r["switched"] for r in reloads), f"a reload after a deploy ran the old version: {reloads}")
    check(all(r["pageMs"] < RELOAD_SWITCH_S * 1000 for r in reloads), f"a reload after a deploy took too long: {reloads}")


def kills(browser, base, report):
    """The browser SIGKILLed 60 ms after a win, KILLS times, on one profile; each start after a
    kill finds the win."""
    profile = tempfile.mkdtemp(prefix="tiletrio-kill-")
    kept = []
    try:
        for i in range(KILLS + 1):
            run = cdp.Browser(browser.binary, profile=profile)
            try:
                page = new_page(run)
                if i > 0:
                    game, _, _ = open_game(page, base, f"scene=Play&data=kill{i - 1}")
                    kept.append(game.state()["level"])
                if i == KILLS:
                    break
                game, _, _ = open_game(page, base, f"scene=Play&level=1&data=kill{i}&seed=7")
                last = win_by_commands(game, stop_before_last=True)
                check(game.stored() is True, "the saves before the last tile did not reach the storage")
                game.run(f"tap {last['name']}")
                game.run('until gameState == "WIN" 5')
                time.sleep(KILL_AFTER_WIN_S)
                run.kill()
            finally:
                run.close() if run.process.poll() is None else None
    finally:
        shutil.rmtree(profile, ignore_errors=True)
    report["killAfterWin"] = {"afterMs": KILL_AFTER_WIN_S * 1000, "levelsFound": kept}
    check(kept == [2] * KILLS, f"wins lost to a kill {KILL_AFTER_WIN_S * 1000:.0f} ms after them: levels found {kept}")


if __name__ == "__main__":
    sys.exit(main())
