// What keeps a request's cost the same with a million players as with a thousand: every
// statement the back ends run finds its rows by an index (each database's own plan says so), and
// transfer codes do not pile up.
#include <string>

#include <gtest/gtest.h>
#include <pqxx/pqxx>

#include "server/store_queries.h"
#include "support/backends.h"
#include "support/database_rows.h"

namespace {

class StoreIndexTest : public testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        url_ = cloud_test::NextDatabaseUrl(GetParam(), "index");
        ASSERT_FALSE(url_.empty());
        store_ = cloud::OpenStore(url_);
    }

    std::vector<std::string> Rows(const std::string& sql) { return cloud_test::Rows(url_, sql); }

    std::string url_;
    std::unique_ptr<cloud::CloudStore> store_;
};

TEST_P(StoreIndexTest, EveryStatementFindsItsRowsByAnIndex) {
    for (std::string_view query : cloud::queries::kAll) {
        SCOPED_TRACE(std::string(query));
        std::string plan;
        if (GetParam() == "sqlite") {
            for (const std::string& row : Rows("EXPLAIN QUERY PLAN " + std::string(query))) plan += row + "\n";
            // "SCAN t" reads the whole table (or, with an index, the whole index); "SEARCH t
            // USING …" finds the rows.
            EXPECT_EQ(plan.find("SCAN"), std::string::npos) << plan;
        } else {
            // With sequential scans priced out the planner takes any index there is, so a
            // sequential scan left in the plan means there is none to take. The generic plan is
            // the one a prepared statement runs whatever its parameters.
            const std::string numbered = cloud::queries::Numbered(query);
            int parameters = 0;
            for (char ch : query) parameters += ch == '?';
            std::string nulls;
            for (int i = 0; i < parameters; ++i) nulls += i ? ", NULL" : "NULL";
            pqxx::connection c(url_);
            pqxx::nontransaction w(c);
            w.exec("SET enable_seqscan = off");
            w.exec("SET plan_cache_mode = force_generic_plan");
            w.exec("PREPARE q AS " + numbered);
            for (const auto& r : w.exec("EXPLAIN EXECUTE q" + (parameters ? "(" + nulls + ")" : std::string())))
                plan += std::string(r[0].c_str()) + "\n";
            EXPECT_EQ(plan.find("Seq Scan"), std::string::npos) << plan;
        }
    }
}

TEST_P(StoreIndexTest, ClaimedAndExpiredCodesAreClearedAway) {
    store_->CreatePlayer("p", "p-token", 1);
    constexpr int kOld = 40;
    for (int i = 0; i < kOld; ++i) store_->CreateTransfer("old-" + std::to_string(i), "p", 1000, 10);
    store_->CreateTransfer("claimed", "p", 5000, 10);
    ASSERT_EQ(store_->ClaimTransfer("claimed", "new-token", 20), "p");
    EXPECT_EQ(Rows("SELECT count(*) FROM transfers"), std::vector<std::string>{std::to_string(kOld)});
    // A day later every new code takes a few expired ones with it, never one still valid.
    for (int i = 0; i < 3; ++i) store_->CreateTransfer("new-" + std::to_string(i), "p", 90000, 2000);
    EXPECT_EQ(Rows("SELECT count(*) FROM transfers"), std::vector<std::string>{"3"});
    EXPECT_EQ(store_->ClaimTransfer("new-1", "newer-token", 2100), "p");
}

INSTANTIATE_TEST_SUITE_P(Backends, StoreIndexTest, testing::Values(std::string("sqlite"), std::string("postgresql")),
                         [](const testing::TestParamInfo<std::string>& p) { return p.param; });

}  // namespace
