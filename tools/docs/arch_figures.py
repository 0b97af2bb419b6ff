#!/usr/bin/env python3
"""Architecture figures for docs/architecture.md.

1. The mutable statics of the game's layer libraries, by kind: every data symbol in a writable
   section (.bss, .data, thread-local) that is not read-only after start (.data.rel.ro), read by
   `nm` from the built archives, each counted once however many objects hold a copy of it.
2. The circles of files inside src/board/ and src/screen/: a file is a header with its source
   (item_tile.h and item_tile.cpp are one), an arrow runs from a file to each file of the same
   folder whose header it includes, and a circle is a set of two or more files that reach one
   another along the arrows.

Usage: tools/docs/arch_figures.py [build dir]   (default build/default, built beforehand)
"""
import collections
import pathlib
import re
import subprocess
import sys

ROOT = pathlib.Path(__file__).resolve().parents[2]
LAYERS = ["engine", "util", "rules", "data", "board", "ui", "audio", "ads", "popups", "shop", "screens", "menu", "app"]
CIRCLE_FOLDERS = ["src/board", "src/screen"]

# Machinery of the compiler and the runtime, not state of the game.
NOT_STATE = re.compile(r"^(guard variable for |DW\.ref\.|vtable for |VTT for |typeinfo |__odr_asan|__asan|__ubsan|"
                       r"construction vtable|std::__ioinit)")


# The kinds, first match wins: (kind, pattern over the demangled name).
KINDS = [
    ("the level's play state", r"^Config::(gameState|isShowTut[234]|listStartMoveType)$"),
    ("instance pointer", r"::_?instance_?$"),
    ("the player's data (Config)", r"^Config::"),
    ("test hook or probe", r"(?i)(ForTests|testMode|loggedEvents|Hook\(\)|overrides|Probe|probe|lastRequest|eventsOnOtherThread)"),
    ("constant built at first use", r"(kEmpty|nullValue|::none$|kLook|::len$|DefaultFontPath|L\(\)::layers|Between\(.*::gen$)"),
    ("cache", r"(?i)(cache|memo|::sets$|gScaled|BaseAlphas|gTextures)"),
    ("counter", r"(?i)(count|counter|serial|generation|gVersion|::gFrame$)"),
]


def kind(name: str) -> str:
    """The kind of one mutable static, from its name."""
    for k, pattern in KINDS:
        if re.search(pattern, name):
            return k
    return "one per process (a service, a registry, a setting)"


def statics(build: pathlib.Path):
    """{(library, symbol): size} for every mutable static of the layer libraries."""
    found = {}
    for layer in LAYERS:
        lib = build / f"libtiletrio_{layer}.a"
        if not lib.exists():
            sys.exit(f"{lib} is missing: build the default preset first")
        out = subprocess.run(["nm", "-C", "--defined-only", "-f", "sysv", str(lib)], check=True,
                             capture_output=True, text=True).stdout
        member = ""
        for line in out.splitlines():
            m = re.match(r"Symbols from .*\[(.*)\]:", line)
            if m:
                member = m.group(1)
                continue
            cols = [c.strip() for c in line.split("|")]
            if len(cols) < 7 or cols[3] not in ("OBJECT", "TLS"):
                continue
            name, section = cols[0], cols[6]
            if not re.match(r"\.(bss|data|tbss|tdata)", section) or "rel.ro" in section:
                continue
            if NOT_STATE.match(name):
                continue
            # Symbols of an object's own (anonymous namespace or file static) are that file's.
            local = cols[2].islower() and cols[2] not in ("u", "v", "w")
            key = f"{member}: {name}" if local else name
            found.setdefault(key, layer)
    return found


def circles():
    """[(folder, [files])] for every circle of two or more files."""
    result = []
    for folder in CIRCLE_FOLDERS:
        base = ROOT / folder
        prefix = folder[len("src/"):] + "/"
        files = sorted({p.stem for p in base.iterdir() if p.suffix in (".h", ".cpp")})
        edges = collections.defaultdict(set)
        for p in base.iterdir():
            if p.suffix not in (".h", ".cpp"):
                continue
            for inc in re.findall(r'#include\s+"([^"]+)"', p.read_text()):
                if inc.startswith(prefix):
                    other = pathlib.Path(inc).stem
                    if other != p.stem and other in files:
                        edges[p.stem].add(other)
        # Tarjan's strongly connected components.
        index, low, stack, on, comps, counter = {}, {}, [], set(), [], [0]

        def visit(v):
            index[v] = low[v] = counter[0]
            counter[0] += 1
            stack.append(v)
            on.add(v)
            for w in edges[v]:
                if w not in index:
                    visit(w)
                    low[v] = min(low[v], low[w])
                elif w in on:
                    low[v] = min(low[v], index[w])
            if low[v] == index[v]:
                comp = []
                while True:
                    w = stack.pop()
                    on.discard(w)
                    comp.append(w)
                    if w == v:
                        break
                if len(comp) > 1:
                    comps.append(sorted(comp))

        for f in files:
            if f not in index:
                visit(f)
        result += [(folder, c) for c in comps]
    return result


def main():
    build = pathlib.Path(sys.argv[1]) if len(sys.argv) > 1 else ROOT / "build/default"
    found = statics(build)
    by_kind = collections.defaultdict(list)
    for name, layer in found.items():
        by_kind[kind(name.split(": ", 1)[-1])].append((layer, name))
    print(f"mutable statics: {len(found)}")
    for k in sorted(by_kind, key=lambda k: -len(by_kind[k])):
        print(f"  {k}: {len(by_kind[k])}")
    for k in sorted(by_kind):
        print(f"\n[{k}]")
        for layer, name in sorted(by_kind[k]):
            print(f"  {layer:7} {name}")
    cs = circles()
    print(f"\ncircles of files: {len(cs)}")
    for folder, comp in cs:
        print(f"  {folder}: {' ↔ '.join(comp)} ({len(comp)} files)")


if __name__ == "__main__":
    main()
