#pragma once
// Where the cloud keeps players, their device tokens, their one save and their transfer codes.
// Two back ends implement it (SQLite, the embedded default, and PostgreSQL for several
// instances on one database); the service above keeps nothing of its own but rate counters.
//
// Every call is one transaction: it either happens whole or leaves the stored data as it was.
// Secrets never reach the store in the clear: tokens and transfer codes arrive as SHA-256 hashes.
// Calls may come from many threads at once. A failure of the database itself throws StoreError.
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace cloud {

/// The database failed (could not be reached, a query failed); the request is answered 503.
class StoreError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// Every connection to the database stayed busy for as long as a request may wait for one; the
/// request is answered 503 with Retry-After.
class StoreBusy : public StoreError {
public:
    using StoreError::StoreError;
};

/// How a store is opened.
struct StoreOptions {
    /// The longest a request waits for a free connection to the database, pooled or SQLite's one
    /// writer (--pool-wait-ms).
    std::chrono::milliseconds poolWait{2000};
};

/// A player's one save.
struct StoredSave {
    std::int64_t version = 0;  ///< 1 for the first save, +1 for every later one
    std::string save;          ///< the save object as canonical JSON text
    std::int64_t updated = 0;  ///< unix seconds of the last write
};

/// What a conditional write found.
struct PutResult {
    bool written = false;
    /// written: the new version. Not written: the version stored now (0 when none is), with
    /// current holding the save stored now.
    std::int64_t version = 0;
    std::optional<StoredSave> current;
};

/// One conditional write of a save, as PutSave takes it.
struct SaveWrite {
    std::string player;
    std::int64_t ifMatch = 0;
    std::string save;
    std::int64_t now = 0;
};

/// A day's results at a glance, as the player asking sees them.
struct DailyFigures {
    std::int64_t players = 0;        ///< results of the day
    std::int64_t medianSeconds = 0;  ///< the middle time (the lower of the two middles); 0 with none
    std::optional<std::int64_t> yourSeconds;  ///< the asking player's result, when there is one
    std::int64_t slowerThanYou = 0;  ///< results slower than the asking player's
};

class CloudStore {
public:
    virtual ~CloudStore() = default;

    /// Brings the schema up to the newest version; safe when several instances start at once.
    virtual void Migrate() = 0;
    /// The schema version the database is at.
    virtual int SchemaVersion() = 0;

    /// A new player with its first device token.
    virtual void CreatePlayer(const std::string& player, const std::string& tokenHash,
                              std::int64_t now) = 0;
    /// The player a token belongs to.
    virtual std::optional<std::string> PlayerOfToken(const std::string& tokenHash) = 0;

    virtual std::optional<StoredSave> GetSave(const std::string& player) = 0;
    /// Writes save as version ifMatch + 1 only while the stored version is ifMatch (0: none yet).
    virtual PutResult PutSave(const std::string& player, std::int64_t ifMatch,
                              const std::string& save, std::int64_t now) = 0;
    /// Several PutSaves in one transaction, in their order (a player's second write sees the
    /// first): each is written or not on its own version, so one that meets a newer save leaves
    /// the others written. A result per write. Throws StoreError, with nothing written, when the
    /// transaction fails.
    virtual std::vector<PutResult> PutSaves(const std::vector<SaveWrite>& writes) = 0;

    /// Records player's result of day ("YYYY-MM-DD"): true when it is the day's first of the
    /// player, false (and no change) when one is in already.
    virtual bool AddDailyResult(const std::string& day, const std::string& player, std::int64_t seconds,
                                std::int64_t boosters, std::int64_t now) = 0;
    /// The figures of day, as player sees them.
    virtual DailyFigures GetDailyFigures(const std::string& day, const std::string& player) = 0;

    /// Records a one-time transfer code for player, valid until expires (unix seconds), and
    /// clears away a few codes that expired before now: codes go at least as fast as they come.
    /// False, and no change, when a code of that hash is there already (draw another).
    virtual bool CreateTransfer(const std::string& codeHash, const std::string& player,
                                std::int64_t expires, std::int64_t now) = 0;
    /// Spends a code that is known, unspent and not expired at now, and gives the player a new
    /// device token in the same transaction. Returns the player, or nothing (and no change).
    virtual std::optional<std::string> ClaimTransfer(const std::string& codeHash,
                                                     const std::string& newTokenHash,
                                                     std::int64_t now) = 0;
};

/// Opens "sqlite:PATH" or "postgresql://…" (also "postgres://…"); throws StoreError with a
/// readable reason for anything else or when the database cannot be opened. Migrates. Saves
/// arriving together share a commit (GroupCommitStore).
std::unique_ptr<CloudStore> OpenStore(const std::string& url, StoreOptions options = {});

}  // namespace cloud
