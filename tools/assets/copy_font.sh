#!/usr/bin/env bash
# Copies the game's font, Comfortaa (SIL Open Font License 1.1), from the Debian
# package fonts-comfortaa into assets/Font/, with its licence and copyright notice.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
src=/usr/share/fonts/truetype/comfortaa
doc=/usr/share/doc/fonts-comfortaa
[ -f "$src/Comfortaa-Bold.ttf" ] || { echo "fonts-comfortaa missing: apt-get install fonts-comfortaa" >&2; exit 1; }
out="$root/assets/Font"
mkdir -p "$out"
cp "$src/Comfortaa-Bold.ttf" "$src/Comfortaa-Regular.ttf" "$out/"
if [ -f "$doc/OFL.txt.gz" ]; then gunzip -c "$doc/OFL.txt.gz" > "$out/OFL.txt"; else cp "$doc/OFL.txt" "$out/OFL.txt"; fi
cp "$doc/copyright" "$out/Comfortaa-copyright.txt"
echo "copied Comfortaa to $out" >&2
