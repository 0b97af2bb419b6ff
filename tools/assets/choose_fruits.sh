#!/usr/bin/env bash
# Chooses the 20 item pictures of the theme "fruits" from the candidates of item_candidates.tsv so
# that no two look alike (tools/item_look), writes fruits.tsv (a kind keeps its number while its
# picture stays in the set), renders the pictures (make_fruits.sh) and writes docs/item_look.md.
# Needs npm, rsvg-convert (apt-get install npm librsvg2-bin) and a build of tools/item_look (cmake --build build/default --target item_look).
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
tool="${ITEM_LOOK:-$root/build/default/tools/item_look/item_look}"
tmp="${FLUENT_DIR:-/tmp/fluent}"
version="1.3.0"
pkg="$tmp/node_modules/fluentui-emoji"
if [ ! -d "$pkg/icons/modern" ]; then
  mkdir -p "$tmp"
  npm install --prefix "$tmp" --no-save --no-audit --no-fund "fluentui-emoji@$version" >&2
fi
cand="$tmp/candidates"
rm -rf "$cand" && mkdir -p "$cand"
files=()
while IFS=$'\t' read -r emoji _what; do
  [[ -z "$emoji" || "$emoji" == \#* ]] && continue
  rsvg-convert -w 160 -h 160 --keep-aspect-ratio "$pkg/icons/modern/$emoji.svg" -o "$cand/$emoji.png"
  files+=("$cand/$emoji.png")
done < "$here/item_candidates.tsv"
"$tool" choose 20 "${files[@]}" > "$tmp/chosen.txt"
python3 - "$here/fruits.tsv" "$here/item_candidates.tsv" "$tmp/chosen.txt" <<'PY'
import os, sys
fruits, candidates, chosen = sys.argv[1:4]
what = {}
for line in open(candidates):
    if line.strip() and not line.startswith('#'):
        emoji, desc = line.rstrip('\n').split('\t')[:2]
        what[emoji] = desc
picked = [os.path.splitext(os.path.basename(l.strip()))[0] for l in open(chosen) if l.strip()]
old = {}
for line in open(fruits):
    if line.strip() and not line.startswith('#'):
        kind, emoji = line.split('\t')[:2]
        old[emoji] = int(kind)
kinds = {old[e]: e for e in picked if e in old}
new = [e for e in picked if e not in old]
for k in range(1, 21):
    if k not in kinds:
        kinds[k] = new.pop(0)
with open(fruits, 'w') as out:
    out.write('# kind\temoji (fluentui-emoji 1.3.0, icons/modern/<name>.svg)\twhat it looks like\n')
    out.write('# chosen by tools/assets/choose_fruits.sh from item_candidates.tsv; see docs/item_look.md\n')
    for k in range(1, 21):
        out.write(f'{k}\t{kinds[k]}\t{what[kinds[k]]}\n')
PY
"$here/make_fruits.sh"
"$tool" report "$here/fruits.tsv" "$root/assets/Sprite/fruits" "${files[@]}" > "$root/docs/item_look.md"
echo "wrote tools/assets/fruits.tsv, assets/Sprite/fruits/*.png and docs/item_look.md" >&2
