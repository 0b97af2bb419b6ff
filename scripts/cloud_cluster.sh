#!/usr/bin/env bash
# The cloud save service as a cluster on one machine: a PostgreSQL server, three tiletrio-cloud
# instances and HAProxy in front of them (server/haproxy/haproxy.cfg), players connecting to
# HOST:PORT (127.0.0.1:8787 unless given). Installs what is missing and builds first; stops
# everything it started on SIGTERM or Ctrl-C. docs/cloud.md tells the same on several machines.
#   scripts/cloud_cluster.sh [HOST:PORT] [--rate N]
# The database lives in $TILETRIO_CLUSTER_DIR (~/.local/share/tiletrio-cloud/cluster, for root
# /var/lib/tiletrio-cloud/cluster), with the
# logs and, for drills, the instances' process ids (instance1.pid …).
set -euo pipefail
cd "$(dirname "$0")/.."
listen="127.0.0.1:8787"
rate=10
while (($#)); do
  case "$1" in
    --rate) rate="${2:?--rate takes a number}"; shift 2 ;;
    *) listen="$1"; shift ;;
  esac
done

if [ "${TILETRIO_SKIP_SETUP:-}" != 1 ]; then scripts/setup.sh default >&2; fi
binary="${TILETRIO_CLOUD_BINARY:-$PWD/build/default/server/tiletrio-cloud}"
# root's home is closed to the "postgres" user that the database runs as: root keeps it in /var/lib.
default_dir="${XDG_DATA_HOME:-$HOME/.local/share}/tiletrio-cloud/cluster"
if [ "$(id -u)" -eq 0 ]; then default_dir=/var/lib/tiletrio-cloud/cluster; fi
dir="${TILETRIO_CLUSTER_DIR:-$default_dir}"
mkdir -p "$dir"
dir="$(cd "$dir" && pwd)"

free_port() { python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'; }
# PostgreSQL will not run as root: as root its programs run as "postgres".
as_db() { if [ "$(id -u)" -eq 0 ]; then runuser -u postgres -- "$@"; else "$@"; fi; }

pgbin="$(ls -d /usr/lib/postgresql/*/bin | sort -V | tail -1)"
pids=()
stop() {
  trap - INT TERM EXIT
  # A stopped instance (a drill's SIGSTOP) takes its SIGTERM only once it runs again.
  for pid in "${pids[@]}"; do kill -TERM "$pid" 2>/dev/null && kill -CONT "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  as_db "$pgbin/pg_ctl" -D "$dir/pg" -m fast -w stop >/dev/null 2>&1 || true
  echo "cloud cluster stopped" >&2
}
trap stop INT TERM EXIT

# The database: made on the first start, kept after.
if [ "$(id -u)" -eq 0 ]; then
  chown postgres "$dir"
  runuser -u postgres -- test -x "$dir" || { echo "the postgres user cannot reach $dir" >&2; exit 1; }
fi
if [ ! -f "$dir/pg/PG_VERSION" ]; then
  as_db "$pgbin/initdb" -D "$dir/pg" -A trust -U tiletrio -E UTF8 --locale=C >/dev/null
fi
pgport="$(free_port)"
# A stopped instance must not hold the rows of its open transaction for long: the server ends
# such a transaction after 5 s, and the other instances' saves of those players go on.
as_db "$pgbin/pg_ctl" -D "$dir/pg" -l "$dir/postgresql.log" -w -t 60 start -o \
  "-p $pgport -k $dir -c listen_addresses=127.0.0.1 -c max_connections=200 -c idle_in_transaction_session_timeout=5s" >/dev/null
as_db "$pgbin/psql" -q -h 127.0.0.1 -p "$pgport" -U tiletrio -d postgres -tAc \
  "SELECT 1 FROM pg_database WHERE datname = 'tiletrio'" | grep -q 1 ||
  as_db "$pgbin/createdb" -h 127.0.0.1 -p "$pgport" -U tiletrio tiletrio
db="postgresql://tiletrio@127.0.0.1:$pgport/tiletrio"

# The instances hold nothing of their own: any of them serves any player.
instances=()
for n in 1 2 3; do
  port="$(free_port)"
  "$binary" --listen "127.0.0.1:$port" --db "$db" --rate "$rate" --trusted-proxy 127.0.0.1 --threads 64 --io-threads 4 \
    >"$dir/instance$n.log" 2>&1 &
  pids+=("$!")
  echo "$!" >"$dir/instance$n.pid"
  instances+=("127.0.0.1:$port")
done
for address in "${instances[@]}"; do
  for _ in $(seq 100); do
    curl -fsS "http://$address/healthz" >/dev/null 2>&1 && break
    sleep 0.1
  done
done

# HAProxy's own lines (an instance taken out or back in) go to haproxy.log, each with the time.
TILETRIO_LISTEN="$listen" TILETRIO_RATE="$rate" TILETRIO_INSTANCE1="${instances[0]}" \
  TILETRIO_INSTANCE2="${instances[1]}" TILETRIO_INSTANCE3="${instances[2]}" \
  haproxy -db -f server/haproxy/haproxy.cfg 2> >(while IFS= read -r line; do
    printf '%s %s\n' "$(date +%s.%3N)" "$line"; done >"$dir/haproxy.log") &
pids+=("$!")
echo "$!" >"$dir/haproxy.pid"
for _ in $(seq 100); do
  curl -fsS "http://$listen/healthz" >/dev/null 2>&1 && break
  kill -0 "${pids[-1]}" 2>/dev/null || { echo "HAProxy did not start: see $dir/haproxy.log" >&2; exit 1; }
  sleep 0.1
done
echo "cloud cluster on http://$listen: instances ${instances[*]}, PostgreSQL on 127.0.0.1:$pgport, logs in $dir" >&2
wait "${pids[@]}"
