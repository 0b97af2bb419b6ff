/*
 * Picks the back end by the address's prefix: SQLite gets the bare path, PostgreSQL the whole
 * address, and anything else throws.
 */
#include "cloud_store.h"

#include <fmt/format.h>

#include "postgres_store.h"
#include "sqlite_store.h"

namespace cloud {

std::unique_ptr<CloudStore> OpenStore(const std::string& url) {
    if (url.rfind("sqlite:", 0) == 0) {
        // "sqlite:" is 7 characters long, so "sqlite:a.db" gives "a.db".
        std::string path = url.substr(7);
        if (path.empty()) throw StoreError("sqlite: needs a file, as in sqlite:/var/lib/tiletrio/cloud.db");
        return OpenSqliteStore(path);
    }
    if (url.rfind("postgresql://", 0) == 0 || url.rfind("postgres://", 0) == 0) return OpenPostgresStore(url);
    throw StoreError("--db takes sqlite:PATH or postgresql://USER@HOST:PORT/DATABASE");
}

}  // namespace cloud
