#pragma once
// Every statement the two back ends run while serving, written once in the SQL both databases
// take ("?" for a parameter: the PostgreSQL back end numbers them). They live here, apart from
// the code that runs them, so that a test can ask each database for its plan of every one: each
// must find its rows by an index, or a million players would make each request read a million
// rows.
#include <array>
#include <string>
#include <string_view>

namespace cloud::queries {

inline constexpr std::string_view kInsertPlayer = "INSERT INTO players (id, created) VALUES (?, ?)";
inline constexpr std::string_view kInsertToken = "INSERT INTO tokens (hash, player, created) VALUES (?, ?, ?)";
inline constexpr std::string_view kPlayerOfToken = "SELECT player FROM tokens WHERE hash = ?";
inline constexpr std::string_view kReadSave = "SELECT version, save, updated FROM saves WHERE player = ?";
inline constexpr std::string_view kInsertFirstSave =
    "INSERT INTO saves (player, version, save, updated) VALUES (?, 1, ?, ?) ON CONFLICT (player) DO NOTHING";
inline constexpr std::string_view kUpdateSave =
    "UPDATE saves SET version = version + 1, save = ?, updated = ? WHERE player = ? AND version = ?";
// A code whose hash is taken already inserts nothing: the caller draws another.
inline constexpr std::string_view kInsertTransfer =
    "INSERT INTO transfers (code_hash, player, expires) VALUES (?, ?, ?) ON CONFLICT (code_hash) DO NOTHING";
// A claimed code is gone at once; codes nobody claimed go by their expiry, a few with each new
// code, so the table holds about a day of codes however long the service runs.
inline constexpr std::string_view kClaimTransfer =
    "DELETE FROM transfers WHERE code_hash = ? AND spent = FALSE AND expires > ? RETURNING player";
inline constexpr std::string_view kRemoveExpiredTransfers =
    "DELETE FROM transfers WHERE code_hash IN (SELECT code_hash FROM transfers WHERE expires <= ? LIMIT 16)";

// The daily puzzle: one result a player a day, the first standing; the day's figures are found by
// the index on (day, seconds).
inline constexpr std::string_view kInsertDailyResult =
    "INSERT INTO daily_results (day, player, seconds, boosters, created) VALUES (?, ?, ?, ?, ?) "
    "ON CONFLICT (day, player) DO NOTHING";
inline constexpr std::string_view kDailyPlayers = "SELECT count(*) FROM daily_results WHERE day = ?";
inline constexpr std::string_view kDailySecondsAt =
    "SELECT seconds FROM daily_results WHERE day = ? ORDER BY seconds LIMIT 1 OFFSET ?";
inline constexpr std::string_view kDailyMine = "SELECT seconds FROM daily_results WHERE day = ? AND player = ?";
inline constexpr std::string_view kDailySlower = "SELECT count(*) FROM daily_results WHERE day = ? AND seconds > ?";

inline constexpr std::array kAll = {kInsertPlayer,    kInsertToken,       kPlayerOfToken,  kReadSave,
                                    kInsertFirstSave, kUpdateSave,        kInsertTransfer, kClaimTransfer,
                                    kRemoveExpiredTransfers, kInsertDailyResult, kDailyPlayers, kDailySecondsAt,
                                    kDailyMine,       kDailySlower};

/// sql with its "?" numbered "$1", "$2", … as PostgreSQL takes parameters.
inline std::string Numbered(std::string_view sql) {
    std::string out;
    int n = 0;
    for (char c : sql) {
        if (c == '?') out += "$" + std::to_string(++n);
        else out += c;
    }
    return out;
}

}  // namespace cloud::queries
