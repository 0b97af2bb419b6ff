#pragma once
// The two back ends every service test runs on: a fresh SQLite file, and a fresh database on
// the tests' own PostgreSQL server.
#include <filesystem>
#include <memory>
#include <string>

#include <unistd.h>

#include <gtest/gtest.h>

#include "server/cloud_store.h"
#include "support/postgres_cluster.h"

namespace cloud_test {

inline const char* const kBackends[] = {"sqlite", "postgresql"};

/// A new, empty database of the back end, as the address --db takes; empty (test failed) when
/// the back end cannot be had.
inline std::string NewDatabaseUrl(const std::string& backend, const std::string& name) {
    if (backend == "sqlite") {
        auto dir = std::filesystem::temp_directory_path() / ("tiletrio-cloud-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        auto file = dir / (name + ".db");
        for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(file.string() + suffix);
        return "sqlite:" + file.string();
    }
    PostgresCluster* cluster = SharedCluster();
    return cluster ? cluster->NewDatabase(name) : std::string();
}

/// As NewDatabaseUrl, under a name of its own at each call ("prefix_1", "prefix_2", …).
inline std::string NextDatabaseUrl(const std::string& backend, const std::string& prefix) {
    static int made = 0;
    return NewDatabaseUrl(backend, prefix + "_" + std::to_string(++made));
}

}  // namespace cloud_test
