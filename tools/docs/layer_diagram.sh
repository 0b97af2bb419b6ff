#!/usr/bin/env bash
# Draws docs/architecture_layers.png from the CMake targets: the game's layer libraries, the
# game binary and the level generator, with the links between them (what each layer may use).
# Needs Debian's graphviz. Run from anywhere: tools/docs/layer_diagram.sh
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
if ! command -v dot >/dev/null; then
  sudo=""; if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
  $sudo apt-get update -qq && DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends graphviz
fi
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cmake -S "$root" -B "$work/build" --graphviz="$work/all.dot" -DTILETRIO_BENCH=OFF >/dev/null
# Keep the tiletrio targets and the edges between them; drop tests, probes and outside libraries.
python3 - "$work/all.dot" "$work/layers.dot" <<'PY'
import re, sys
src, dst = sys.argv[1], sys.argv[2]
names, edges = {}, set()
for line in open(src):
    m = re.match(r'\s*"(node\d+)" \[ label = "([^"]+)"', line)
    if m:
        names[m.group(1)] = m.group(2)
        continue
    m = re.match(r'\s*"(node\d+)" -> "(node\d+)"', line)
    if m:
        edges.add((m.group(1), m.group(2)))
keep = lambda n: n == "tiletrio" or n == "level_gen" or n.startswith("tiletrio_")
out = ['digraph layers {', '  rankdir=BT; node [shape=box, style="rounded,filled", fillcolor="#f3efff", fontname="Helvetica"];']
for a, b in sorted(edges):
    na, nb = names.get(a, ""), names.get(b, "")
    if a != b and keep(na) and keep(nb):
        out.append(f'  "{na.replace("tiletrio_", "")}" -> "{nb.replace("tiletrio_", "")}";')
out.append('}')
open(dst, "w").write("\n".join(out) + "\n")
PY
dot -Tpng -Gdpi=110 "$work/layers.dot" -o "$root/docs/architecture_layers.png"
echo "wrote docs/architecture_layers.png"
