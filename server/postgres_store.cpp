#include "postgres_store.h"

#include <poll.h>

#include <algorithm>
#include <chrono>
#include <numeric>
#include <string_view>
#include <vector>

#include <fmt/format.h>
#include <pqxx/pqxx>

#include "connection_pool.h"
#include "store_queries.h"
#include "store_schema.h"

namespace cloud {
namespace {

constexpr schema::Database kDatabase = schema::Database::kPostgres;

// The name a statement is prepared under on every connection: its place in the list.
std::string Prepared(std::string_view sql) {
    auto at = std::find(queries::kAll.begin(), queries::kAll.end(), sql);
    return "q" + std::to_string(at - queries::kAll.begin());
}

// Any number that no other part of the database uses for an advisory lock: instances that start
// together take turns at migrating.
constexpr long kMigrationLock = 7262001;

// An idle connection has nothing to read unless the server hung up on it (a restart, a
// failover): such a one is opened afresh before use instead of being found dead by a failing
// BEGIN (where libpqxx 6 also loses the result it was reading).
bool HungUp(const pqxx::connection& c) {
    const int fd = c.sock();
    if (fd < 0) return true;
    pollfd p{fd, POLLIN, 0};
    return ::poll(&p, 1, 0) != 0;
}

class PostgresStore final : public CloudStore {
public:
    PostgresStore(std::string url, int connections, std::chrono::milliseconds poolWait)
        : url_(std::move(url)), idle_("postgresql", poolWait) {
        for (int i = 0; i < connections; ++i) idle_.Give(Connect());
    }

    void Migrate() override {
        Run([&](pqxx::work& w) {
            w.exec_params("SELECT pg_advisory_xact_lock($1)", kMigrationLock);
            w.exec(schema::ForDatabase(kDatabase, schema::kCreateRecord));
            const int at = w.exec(std::string(schema::kRecordedVersion))[0][0].as<int>();
            for (int v = at + 1; v <= schema::kNewest; ++v) {
                w.exec(schema::Migration(kDatabase, v));
                w.exec_params(queries::Numbered(schema::ForDatabase(kDatabase, schema::kRecordVersion)), v);
            }
            w.commit();
        });
    }

    int SchemaVersion() override {
        int version = 0;
        Run([&](pqxx::work& w) {
            if (w.exec("SELECT to_regclass('schema_migrations') IS NOT NULL")[0][0].as<bool>())
                version = w.exec(std::string(schema::kRecordedVersion))[0][0].as<int>();
        });
        return version;
    }

    void CreatePlayer(const std::string& player, const std::string& tokenHash,
                      std::int64_t now) override {
        Run([&](pqxx::work& w) {
            w.exec_prepared(Prepared(queries::kInsertPlayer), player, now);
            w.exec_prepared(Prepared(queries::kInsertToken), tokenHash, player, now);
            w.commit();
        });
    }

    std::optional<std::string> PlayerOfToken(const std::string& tokenHash) override {
        std::optional<std::string> player;
        // One statement needs no transaction around it: one round trip instead of three.
        Run<pqxx::nontransaction>([&](pqxx::nontransaction& w) {
            auto r = w.exec_prepared(Prepared(queries::kPlayerOfToken), tokenHash);
            if (!r.empty()) player = r[0][0].as<std::string>();
        });
        return player;
    }

    std::optional<StoredSave> GetSave(const std::string& player) override {
        std::optional<StoredSave> save;
        Run<pqxx::nontransaction>([&](pqxx::nontransaction& w) { save = Read(w, player); });
        return save;
    }

    PutResult PutSave(const std::string& player, std::int64_t ifMatch, const std::string& save,
                      std::int64_t now) override {
        return PutSaves({SaveWrite{player, ifMatch, save, now}}).front();
    }

    std::vector<PutResult> PutSaves(const std::vector<SaveWrite>& writes) override {
        // Rows are locked in the order of their players (a player's own writes keep theirs), so
        // two groups committing at once never hold each other's rows: no deadlock to wait out.
        std::vector<std::size_t> order(writes.size());
        std::iota(order.begin(), order.end(), std::size_t{0});
        std::stable_sort(order.begin(), order.end(),
                         [&](std::size_t a, std::size_t b) { return writes[a].player < writes[b].player; });
        std::vector<PutResult> results;
        Run([&](pqxx::work& w) {
            results.assign(writes.size(), PutResult{});
            bool anyWritten = false;
            for (std::size_t i : order) {
                const SaveWrite& s = writes[i];
                // The row lock makes a second writer of the same version wait for the first and
                // then find the version moved on: exactly one of them writes.
                pqxx::result r = s.ifMatch == 0
                    ? w.exec_prepared(Prepared(queries::kInsertFirstSave), s.player, s.save, s.now)
                    : w.exec_prepared(Prepared(queries::kUpdateSave), s.save, s.now, s.player, s.ifMatch);
                PutResult& result = results[i];
                if (r.affected_rows() == 1) {
                    result.written = true;
                    result.version = s.ifMatch + 1;
                    anyWritten = true;
                    continue;
                }
                result.current = Read(w, s.player);
                result.version = result.current ? result.current->version : 0;
            }
            if (anyWritten) w.commit();
        });
        return results;
    }

