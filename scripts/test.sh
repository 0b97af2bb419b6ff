#!/usr/bin/env bash
# Installs what is missing, builds, and runs the whole test suite headless:
# first the normal build, then the AddressSanitizer + UndefinedBehaviorSanitizer build.
set -euo pipefail
cd "$(dirname "$0")/.."
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy
scripts/setup.sh default
ctest --preset default
if [ "${TILETRIO_SKIP_ASAN:-0}" != "1" ]; then
  scripts/setup.sh asan
  ctest --preset asan
fi
