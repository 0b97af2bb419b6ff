#include "support/database_rows.h"

#include <sqlite3.h>

#include <chrono>
#include <thread>

#include <gtest/gtest.h>

namespace cloud_test {
namespace {

bool IsSqlite(const std::string& url) { return url.rfind("sqlite:", 0) == 0; }

// The SQLite file of url, open for the test; closed when it goes.
struct SqliteFile {
    explicit SqliteFile(const std::string& url) {
        EXPECT_EQ(sqlite3_open(url.substr(7).c_str(), &db), SQLITE_OK) << url;
    }
    ~SqliteFile() { sqlite3_close(db); }
    SqliteFile(const SqliteFile&) = delete;
    SqliteFile& operator=(const SqliteFile&) = delete;
    sqlite3* db = nullptr;
};

}  // namespace

std::vector<std::string> Rows(const std::string& url, const std::string& sql) {
    std::vector<std::string> rows;
    if (IsSqlite(url)) {
        SqliteFile file(url);
        sqlite3_stmt* s = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(file.db, sql.c_str(), -1, &s, nullptr), SQLITE_OK) << sqlite3_errmsg(file.db);
        while (s && sqlite3_step(s) == SQLITE_ROW) {
            std::string row;
            for (int i = 0; i < sqlite3_column_count(s); ++i) {
                auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, i));
                row += (i ? " | " : "") + std::string(text ? text : "");
            }
            rows.push_back(row);
        }
        sqlite3_finalize(s);
        return rows;
    }
    try {
        pqxx::connection c(url);
        pqxx::nontransaction w(c);
        for (const auto& r : w.exec(sql)) {
            std::string row;
            for (const auto& field : r) row += (row.empty() ? "" : " | ") + std::string(field.c_str());
            rows.push_back(row);
        }
    } catch (const std::exception& e) {
        ADD_FAILURE() << sql << ": " << e.what();
    }
    return rows;
}

void RunScript(const std::string& url, const std::string& script) {
    if (IsSqlite(url)) {
        SqliteFile file(url);
        char* error = nullptr;
        EXPECT_EQ(sqlite3_exec(file.db, script.c_str(), nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
        sqlite3_free(error);
        return;
    }
    try {
        pqxx::connection c(url);
        pqxx::work w(c);
        w.exec(script);
        w.commit();
    } catch (const std::exception& e) {
        ADD_FAILURE() << e.what();
    }
}

WriteLock::WriteLock(const std::string& url, const std::string& table) {
    if (IsSqlite(url)) {
        EXPECT_EQ(sqlite3_open(url.substr(7).c_str(), &sqlite_), SQLITE_OK) << url;
        EXPECT_EQ(sqlite3_exec(sqlite_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(sqlite_);
        return;
    }
    connection_ = std::make_unique<pqxx::connection>(url);
    work_ = std::make_unique<pqxx::work>(*connection_);
    work_->exec("LOCK TABLE " + work_->quote_name(table) + " IN ACCESS EXCLUSIVE MODE");
}

WriteLock::~WriteLock() {
    try {
        Release();
    } catch (const std::exception& e) {
        ADD_FAILURE() << "the write lock: " << e.what();
    }
}

void WriteLock::Release() {
    if (sqlite_) {
        sqlite3_exec(sqlite_, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close(sqlite_);
        sqlite_ = nullptr;
    }
    if (work_) work_->commit();
    work_.reset();
}

bool WaitUntilWaitingOnLocks(const std::string& url, int n) {
    const std::string sql =
        "SELECT count(*) FROM pg_stat_activity WHERE datname = current_database() AND wait_event_type = 'Lock'";
    const std::vector<std::string> wanted{std::to_string(n)};
    for (int i = 0; i < 10'000; ++i) {
        if (Rows(url, sql) == wanted) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

}  // namespace cloud_test
