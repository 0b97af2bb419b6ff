#pragma once
// The tests' own look into a store's database, beside the store: statements run on a
// connection of the test's (SQLite's C API, libpqxx), never through the store under test.
#include <memory>
#include <string>
#include <vector>

#include <pqxx/pqxx>

struct sqlite3;

namespace cloud_test {

/// Runs sql on the database at url (as --db takes it) and gives each row's columns joined by
/// " | "; a test failure (and what was read) when it does not run.
std::vector<std::string> Rows(const std::string& url, const std::string& sql);

/// Runs a script of several statements on the database at url; a test failure when it does
/// not run whole.
void RunScript(const std::string& url, const std::string& script);

/// A lock the test holds in the database at url, from a connection of its own, that makes every
/// write to table wait until Release (or the lock's end): PostgreSQL locks the table; SQLite,
/// which has one writer for the whole file, takes the file's write lock.
class WriteLock {
public:
    WriteLock(const std::string& url, const std::string& table);
    ~WriteLock();
    WriteLock(const WriteLock&) = delete;
    WriteLock& operator=(const WriteLock&) = delete;
    void Release();

private:
    sqlite3* sqlite_ = nullptr;
    std::unique_ptr<pqxx::connection> connection_;
    std::unique_ptr<pqxx::work> work_;
};

/// Until n connections to the PostgreSQL database at url wait on a lock (at most 10 s); false
/// when they never did.
bool WaitUntilWaitingOnLocks(const std::string& url, int n);

}  // namespace cloud_test