    bool AddDailyResult(const std::string& day, const std::string& player, std::int64_t seconds,
                        std::int64_t boosters, std::int64_t now) override {
        bool added = false;
        Run([&](pqxx::work& w) {
            added = w.exec_prepared(Prepared(queries::kInsertDailyResult), day, player, seconds, boosters, now)
                        .affected_rows() == 1;
            w.commit();
        });
        return added;
    }

    DailyFigures GetDailyFigures(const std::string& day, const std::string& player) override {
        DailyFigures f;
        Run([&](pqxx::work& w) {
            f = DailyFigures{};
            f.players = w.exec_prepared(Prepared(queries::kDailyPlayers), day)[0][0].as<std::int64_t>();
            if (f.players > 0) {
                auto middle = w.exec_prepared(Prepared(queries::kDailySecondsAt), day, (f.players - 1) / 2);
                if (!middle.empty()) f.medianSeconds = middle[0][0].as<std::int64_t>();
            }
            auto mine = w.exec_prepared(Prepared(queries::kDailyMine), day, player);
            if (!mine.empty()) {
                f.yourSeconds = mine[0][0].as<std::int64_t>();
                f.slowerThanYou = w.exec_prepared(Prepared(queries::kDailySlower), day, *f.yourSeconds)[0][0].as<std::int64_t>();
            }
        });
        return f;
    }

    bool CreateTransfer(const std::string& codeHash, const std::string& player, std::int64_t expires,
                        std::int64_t now) override {
        bool made = false;
        Run([&](pqxx::work& w) {
            w.exec_prepared(Prepared(queries::kRemoveExpiredTransfers), now);
            made = w.exec_prepared(Prepared(queries::kInsertTransfer), codeHash, player, expires).affected_rows() == 1;
            // A clash rolls back, old codes and all: nothing changed.
            if (made) w.commit();
        });
        return made;
    }

    std::optional<std::string> ClaimTransfer(const std::string& codeHash,
                                             const std::string& newTokenHash,
                                             std::int64_t now) override {
        std::optional<std::string> player;
        Run([&](pqxx::work& w) {
            player.reset();
            auto r = w.exec_prepared(Prepared(queries::kClaimTransfer), codeHash, now);
            if (r.empty()) return;
            player = r[0][0].as<std::string>();
            w.exec_prepared(Prepared(queries::kInsertToken), newTokenHash, *player, now);
            w.commit();
        });
        return player;
    }

private:
    std::unique_ptr<pqxx::connection> Connect() {
        try {
            auto c = std::make_unique<pqxx::connection>(url_);
            for (std::string_view sql : queries::kAll) c->prepare(Prepared(sql), queries::Numbered(sql));
            return c;
        } catch (const std::exception& e) {
            throw StoreError(fmt::format("postgresql: cannot connect: {}", e.what()));
        }
    }

    static std::optional<StoredSave> Read(pqxx::transaction_base& w, const std::string& player) {
        auto r = w.exec_prepared(Prepared(queries::kReadSave), player);
        if (r.empty()) return std::nullopt;
        return StoredSave{r[0][0].as<std::int64_t>(), r[0][1].as<std::string>(),
                          r[0][2].as<std::int64_t>()};
    }

    // Runs body in a transaction (a Tx) on a pooled connection, waiting for one no longer than
    // the pool's wait (StoreBusy). A connection that broke is dropped and the body tried once
    // more on a fresh one (the first try cannot have committed then).
    template <typename Tx = pqxx::work, typename Body>
    void Run(Body&& body) {
        for (int attempt = 0;; ++attempt) {
            std::unique_ptr<pqxx::connection> c = idle_.Take();
            try {
                if (c && HungUp(*c)) c.reset();
                if (!c) c = Connect();
                {
                    Tx w(*c);
                    body(w);
                }
                idle_.Give(std::move(c));
                return;
            } catch (const pqxx::broken_connection& e) {
                idle_.Give(nullptr);
                if (attempt >= 1) throw StoreError(fmt::format("postgresql: {}", e.what()));
            } catch (const StoreError&) {
                idle_.Give(nullptr);
                throw;
            } catch (const std::exception& e) {
                idle_.Give(std::move(c));
                throw StoreError(fmt::format("postgresql: {}", e.what()));
            }
        }
    }

    std::string url_;
    // An empty slot stands for a connection to open again on its next use.
    ConnectionPool<std::unique_ptr<pqxx::connection>> idle_;
};

}  // namespace

std::unique_ptr<CloudStore> OpenPostgresStore(const std::string& url, int connections, StoreOptions options) {
    auto store = std::make_unique<PostgresStore>(url, connections, options.poolWait);
    store->Migrate();
    return store;
}

}  // namespace cloud
