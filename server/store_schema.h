#pragma once
// The cloud's tables, as one numbered list of migrations that both back ends run. Each entry
// brings the schema from the version before it to its own number; entries are only ever added,
// never edited, so a database of any age can be brought up to date, and each back end runs the
// very text it always has.
//
// Where the two databases' SQL must differ, the text names the difference in braces and
// ForDatabase fills it in:
//   {int}    a 64-bit whole number: SQLite's INTEGER is one, PostgreSQL's INTEGER is 32 bits (BIGINT)
//   {flag}   a yes/no column: SQLite has no BOOLEAN of its own and keeps 0 or 1 (INTEGER)
//   {false}  that column's "no": 0 in SQLite, FALSE in PostgreSQL
//   {stamp}  when a migration was applied: unix seconds in SQLite, a TIMESTAMPTZ that defaults
//            to now() in PostgreSQL
//   {now}    the moment of applying, as {stamp} takes it
#include <array>
#include <string>
#include <string_view>

namespace cloud::schema {

enum class Database { kSqlite, kPostgres };

inline constexpr std::array<std::string_view, 3> kMigrations = {
    // 1: players, their device tokens, one save each, transfer codes.
    R"sql(
CREATE TABLE players (id TEXT PRIMARY KEY, created {int} NOT NULL);
CREATE TABLE tokens (hash TEXT PRIMARY KEY, player TEXT NOT NULL REFERENCES players(id),
                     created {int} NOT NULL);
CREATE INDEX tokens_player ON tokens(player);
CREATE TABLE saves (player TEXT PRIMARY KEY REFERENCES players(id), version {int} NOT NULL,
                    save TEXT NOT NULL, updated {int} NOT NULL);
CREATE TABLE transfers (code_hash TEXT PRIMARY KEY, player TEXT NOT NULL REFERENCES players(id),
                        expires {int} NOT NULL, spent {flag} NOT NULL DEFAULT {false});
)sql",
    // 2: old transfer codes are found by their expiry to be cleared away.
    "CREATE INDEX transfers_expires ON transfers(expires);",
    // 3: the daily puzzle's results: one a player a day; the day's times in order by an index.
    R"sql(
CREATE TABLE daily_results (day TEXT NOT NULL, player TEXT NOT NULL REFERENCES players(id),
                            seconds {int} NOT NULL, boosters {int} NOT NULL, created {int} NOT NULL,
                            PRIMARY KEY (day, player));
CREATE INDEX daily_results_times ON daily_results(day, seconds);
)sql",
};

/// The schema version a database is at once every migration has run.
inline constexpr int kNewest = static_cast<int>(kMigrations.size());

// The record of which migrations ran: one row each, written in the migration's transaction.
inline constexpr std::string_view kCreateRecord =
    "CREATE TABLE IF NOT EXISTS schema_migrations (version INTEGER PRIMARY KEY, applied {stamp})";
inline constexpr std::string_view kRecordVersion = "INSERT INTO schema_migrations (version, applied) VALUES (?, {now})";
inline constexpr std::string_view kRecordedVersion = "SELECT coalesce(max(version), 0) FROM schema_migrations";

/// text with its braced differences filled in for database.
std::string ForDatabase(Database database, std::string_view text);

/// Migration version (1 … kNewest) as database runs it.
std::string Migration(Database database, int version);

}  // namespace cloud::schema
