/*
 * Keeps the cloud's data in one SQLite file through a single connection. Each public call first
 * takes mutex_, then opens a Transaction if it writes more than one statement or must read back
 * what blocked it, and runs its SQL through Statement or Exec. The private helpers take no lock
 * and rely on the caller holding it. A Transaction that goes out of scope without Commit rolls
 * back, so an early return or an exception leaves the data as it was.
 */
#include "sqlite_store.h"

#include <sqlite3.h>

#include <chrono>
#include <mutex>
#include <thread>
#include <string_view>
#include <utility>
#include <vector>

#include <fmt/format.h>

namespace cloud {
namespace {

// Each entry brings the schema from the version before it to its own number; entries are only
// ever added, never edited, so a database of any age can be brought up to date.
const std::vector<std::string_view> kMigrations = {
    // 1: players, their device tokens, one save each, transfer codes.
    R"sql(
CREATE TABLE players (id TEXT PRIMARY KEY, created INTEGER NOT NULL);
CREATE TABLE tokens (hash TEXT PRIMARY KEY, player TEXT NOT NULL REFERENCES players(id),
                     created INTEGER NOT NULL);
CREATE INDEX tokens_player ON tokens(player);
CREATE TABLE saves (player TEXT PRIMARY KEY REFERENCES players(id), version INTEGER NOT NULL,
                    save TEXT NOT NULL, updated INTEGER NOT NULL);
CREATE TABLE transfers (code_hash TEXT PRIMARY KEY, player TEXT NOT NULL REFERENCES players(id),
                        expires INTEGER NOT NULL, spent INTEGER NOT NULL DEFAULT 0);
)sql",
};

// Owns one prepared statement. Bind returns the statement itself so that calls chain, and a
// temporary used this way is finalized at the end of its line, before any commit that follows.
// Parameters count from 1, result columns from 0.
class Statement {
public:
    Statement(sqlite3* db, std::string_view sql) {
        if (sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &stmt_, nullptr) !=
            SQLITE_OK)
            throw StoreError(fmt::format("sqlite: {}", sqlite3_errmsg(db)));
    }
    ~Statement() { sqlite3_finalize(stmt_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    Statement& Bind(int index, const std::string& text) {
        // SQLITE_TRANSIENT makes SQLite copy the text, so the caller's string need not outlive the
        // call.
        sqlite3_bind_text(stmt_, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
        return *this;
    }
    Statement& Bind(int index, std::int64_t value) {
        sqlite3_bind_int64(stmt_, index, value);
        return *this;
    }
    /// True while a row is there to read; throws on an error.
    bool Step() {
        int rc = sqlite3_step(stmt_);
        if (rc == SQLITE_ROW) return true;
        if (rc == SQLITE_DONE) return false;
        throw StoreError(fmt::format("sqlite: {}", sqlite3_errmsg(sqlite3_db_handle(stmt_))));
    }
    std::string Text(int column) const {
        // The text is fetched before its size, the order SQLite asks for, as fetching may convert
        // the value. NULL reads as an empty string.
        auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
        return p ? std::string(p, static_cast<std::size_t>(sqlite3_column_bytes(stmt_, column)))
                 : std::string();
    }
    std::int64_t Int(int column) const { return sqlite3_column_int64(stmt_, column); }

private:
    sqlite3_stmt* stmt_ = nullptr;
};

class SqliteStore final : public CloudStore {
public:
    explicit SqliteStore(const std::filesystem::path& file) {
        std::error_code ec;
        // An error here is not thrown: if the folder is really missing, opening the file fails
        // just below with a readable reason.
        if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
        int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX;
        if (sqlite3_open_v2(file.string().c_str(), &db_, flags, nullptr) != SQLITE_OK) {
            // SQLite usually hands back a handle even when opening fails; the message lives in it,
            // so it is copied before the close.
            std::string why = db_ ? sqlite3_errmsg(db_) : "out of memory";
            sqlite3_close(db_);
            db_ = nullptr;
            throw StoreError(fmt::format("cannot open {}: {}", file.string(), why));
        }
        // Another instance or a backup may hold the file for a moment: wait rather than fail.
        sqlite3_busy_timeout(db_, 5000);
        // Switching a new file to WAL needs it to itself for a moment, and SQLite does not wait
        // for that: instances starting together take turns.
        for (int attempt = 0;; ++attempt) {
            try {
                Exec("PRAGMA journal_mode=WAL");
                break;
            } catch (const StoreError&) {
                // 200 pauses of 25 ms give the other instances about 5 seconds before the error
                // goes to the caller.
                if (attempt >= 200) throw;
                std::this_thread::sleep_for(std::chrono::milliseconds(25));
            }
        }
        // In WAL mode, FULL syncs the log at every commit, so a save reported as written survives
        // a power cut.
        Exec("PRAGMA synchronous=FULL");
        // SQLite leaves foreign keys unchecked unless each connection asks for it; without this
        // the REFERENCES clauses in the schema would do nothing.
        Exec("PRAGMA foreign_keys=ON");
    }
    ~SqliteStore() override { sqlite3_close(db_); }

    void Migrate() override {
        std::lock_guard lock(mutex_);
        // Declared after the lock, so it is destroyed first and a rollback still runs under the
        // mutex. The other methods keep the same order.
        Transaction tx(*this);
        Exec("CREATE TABLE IF NOT EXISTS schema_migrations (version INTEGER PRIMARY KEY, "
             "applied INTEGER NOT NULL)");
        // Read inside the write transaction: an instance that waited for another's migration sees
        // the finished version and skips those entries.
        int at = VersionLocked();
        for (int v = at + 1; v <= static_cast<int>(kMigrations.size()); ++v) {
            // Goes through Exec because an entry holds several statements, and a prepared
            // Statement would run only the first.
            Exec(kMigrations[static_cast<std::size_t>(v - 1)]);
            Statement(db_, "INSERT INTO schema_migrations (version, applied) VALUES (?, strftime('%s','now'))")
                .Bind(1, std::int64_t{v})
                .Step();
        }
        tx.Commit();
    }

    int SchemaVersion() override {
        std::lock_guard lock(mutex_);
        return VersionLocked();
    }

    void CreatePlayer(const std::string& player, const std::string& tokenHash,
                      std::int64_t now) override {
        std::lock_guard lock(mutex_);
        Transaction tx(*this);
        // Comes before the token, whose player column refers to this row.
        Statement(db_, "INSERT INTO players (id, created) VALUES (?, ?)").Bind(1, player).Bind(2, now).Step();
        InsertToken(tokenHash, player, now);
        tx.Commit();
    }

    std::optional<std::string> PlayerOfToken(const std::string& tokenHash) override {
        std::lock_guard lock(mutex_);
        Statement s(db_, "SELECT player FROM tokens WHERE hash = ?");
        s.Bind(1, tokenHash);
        if (!s.Step()) return std::nullopt;
        return s.Text(0);
    }

    std::optional<StoredSave> GetSave(const std::string& player) override {
        std::lock_guard lock(mutex_);
        return GetSaveLocked(player);
    }

    PutResult PutSave(const std::string& player, std::int64_t ifMatch, const std::string& save,
                      std::int64_t now) override {
        std::lock_guard lock(mutex_);
        Transaction tx(*this);
        // 0 means the caller knows of no save, so only an insert may succeed; an existing row is
        // left alone. Any other number must match the stored version for the update to find its
        // row.
        if (ifMatch == 0) {
            Statement(db_, "INSERT INTO saves (player, version, save, updated) VALUES (?, 1, ?, ?) "
                           "ON CONFLICT(player) DO NOTHING")
                .Bind(1, player).Bind(2, save).Bind(3, now).Step();
        } else {
            Statement(db_, "UPDATE saves SET version = version + 1, save = ?, updated = ? "
                           "WHERE player = ? AND version = ?")
                .Bind(1, save).Bind(2, now).Bind(3, player).Bind(4, ifMatch).Step();
        }
        PutResult result;
        // Counts the rows of the statement just run: 1 when it wrote, 0 on a conflict or a stale
        // version. It must be read before other SQL changes rows on this connection.
        if (sqlite3_changes(db_) == 1) {
            tx.Commit();
            result.written = true;
            result.version = ifMatch + 1;
            return result;
        }
        // Still inside the transaction, so this is the very save that blocked the write. With
        // version 5 stored and ifMatch 4, the caller gets 5 and that save.
        result.current = GetSaveLocked(player);
        result.version = result.current ? result.current->version : 0;
        return result;  // nothing written: the transaction rolls back
    }

    void CreateTransfer(const std::string& codeHash, const std::string& player,
                        std::int64_t expires) override {
        std::lock_guard lock(mutex_);
        // A single statement is a transaction of its own in SQLite, so none is opened here.
        Statement(db_, "INSERT INTO transfers (code_hash, player, expires) VALUES (?, ?, ?)")
            .Bind(1, codeHash).Bind(2, player).Bind(3, expires).Step();
    }

    std::optional<std::string> ClaimTransfer(const std::string& codeHash,
                                             const std::string& newTokenHash,
                                             std::int64_t now) override {
        std::lock_guard lock(mutex_);
        Transaction tx(*this);
        // Finds, checks and spends the code in one step. No row comes back for an unknown, spent
        // or expired code, and expires equal to now already counts as expired.
        Statement s(db_, "UPDATE transfers SET spent = 1 WHERE code_hash = ? AND spent = 0 AND "
                         "expires > ? RETURNING player");
        s.Bind(1, codeHash).Bind(2, now);
        if (!s.Step()) return std::nullopt;
        std::string player = s.Text(0);
        // Runs the statement to its end; SQLite refuses to commit while a writing statement is
        // still unfinished.
        while (s.Step()) {
        }
        // If this throws, the rollback makes the code unspent again, so a player does not lose it
        // without getting a token.
        InsertToken(newTokenHash, player, now);
        tx.Commit();
        return player;
    }

private:
    // BEGIN IMMEDIATE takes the write lock at once, so two instances never both read a version
    // and then both write on it.
    class Transaction {
    public:
        explicit Transaction(SqliteStore& s) : store_(s) { store_.Exec("BEGIN IMMEDIATE"); }
        ~Transaction() {
            // Calls SQLite directly rather than through Exec, which throws: a destructor may run
            // while another exception is already on its way.
            if (!done_) sqlite3_exec(store_.db_, "ROLLBACK", nullptr, nullptr, nullptr);
        }
        void Commit() {
            store_.Exec("COMMIT");
            // Set only after COMMIT succeeded; if it throws, the destructor still rolls back, and
            // the connection is not left inside an open transaction.
            done_ = true;
        }

    private:
        SqliteStore& store_;
        bool done_ = false;
    };

    void Exec(std::string_view sql) {
        char* error = nullptr;
        // sqlite3_exec needs a zero-terminated string, which a string_view does not promise.
        std::string text(sql);
        if (sqlite3_exec(db_, text.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
            std::string why = error ? error : "unknown error";
            sqlite3_free(error);
            throw StoreError(fmt::format("sqlite: {}", why));
        }
    }

    int VersionLocked() {
        // Looks for the table first, since selecting from a missing one is an error; a new file
        // counts as version 0.
        Statement probe(db_, "SELECT count(*) FROM sqlite_master WHERE name = 'schema_migrations'");
        if (!probe.Step() || probe.Int(0) == 0) return 0;
        Statement s(db_, "SELECT coalesce(max(version), 0) FROM schema_migrations");
        return s.Step() ? static_cast<int>(s.Int(0)) : 0;
    }

    void InsertToken(const std::string& tokenHash, const std::string& player, std::int64_t now) {
        Statement(db_, "INSERT INTO tokens (hash, player, created) VALUES (?, ?, ?)")
            .Bind(1, tokenHash).Bind(2, player).Bind(3, now).Step();
    }

    // Separate from GetSave because PutSave already holds mutex_, which cannot be locked twice by
    // one thread.
    std::optional<StoredSave> GetSaveLocked(const std::string& player) {
        Statement s(db_, "SELECT version, save, updated FROM saves WHERE player = ?");
        s.Bind(1, player);
        if (!s.Step()) return std::nullopt;
        return StoredSave{s.Int(0), s.Text(1), s.Int(2)};
    }

    sqlite3* db_ = nullptr;
    // One connection serves every thread; SQLite writes one transaction at a time anyway.
    std::mutex mutex_;
};

}  // namespace

std::unique_ptr<CloudStore> OpenSqliteStore(const std::filesystem::path& file) {
    auto store = std::make_unique<SqliteStore>(file);
    // If migrating fails, the exception destroys the store and closes the file, so no caller gets
    // a store with an old schema.
    store->Migrate();
    return store;
}

}  // namespace cloud
