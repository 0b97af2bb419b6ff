#!/usr/bin/env bash
# Installs what is missing, builds and starts the cloud save service on its embedded database:
# one SQLite file in the user's data folder. Usage: scripts/cloud.sh [--listen HOST:PORT]
# Further options go to tiletrio-cloud (see docs/cloud.md for PostgreSQL and TLS).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh default
data="${XDG_DATA_HOME:-$HOME/.local/share}/tiletrio-cloud"
mkdir -p "$data"
listen="127.0.0.1:8787"
if [ "${1:-}" = "--listen" ] && [ -n "${2:-}" ]; then listen="$2"; shift 2; fi
echo "tiletrio-cloud on http://$listen, saves in $data/cloud.db"
exec build/default/server/tiletrio-cloud --listen "$listen" --db "sqlite:$data/cloud.db" "$@"
