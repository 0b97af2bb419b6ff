#!/usr/bin/env bash
# Renders every SVG listed in tools/assets/svg/manifest.tsv to its PNG under assets/.
# Needs rsvg-convert (librsvg2-bin) and the Comfortaa font (fonts-comfortaa).
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
command -v rsvg-convert >/dev/null || { echo "rsvg-convert missing: apt-get install librsvg2-bin" >&2; exit 1; }
fc-list : family | grep -i comfortaa >/dev/null || { echo "Comfortaa missing: apt-get install fonts-comfortaa" >&2; exit 1; }
count=0
while IFS=$'\t' read -r svg out w h _desc; do
  [[ -z "$svg" || "$svg" == \#* ]] && continue
  mkdir -p "$root/assets/$(dirname "$out")"
  rsvg-convert -w "$w" -h "$h" "$here/svg/$svg" -o "$root/assets/$out"
  count=$((count + 1))
done < "$here/svg/manifest.tsv"
echo "rendered $count pictures" >&2
