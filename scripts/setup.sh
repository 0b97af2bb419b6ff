#!/usr/bin/env bash
# Installs what the build needs from Debian's packages (through sudo when not root),
# then configures and builds the given preset. Usage: scripts/setup.sh [default|asan]
# TILETRIO_EXTRA_PACKAGES names further packages to install (the test run's browser build).
set -euo pipefail
cd "$(dirname "$0")/.."
preset="${1:-default}"

packages=(
  build-essential cmake pkg-config
  libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev libsdl2-mixer-dev libpng-dev libogg-dev
  libfmt-dev nlohmann-json3-dev libgtest-dev libgmock-dev googletest libbenchmark-dev libbox2d-dev
  tiled python3 python3-matplotlib
  libcpp-httplib-dev libpqxx-dev libsqlite3-dev libssl-dev postgresql libboost-dev
  haproxy curl sqlite3
  python3-prometheus-client
)
# shellcheck disable=SC2206
packages+=(${TILETRIO_EXTRA_PACKAGES:-})
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  sudo=""
  if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset" -j "$(nproc)"
