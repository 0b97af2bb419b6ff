#!/bin/sh
# Remakes the screenshots of the simulated ad screens in docs/ (see docs/ads.md).
set -eu
cd "$(dirname "$0")/.."
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
# A player whose progress has reached level 6, written as the preference store writes it.
python3 - "$data/prefs.json" <<'PY'
import sys
values = '{"CURR_LEVEL":{"i":6}}'
h = 1469598103934665603
for c in values.encode():
    h ^= c
    h = (h * 1099511628211) & 0xFFFFFFFFFFFFFFFF
open(sys.argv[1], "w").write('{"format":1,"checksum":"%016x","values":%s}\n' % (h, values))
PY
TZ=UTC build/default/tiletrio --headless --data-dir "$data" --seed 6 --clock 2024-05-01T10:00:00 \
  --scene Play --level 6 --script docs/ads_screens.script
