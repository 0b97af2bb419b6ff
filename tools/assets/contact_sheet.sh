#!/usr/bin/env bash
# Builds docs/art_contact_sheet.png: every picture of assets/ (items, UI, hands), each
# shrunk to fit 170x170 and labelled with its path. Needs ImageMagick (montage).
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
cd "$root/assets"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
mapfile -t ui < <(find UI HandGuide.png HandGuide2.png -name '*.png' ! -path 'UI/Background/*' | sort)
fruits=(); tests=()
for k in $(seq 1 20); do fruits+=("Sprite/fruits/$k.png"); tests+=("Sprite/test/$k.png"); done
font="$root/assets/Font/Comfortaa-Bold.ttf"
opts=(-font "$font" -pointsize 11 -geometry '170x170>+8+8' -background '#c9d6ec' -fill '#2b2170')
montage "${opts[@]}" -label '%i' -tile 8x "${ui[@]}" "$tmp/ui.png"
montage "${opts[@]}" -label '%i' -tile 10x "${fruits[@]}" "$tmp/fruits.png"
montage "${opts[@]}" -label '%i' -tile 10x "${tests[@]}" "$tmp/tests.png"
convert UI/Background/bg_main.png -resize 270x480 "$tmp/bg.png"
montage "${opts[@]}" -label 'UI/Background/bg_main.png' -geometry '+8+8' "$tmp/bg.png" "$tmp/bgl.png"
convert -background '#c9d6ec' "$tmp/fruits.png" "$tmp/tests.png" "$tmp/ui.png" "$tmp/bgl.png" \
  -gravity center -append +repage -flatten -depth 8 -colors 256 -define png:compression-level=9 -define png:exclude-chunk=date,time "PNG8:$root/docs/art_contact_sheet.png"
echo "wrote docs/art_contact_sheet.png" >&2
