#!/usr/bin/env bash
# Installs what is missing, builds and starts the game in a window.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh default
exec build/default/tiletrio "$@"
