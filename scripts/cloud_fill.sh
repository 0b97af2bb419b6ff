#!/usr/bin/env bash
# Fills a cloud save database with COUNT made-up accounts (a player, a device token and a save
# each, a daily puzzle result on one of 28 days, and a transfer code for every tenth, half of
# them long expired), to measure the service
# with as many players as a popular game has. The database must have the service's schema:
# start tiletrio-cloud on it once first. The accounts' tokens are random: nobody can use them.
# Usage: scripts/cloud_fill.sh sqlite:PATH|postgresql://... COUNT
set -euo pipefail
url="${1:?usage: cloud_fill.sh sqlite:PATH|postgresql://... COUNT}"
count="${2:?usage: cloud_fill.sh sqlite:PATH|postgresql://... COUNT}"
[[ "$count" =~ ^[0-9]+$ ]] || { echo "cloud_fill.sh: COUNT must be a number" >&2; exit 2; }
save='{"CURR_LEVEL":57,"coin":1234,"levelStar":"[3,3,2,3,3,3,2,1,3,3,3,3,2,3,3,3,3,3,2,3]","musicOn":1,"soundOn":1}'

case "$url" in
sqlite:*)
  command -v sqlite3 >/dev/null || { echo "cloud_fill.sh: needs sqlite3 (Debian package sqlite3)" >&2; exit 1; }
  sqlite3 "${url#sqlite:}" <<SQL
PRAGMA journal_mode=WAL;
BEGIN;
CREATE TEMP TABLE n AS WITH RECURSIVE c(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM c WHERE i < $count)
  SELECT i, printf('fill%012d', i) AS id FROM c;
INSERT INTO players (id, created) SELECT id, 1700000000 FROM n;
INSERT INTO tokens (hash, player, created) SELECT lower(hex(randomblob(32))), id, 1700000000 FROM n;
INSERT INTO saves (player, version, save, updated) SELECT id, 1 + i % 40, '$save', 1700000000 FROM n;
INSERT INTO transfers (code_hash, player, expires)
  SELECT lower(hex(randomblob(32))), id, CASE WHEN i % 20 = 0 THEN 1700000000 ELSE 4000000000 END FROM n WHERE i % 10 = 0;
INSERT INTO daily_results (day, player, seconds, boosters, created)
  SELECT printf('2026-12-%02d', 1 + i % 28), id, 30 + i % 900, i % 3, 1700000000 FROM n;
COMMIT;
SQL
  ;;
postgresql://* | postgres://*)
  command -v psql >/dev/null || { echo "cloud_fill.sh: needs psql (Debian package postgresql-client)" >&2; exit 1; }
  psql -q -v ON_ERROR_STOP=1 "$url" <<SQL
BEGIN;
CREATE TEMP TABLE n AS SELECT i, 'fill' || lpad(i::text, 12, '0') AS id FROM generate_series(1, $count) AS i;
INSERT INTO players (id, created) SELECT id, 1700000000 FROM n;
INSERT INTO tokens (hash, player, created) SELECT encode(sha256(('token' || i)::bytea), 'hex'), id, 1700000000 FROM n;
INSERT INTO saves (player, version, save, updated) SELECT id, 1 + i % 40, '$save', 1700000000 FROM n;
INSERT INTO transfers (code_hash, player, expires)
  SELECT encode(sha256(('code' || i)::bytea), 'hex'), id, CASE WHEN i % 20 = 0 THEN 1700000000 ELSE 4000000000 END
  FROM n WHERE i % 10 = 0;
INSERT INTO daily_results (day, player, seconds, boosters, created)
  SELECT '2026-12-' || lpad((1 + i % 28)::text, 2, '0'), id, 30 + i % 900, i % 3, 1700000000 FROM n;
COMMIT;
ANALYZE;
SQL
  ;;
*) echo "cloud_fill.sh: takes sqlite:PATH or postgresql://..." >&2; exit 2 ;;
esac
