#pragma once
// A real PostgreSQL server for the tests: a new cluster in a temporary folder (Debian's initdb
// and pg_ctl, run as the "postgres" user when the tests run as root), listening on a free
// loopback port, stopped and removed at the end.
#include <string>
#include <vector>

namespace cloud_test {

class PostgresCluster {
public:
    PostgresCluster() = default;
    ~PostgresCluster();
    PostgresCluster(const PostgresCluster&) = delete;
    PostgresCluster& operator=(const PostgresCluster&) = delete;

    /// Starts the server; false with a reason in error when it cannot.
    bool Start(std::string& error);
    /// Stops the server (fast shutdown: clients are cut off) and starts it again on the same
    /// port, as an operator's restart does; false when it did not go.
    bool Stop();
    bool Resume();
    /// A new empty database on the server; its connection address.
    std::string NewDatabase(const std::string& name);

private:
    std::string bin_, dir_;
    int port_ = 0;
    bool running_ = false;
};

/// The one cluster of a test program, started on first use and stopped at exit; null (with the
/// test failed) when it cannot start.
PostgresCluster* SharedCluster();

/// A loopback port that nothing listens on at the moment.
int FreePort();

/// Runs argv (no shell), waits, returns its exit status (-1 when it could not start).
int RunProgram(const std::vector<std::string>& argv);

}  // namespace cloud_test
