#!/usr/bin/env bash
# What the measurements in tools/perf need beyond the game's own build (scripts/setup.sh):
# a private X display, its probe, ImageMagick for the pictures, GNU time for peak memory, and SDL's headers for the bare
# SDL program the start-up figure compares with.
set -euo pipefail
need=()
for pkg in xvfb x11-utils imagemagick libsdl2-dev gcc python3 time; do
    dpkg -s "$pkg" >/dev/null 2>&1 || need+=("$pkg")
done
if ((${#need[@]})); then
    sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    $sudo apt-get update
    $sudo apt-get install -y "${need[@]}"
fi
