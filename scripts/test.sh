#!/usr/bin/env bash
# Installs what is missing, builds, and runs the whole test suite headless:
# first the normal build, then the AddressSanitizer + UndefinedBehaviorSanitizer build, then
# the game in a real browser (the WebAssembly page in headless Chromium, tests/web/).
set -euo pipefail
cd "$(dirname "$0")/.."
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy
# The browser test needs Debian's emscripten (and its source tools) and Chromium as well.
web_packages="emscripten dpkg-dev chromium brotli librsvg2-bin sox libsox-fmt-base pngquant python3-pil python3-numpy"
if [ "${TILETRIO_SKIP_WEB:-0}" = "1" ]; then web_packages=""; fi
TILETRIO_EXTRA_PACKAGES="$web_packages" scripts/setup.sh default
ctest --preset default -LE web
if [ "${TILETRIO_SKIP_ASAN:-0}" != "1" ]; then
  scripts/setup.sh asan
  ctest --preset asan
fi
if [ "${TILETRIO_SKIP_WEB:-0}" != "1" ]; then
  ctest --preset default -L web
fi
