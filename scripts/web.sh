#!/usr/bin/env bash
# Builds the game for the browser (WebAssembly) and serves it on this machine, with its cloud save.
# Usage: scripts/web.sh [--build-only] [PORT]    (default port 8080)
# Installs what is missing from Debian's packages (through sudo when not root), builds SDL2 and
# the other libraries from Debian's sources once (cached in ~/.cache/tiletrio-web, see
# scripts/web_deps.sh), builds the page into build/web/site and serves it on 127.0.0.1. The
# cloud save service (tiletrio-cloud, built by the desktop build) runs beside it on a free port,
# and the page's server sends /v1/ on to it: the page finds its cloud save where it is served.
set -euo pipefail
cd "$(dirname "$0")/.."
build_only=0
port=8080
for a in "$@"; do
  case "$a" in
    --build-only) build_only=1 ;;
    *[!0-9]*|"") echo "usage: scripts/web.sh [--build-only] [PORT]" >&2; exit 2 ;;
    *) port="$a" ;;
  esac
done

# The desktop build's library packages name the versions the page is built from.
packages=(emscripten dpkg-dev cmake make python3 brotli gzip librsvg2-bin sox libsox-fmt-base
  pngquant python3-pil python3-numpy
  libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev libsdl2-mixer-dev libfreetype-dev libfmt-dev nlohmann-json3-dev)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}" >&2
  sudo=""
  if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
  $sudo apt-get update -qq >&2
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >&2
fi

# TILETRIO_WEB_PREFIX and EM_CONFIG
eval "$(scripts/web_deps.sh)"
export EM_CONFIG
# emcc's JavaScript tools use Debian's node modules (node-acorn).
[ -d /usr/share/nodejs ] && export NODE_PATH="/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}"
[ -x /usr/bin/python3 ] && export EMSDK_PYTHON=/usr/bin/python3
jobs="${TILETRIO_JOBS:-$(( $(nproc) < 8 ? $(nproc) : 8 ))}"
build=build/web
if [ ! -f "$build/CMakeCache.txt" ] || ! grep -q "^CMAKE_PREFIX_PATH:.*=$TILETRIO_WEB_PREFIX\$" "$build/CMakeCache.txt"; then
  rm -rf "$build"
  emcmake cmake -S . -B "$build" -G "Unix Makefiles" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_PREFIX_PATH="$TILETRIO_WEB_PREFIX" -DCMAKE_FIND_ROOT_PATH="$TILETRIO_WEB_PREFIX" >&2
fi
cmake --build "$build" -j "$jobs" --target tiletrio_site >&2
echo "The page is in $build/site" >&2
if ((build_only)); then
  echo "$build/site"
  exit 0
fi
cloud=build/default/server/tiletrio-cloud
[ -x "$cloud" ] || scripts/setup.sh default >&2
data="${XDG_DATA_HOME:-$HOME/.local/share}/tiletrio-cloud"
mkdir -p "$data"
exec python3 web/serve.py "$build/site" "$port" --cloud-service "$cloud" "$data/web.db"
