#pragma once
// The back end for when players outgrow one machine: PostgreSQL, shared by any number of service
// instances behind a load balancer (the service holds no state of its own but rate counters).
#include <memory>
#include <string>

#include "cloud_store.h"

namespace cloud {

/// url: a libpq connection address ("postgresql://user@host:port/db"). Keeps a pool of
/// connections (a request waits options.poolWait at most for one) and opens a broken one again
/// on its next use.
std::unique_ptr<CloudStore> OpenPostgresStore(const std::string& url, int connections = 8, StoreOptions options = {});

}  // namespace cloud
