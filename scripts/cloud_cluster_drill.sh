#!/usr/bin/env bash
# The cluster's drill, on this machine (figures in docs/cloud.md): a cluster started by
# scripts/cloud_cluster.sh in a scratch folder, then
#   1. a burst of account requests from one address, at the balancer and at each instance alone:
#      the balancer's limit holds for the whole cluster, each instance's only for itself;
#   2. PLAYERS players (200) saving for 100 s while instance 1 is killed with SIGKILL (at 10 s)
#      and instance 2 stopped with SIGSTOP for 60 s (at 20 s): every save answered 200 is there
#      afterwards, the players' retries go through, and HAProxy's log tells when it took each
#      instance out and back in.
# Usage: scripts/cloud_cluster_drill.sh   (after a build: scripts/setup.sh)
set -euo pipefail
cd "$(dirname "$0")/.."
players="${PLAYERS:-200}"
load=build/default/server/tests/cloud_load
[ -x "$load" ] || { echo "build first: scripts/setup.sh" >&2; exit 1; }
scratch="$(mktemp -d /tmp/tiletrio-drill-XXXXXX)"
chmod 755 "$scratch"  # the database runs as another user when this runs as root
export TILETRIO_CLUSTER_DIR="$scratch/cluster" TILETRIO_SKIP_SETUP=1
port="$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')"
balancer="127.0.0.1:$port"
cluster=""
stop_cluster() {
  if [ -n "$cluster" ]; then kill -TERM "$cluster" 2>/dev/null || true; wait "$cluster" 2>/dev/null || true; fi
  cluster=""
}
trap 'stop_cluster; rm -rf "$scratch"' EXIT
start_cluster() {
  scripts/cloud_cluster.sh "$balancer" --rate "$1" 2>>"$scratch/cluster.out" &
  cluster=$!
  for _ in $(seq 200); do
    curl -fsS "http://$balancer/healthz" >/dev/null 2>&1 && return 0
    sleep 0.1
  done
  echo "the cluster did not start: $scratch/cluster.out" >&2
  cat "$scratch/cluster.out" >&2
  exit 1
}
instance() { grep -o 'listening on [0-9.:]*' "$TILETRIO_CLUSTER_DIR/instance$1.log" | tail -1 | cut -d' ' -f3; }
now() { date +%s.%3N; }
since() { python3 -c "print(f'{$2 - $1:.1f}')"; }
# The first line of HAProxy's log after a moment that says pattern, as seconds after it.
seen_after() {
  local at
  at="$(awk -v t="$1" -v p="$2" '$1 >= t && index($0, p) { print $1; exit }' "$TILETRIO_CLUSTER_DIR/haproxy.log")"
  if [ -n "$at" ]; then since "$1" "$at"; else echo "never"; fi
}

echo "## The rate limit: 10 requests a second per address ($(uptime | sed 's/.*load/load/'))"
start_cluster 10
"$load" --target "$balancer" --burst 30 --from 127.0.99.1 | sed 's/^/at the balancer: /'
# Each instance alone, from addresses of their own: what three instances without the balancer's
# table would let through between them.
for n in 1 2 3; do
  "$load" --target "$(instance $n)" --burst 10 --from "127.0.99.$((n + 1))" | sed "s/^/at instance $n alone: /"
done
stop_cluster

echo
echo "## $players players saving for 100 s; instance 1 killed at 10 s, instance 2 stopped from 20 s to 80 s"
start_cluster 1000000
"$load" --target "$balancer" --players "$players" --seconds 100 --saves 1000000 >"$scratch/load.out" &
loadpid=$!
sleep 10
kill -KILL "$(cat "$TILETRIO_CLUSTER_DIR/instance1.pid")"
killed="$(now)"
sleep 10
kill -STOP "$(cat "$TILETRIO_CLUSTER_DIR/instance2.pid")"
stopped="$(now)"
sleep 60
kill -CONT "$(cat "$TILETRIO_CLUSTER_DIR/instance2.pid")"
resumed="$(now)"
status=0
wait "$loadpid" || status=$?
cat "$scratch/load.out"
echo
echo "instance 1 killed: taken out after $(seen_after "$killed" "cloud1 is DOWN") s"
echo "instance 2 stopped: taken out after $(seen_after "$stopped" "cloud2 is DOWN") s; back in $(seen_after "$resumed" "cloud2 is UP") s after it went on"
echo "($(uptime | sed 's/.*load/load/'))"
stop_cluster
exit "$status"
