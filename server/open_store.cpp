#include "cloud_store.h"

#include <fmt/format.h>

#include "group_commit_store.h"
#include "postgres_store.h"
#include "sqlite_store.h"

namespace cloud {

namespace {

// PostgreSQL's pool and its writers, from load runs at 1000 players (docs/cloud.md): 8 groups
// committing at once over a pool of 32 made about 22 000 saves a second where 4 over 16 made
// 16 000; the rest of the pool serves the token lookups that come before every save.
constexpr int kPostgresConnections = 32;
constexpr int kPostgresWriters = 8;

}  // namespace

std::unique_ptr<CloudStore> OpenStore(const std::string& url, StoreOptions options) {
    if (url.rfind("sqlite:", 0) == 0) {
        std::string path = url.substr(7);
        if (path.empty()) throw StoreError("sqlite: needs a file, as in sqlite:/var/lib/tiletrio/cloud.db");
        return std::make_unique<GroupCommitStore>(OpenSqliteStore(path, options), GroupCommitOptions{1});
    }
    if (url.rfind("postgresql://", 0) == 0 || url.rfind("postgres://", 0) == 0)
        return std::make_unique<GroupCommitStore>(OpenPostgresStore(url, kPostgresConnections, options),
                                                  GroupCommitOptions{kPostgresWriters});
    throw StoreError("--db takes sqlite:PATH or postgresql://USER@HOST:PORT/DATABASE");
}

}  // namespace cloud
