#!/usr/bin/env bash
# The cloud service's figures in docs/cloud.md, measured again on this machine (a few minutes;
# heavy: run it on a machine at rest, and read the ratios beside each run's own anchors):
#   1. saves a second at 200 and 1000 players on each back end, beside the disk's fsync rate and
#      a trivial server on the same transport, measured in the same run;
#   2. SIGKILL under 1000 players, on each back end: answered saves lost after the restart;
#   3. the same load with 1000 and with 1000000 accounts in the database (scripts/cloud_fill.sh);
#   4. the cluster's drill (scripts/cloud_cluster_drill.sh).
# BEFORE=PATH also runs 1. against another build of tiletrio-cloud, to compare.
# Usage: scripts/cloud_bench.sh
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh default >&2
load=build/default/server/tests/cloud_load
at_rest() { uptime | sed 's/.*load/load/'; }

echo "## Saves a second ($(at_rest))"
"$load" --players 200,1000 --saves 100
if [ -n "${BEFORE:-}" ]; then
  echo
  echo "## The same, with $BEFORE ($(at_rest))"
  "$load" --players 200,1000 --saves 100 --binary "$BEFORE"
fi
echo
echo "## SIGKILL under 1000 players ($(at_rest))"
"$load" --kill-after 20000 --players 1000
echo
echo "## 1000 and 1000000 accounts ($(at_rest))"
"$load" --players 1000 --saves 50 --accounts 1000,1000000
echo
scripts/cloud_cluster_drill.sh
