#include "sqlite_store.h"

#include <sqlite3.h>

#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <string_view>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "connection_pool.h"
#include "store_queries.h"
#include "store_schema.h"

namespace cloud {
namespace {

constexpr schema::Database kDatabase = schema::Database::kSqlite;

// One connection and the statements it has prepared: the service runs the same few statements
// over and over, and preparing one costs more than running it.
class Connection {
public:
    explicit Connection(sqlite3* db) : db_(db) {}
    ~Connection() {
        for (auto& [sql, stmt] : prepared_) sqlite3_finalize(stmt);
        sqlite3_close(db_);
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    sqlite3* Db() const { return db_; }
    /// sql prepared on this connection, once; throws StoreError when it does not compile.
    sqlite3_stmt* Prepared(std::string_view sql) {
        auto found = prepared_.find(sql);
        if (found != prepared_.end()) return found->second;
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v3(db_, sql.data(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT, &stmt,
                               nullptr) != SQLITE_OK)
            throw StoreError(fmt::format("sqlite: {}", sqlite3_errmsg(db_)));
        prepared_.emplace(std::string(sql), stmt);
        return stmt;
    }

private:
    sqlite3* db_;
    std::map<std::string, sqlite3_stmt*, std::less<>> prepared_;
};

// One run of a prepared statement: bound, stepped, then reset for its next use.
class Statement {
public:
    Statement(Connection& c, std::string_view sql) : stmt_(c.Prepared(sql)) {}
    ~Statement() {
        sqlite3_reset(stmt_);
        sqlite3_clear_bindings(stmt_);
    }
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
    sqlite3_stmt* stmt_;
};

// Pages kept in memory per connection, and the file mapped for reading: with a million players
// the tables' upper levels stay in memory and a lookup reads one page or none.
constexpr std::string_view kCachePragmas = "PRAGMA cache_size=-32768; PRAGMA mmap_size=268435456";

// Opens one connection to file; throws StoreError with the reason when it cannot.
std::unique_ptr<Connection> OpenConnection(const std::filesystem::path& file, int flags) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(file.string().c_str(), &db, flags | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
        std::string why = db ? sqlite3_errmsg(db) : "out of memory";
        sqlite3_close(db);
        throw StoreError(fmt::format("cannot open {}: {}", file.string(), why));
    }
    // Another instance or a backup may hold the file for a moment: wait rather than fail.
    sqlite3_busy_timeout(db, 5000);
    return std::make_unique<Connection>(db);
}

void Exec(sqlite3* db, std::string_view sql) {
    char* error = nullptr;
    std::string text(sql);
    if (sqlite3_exec(db, text.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
        std::string why = error ? error : "unknown error";
        sqlite3_free(error);
        throw StoreError(fmt::format("sqlite: {}", why));
    }
}

std::optional<StoredSave> ReadSave(Connection& c, const std::string& player) {
    Statement s(c, queries::kReadSave);
    s.Bind(1, player);
    if (!s.Step()) return std::nullopt;
    return StoredSave{s.Int(0), s.Text(1), s.Int(2)};
}

// Connections that only read. In WAL mode they read the last commit while the writer syncs
// the next one, so a token's lookup never waits for someone else's save to reach the disk.
class Readers {
public:
    Readers(const std::filesystem::path& file, int count, std::chrono::milliseconds wait) : idle_("sqlite", wait) {
        for (int i = 0; i < count; ++i) {
            all_.push_back(OpenConnection(file, SQLITE_OPEN_READWRITE));
            Exec(all_.back()->Db(), "PRAGMA query_only=1");
            Exec(all_.back()->Db(), kCachePragmas);
            idle_.Give(all_.back().get());
        }
    }

    /// Runs read(connection) on an idle connection, waiting for one (StoreBusy when none came).
    template <typename Read>
    auto With(Read&& read) {
        Connection* c = idle_.Take();
        struct Back {
            ConnectionPool<Connection*>& pool;
            Connection* c;
            ~Back() { pool.Give(c); }
        } back{idle_, c};
        return read(*c);
    }

private:
    std::vector<std::unique_ptr<Connection>> all_;  // owns them; idle_ lends them out
    ConnectionPool<Connection*> idle_;
};

constexpr int kReaders = 4;


class SqliteStore final : public CloudStore {
public:
    SqliteStore(const std::filesystem::path& file, StoreOptions options) : writerWait_(options.poolWait) {
        std::error_code ec;
        if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
        writer_ = OpenConnection(file, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
        db_ = writer_->Db();
        {
            // Switching a new file to WAL needs it to itself for a moment, and SQLite does not
            // wait for that: instances starting together take turns.
            for (int attempt = 0;; ++attempt) {
                try {
                    Exec(db_, "PRAGMA journal_mode=WAL");
                    break;
                } catch (const StoreError&) {
                    if (attempt >= 200) throw;
                    std::this_thread::sleep_for(std::chrono::milliseconds(25));
                }
            }
            Exec(db_, "PRAGMA synchronous=FULL");
            Exec(db_, "PRAGMA foreign_keys=ON");
            Exec(db_, kCachePragmas);
            readers_ = std::make_unique<Readers>(file, kReaders, options.poolWait);
        }
    }

    void Migrate() override {
        auto lock = Writer();
        Transaction tx(*this);
        Exec(db_, schema::ForDatabase(kDatabase, schema::kCreateRecord));
        for (int v = VersionLocked() + 1; v <= schema::kNewest; ++v) {
            Exec(db_, schema::Migration(kDatabase, v));
            Statement(*writer_, schema::ForDatabase(kDatabase, schema::kRecordVersion)).Bind(1, std::int64_t{v}).Step();
        }
        tx.Commit();
    }

    int SchemaVersion() override {
        auto lock = Writer();
        return VersionLocked();
    }

    void CreatePlayer(const std::string& player, const std::string& tokenHash,
                      std::int64_t now) override {
        auto lock = Writer();
        Transaction tx(*this);
        Statement(*writer_, queries::kInsertPlayer).Bind(1, player).Bind(2, now).Step();
        Statement(*writer_, queries::kInsertToken).Bind(1, tokenHash).Bind(2, player).Bind(3, now).Step();
        tx.Commit();
    }

    std::optional<std::string> PlayerOfToken(const std::string& tokenHash) override {
        return readers_->With([&](Connection& c) -> std::optional<std::string> {
            Statement s(c, queries::kPlayerOfToken);
            s.Bind(1, tokenHash);
            if (!s.Step()) return std::nullopt;
            return s.Text(0);
        });
    }

    std::optional<StoredSave> GetSave(const std::string& player) override {
        return readers_->With([&](Connection& c) { return ReadSave(c, player); });
    }

    PutResult PutSave(const std::string& player, std::int64_t ifMatch, const std::string& save,
                      std::int64_t now) override {
        return PutSaves({SaveWrite{player, ifMatch, save, now}}).front();
    }

    std::vector<PutResult> PutSaves(const std::vector<SaveWrite>& writes) override {
        auto lock = Writer();
        Transaction tx(*this);
        std::vector<PutResult> results;
        results.reserve(writes.size());
        bool anyWritten = false;
        for (const SaveWrite& w : writes) {
            results.push_back(PutLocked(w));
            anyWritten = anyWritten || results.back().written;
        }
        // Nothing written: the transaction rolls back and costs no sync.
        if (anyWritten) tx.Commit();
        return results;
    }

    bool AddDailyResult(const std::string& day, const std::string& player, std::int64_t seconds,
                        std::int64_t boosters, std::int64_t now) override {
        auto lock = Writer();
        Transaction tx(*this);
        Statement(*writer_, queries::kInsertDailyResult).Bind(1, day).Bind(2, player).Bind(3, seconds).Bind(4, boosters).Bind(5, now).Step();
        const bool added = sqlite3_changes(db_) == 1;
        if (added) tx.Commit();
        return added;
    }

    DailyFigures GetDailyFigures(const std::string& day, const std::string& player) override {
        return readers_->With([&](Connection& db) {
            // One read transaction: the count, the middle and the player's place see one state.
            Exec(db.Db(), "BEGIN");
            struct End {
                sqlite3* db;
                ~End() { sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr); }
            } end{db.Db()};
            DailyFigures f;
            Statement count(db, queries::kDailyPlayers);
            count.Bind(1, day);
            if (count.Step()) f.players = count.Int(0);
            if (f.players > 0) {
                Statement middle(db, queries::kDailySecondsAt);
                middle.Bind(1, day).Bind(2, (f.players - 1) / 2);
                if (middle.Step()) f.medianSeconds = middle.Int(0);
            }
            Statement mine(db, queries::kDailyMine);
            mine.Bind(1, day).Bind(2, player);
            if (mine.Step()) {
                f.yourSeconds = mine.Int(0);
                Statement slower(db, queries::kDailySlower);
                slower.Bind(1, day).Bind(2, *f.yourSeconds);
                if (slower.Step()) f.slowerThanYou = slower.Int(0);
            }
            return f;
        });
    }

    bool CreateTransfer(const std::string& codeHash, const std::string& player, std::int64_t expires,
                        std::int64_t now) override {
        auto lock = Writer();
        Transaction tx(*this);
        Statement(*writer_, queries::kRemoveExpiredTransfers).Bind(1, now).Step();
        Statement(*writer_, queries::kInsertTransfer).Bind(1, codeHash).Bind(2, player).Bind(3, expires).Step();
        // A clash rolls back, old codes and all: nothing changed.
        const bool made = sqlite3_changes(db_) == 1;
        if (made) tx.Commit();
        return made;
    }

    std::optional<std::string> ClaimTransfer(const std::string& codeHash,
                                             const std::string& newTokenHash,
                                             std::int64_t now) override {
        auto lock = Writer();
        Transaction tx(*this);
        Statement s(*writer_, queries::kClaimTransfer);
        s.Bind(1, codeHash).Bind(2, now);
        if (!s.Step()) return std::nullopt;
        std::string player = s.Text(0);
        while (s.Step()) {
        }
        Statement(*writer_, queries::kInsertToken).Bind(1, newTokenHash).Bind(2, player).Bind(3, now).Step();
        tx.Commit();
        return player;
    }

private:
    // BEGIN IMMEDIATE takes the write lock at once, so two instances never both read a version
    // and then both write on it.
    class Transaction {
    public:
        explicit Transaction(SqliteStore& s) : store_(s) { Exec(store_.db_, "BEGIN IMMEDIATE"); }
        ~Transaction() {
            if (!done_) sqlite3_exec(store_.db_, "ROLLBACK", nullptr, nullptr, nullptr);
        }
        void Commit() {
            Exec(store_.db_, "COMMIT");
            done_ = true;
        }

    private:
        SqliteStore& store_;
        bool done_ = false;
    };

    int VersionLocked() {
        Statement probe(*writer_, "SELECT count(*) FROM sqlite_master WHERE name = 'schema_migrations'");
        if (!probe.Step() || probe.Int(0) == 0) return 0;
        Statement s(*writer_, schema::kRecordedVersion);
        return s.Step() ? static_cast<int>(s.Int(0)) : 0;
    }

    // The conditional write of one save inside the open transaction; a write that does not
    // apply leaves the rest of the transaction as it was.
    PutResult PutLocked(const SaveWrite& w) {
        if (w.ifMatch == 0)
            Statement(*writer_, queries::kInsertFirstSave).Bind(1, w.player).Bind(2, w.save).Bind(3, w.now).Step();
        else
            Statement(*writer_, queries::kUpdateSave).Bind(1, w.save).Bind(2, w.now).Bind(3, w.player).Bind(4, w.ifMatch).Step();
        PutResult result;
        if (sqlite3_changes(db_) == 1) {
            result.written = true;
            result.version = w.ifMatch + 1;
            return result;
        }
        result.current = ReadSave(*writer_, w.player);
        result.version = result.current ? result.current->version : 0;
        return result;
    }

    // The writer, for the caller's transaction: a pool of one, waited for as long as the readers'
    // pool (a write stuck on the disk or on another process's lock makes the rest 503, not pile up).
    std::unique_lock<std::timed_mutex> Writer() {
        std::unique_lock lock(mutex_, writerWait_);
        if (!lock) throw StoreBusy(fmt::format("sqlite: the writer stayed busy for {} ms", writerWait_.count()));
        return lock;
    }

    std::unique_ptr<Connection> writer_;  // the one writer; reads inside its transactions too
    sqlite3* db_ = nullptr;               // writer_'s
    // Writes take turns on the writer connection; SQLite writes one transaction at a time anyway.
    std::timed_mutex mutex_;
    const std::chrono::milliseconds writerWait_;
    std::unique_ptr<Readers> readers_;
};

}  // namespace

std::unique_ptr<CloudStore> OpenSqliteStore(const std::filesystem::path& file, StoreOptions options) {
    auto store = std::make_unique<SqliteStore>(file, options);
    store->Migrate();
    return store;
}

}  // namespace cloud
