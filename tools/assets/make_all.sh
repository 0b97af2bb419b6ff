#!/usr/bin/env bash
# Remakes every picture, sound, music track and the font of assets/ (not the levels),
# then docs/assets.md and docs/art_contact_sheet.png. Debian packages needed:
#   python3 librsvg2-bin imagemagick sox libsox-fmt-all espeak-ng fonts-comfortaa npm
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
"$here/make_fruits.sh"
python3 "$here/gen_svgs.py"
"$here/render_svgs.sh"
python3 "$here/make_sounds.py"
"$here/copy_font.sh"
"$here/contact_sheet.sh"
python3 "$here/make_docs.py"
