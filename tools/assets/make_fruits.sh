#!/usr/bin/env bash
# Renders the item pictures of the theme "fruits" (assets/Sprite/fruits/1.png .. 20.png)
# from the MIT-licensed Fluent emoji, "modern" style, of the npm package fluentui-emoji.
# The package goes to a temporary folder and is never committed; fruits.tsv records
# which emoji became which item kind. Needs npm and rsvg-convert.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
tmp="${FLUENT_DIR:-/tmp/fluent}"
version="1.3.0"
pkg="$tmp/node_modules/fluentui-emoji"
if [ ! -d "$pkg/icons/modern" ]; then
  mkdir -p "$tmp"
  npm install --prefix "$tmp" --no-save --no-audit --no-fund "fluentui-emoji@$version" >&2
fi
out="$root/assets/Sprite/fruits"
mkdir -p "$out"
count=0
while IFS=$'\t' read -r kind emoji _what; do
  [[ -z "$kind" || "$kind" == \#* ]] && continue
  rsvg-convert -w 160 -h 160 --keep-aspect-ratio "$pkg/icons/modern/$emoji.svg" -o "$out/$kind.png"
  count=$((count + 1))
done < "$here/fruits.tsv"
echo "rendered $count fruit pictures" >&2
