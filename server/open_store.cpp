#include "cloud_store.h"

#include <fmt/format.h>

#include "group_commit_store.h"
#include "postgres_store.h"
#include "sqlite_store.h"

namespace cloud {

namespace {

// PostgreSQL's pool and its writers, from the load runs in docs/cloud.md: a few groups
// committing at once keep the server's WAL writer busy, and the rest of the pool serves the
// token lookups that come before every save.
constexpr int kPostgresConnections = 16;
constexpr int kPostgresWriters = 4;

}  // namespace

std::unique_ptr<CloudStore> OpenStore(const std::string& url) {
    if (url.rfind("sqlite:", 0) == 0) {
        std::string path = url.substr(7);
        if (path.empty()) throw StoreError("sqlite: needs a file, as in sqlite:/var/lib/tiletrio/cloud.db");
        return std::make_unique<GroupCommitStore>(OpenSqliteStore(path), GroupCommitOptions{1});
    }
    if (url.rfind("postgresql://", 0) == 0 || url.rfind("postgres://", 0) == 0)
        return std::make_unique<GroupCommitStore>(OpenPostgresStore(url, kPostgresConnections),
                                                  GroupCommitOptions{kPostgresWriters});
    throw StoreError("--db takes sqlite:PATH or postgresql://USER@HOST:PORT/DATABASE");
}

}  // namespace cloud
