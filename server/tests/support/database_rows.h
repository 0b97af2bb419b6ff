#pragma once
// The tests' own look into a store's database, beside the store: statements run on a
// connection of the test's (SQLite's C API, libpqxx), never through the store under test.
#include <string>
#include <vector>

namespace cloud_test {

/// Runs sql on the database at url (as --db takes it) and gives each row's columns joined by
/// " | "; a test failure (and what was read) when it does not run.
std::vector<std::string> Rows(const std::string& url, const std::string& sql);

/// Runs a script of several statements on the database at url; a test failure when it does
/// not run whole.
void RunScript(const std::string& url, const std::string& script);

}  // namespace cloud_test
