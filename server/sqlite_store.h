#pragma once
// The embedded back end: one SQLite file in WAL mode with synchronous=FULL, so an answered write
// survives a kill of the service or of the machine.
#include <filesystem>
#include <memory>

#include "cloud_store.h"

namespace cloud {

/// options.poolWait bounds the wait for a reading connection and for the writer.
std::unique_ptr<CloudStore> OpenSqliteStore(const std::filesystem::path& file, StoreOptions options = {});

}  // namespace cloud
