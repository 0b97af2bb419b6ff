// Group commit on both back ends: a group's saves each stand on their own version (a conflict
// in the middle leaves the others written, a player's two saves apply in order), a transaction
// that fails writes nothing, and saves that wait together share one commit in which a save the
// database refuses fails alone; a group that gets no connection in time fails whole at once.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include <gtest/gtest.h>

#include "server/group_commit_store.h"
#include "server/postgres_store.h"
#include "support/backends.h"
#include "support/database_rows.h"
#include "support/forwarding_store.h"

namespace {

using cloud::PutResult;
using cloud::SaveWrite;

class GroupCommitTest : public testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        url_ = cloud_test::NextDatabaseUrl(GetParam(), "group");
        ASSERT_FALSE(url_.empty());
        store_ = cloud::OpenStore(url_);
        for (const char* p : {"a", "b", "c", "d"}) store_->CreatePlayer(p, std::string(p) + "-token", 1);
    }

    std::string url_;
    std::unique_ptr<cloud::CloudStore> store_;
};

struct Expected {
    bool written;
    std::int64_t version;
};

TEST_P(GroupCommitTest, EachSaveOfAGroupStandsOnItsOwnVersion) {
    // Before each group: a, b and c at version 1 ("one"), d with nothing saved.
    struct Case {
        const char* name;
        std::vector<SaveWrite> group;
        std::vector<Expected> results;
        std::vector<std::pair<std::string, std::int64_t>> stored;  // player -> version after
    };
    const Case cases[] = {
        {"a conflict in the middle",
         {{"a", 1, R"({"n":2})", 5}, {"b", 7, R"({"n":2})", 5}, {"c", 1, R"({"n":2})", 5}},
         {{true, 2}, {false, 1}, {true, 2}},
         {{"a", 2}, {"b", 1}, {"c", 2}}},
        {"a player's two saves in order",
         {{"d", 0, R"({"n":1})", 5}, {"d", 1, R"({"n":2})", 5}, {"a", 1, R"({"n":2})", 5}},
         {{true, 1}, {true, 2}, {true, 2}},
         {{"d", 2}, {"a", 2}}},
        {"a player's two saves out of order",
         {{"d", 1, R"({"n":2})", 5}, {"d", 0, R"({"n":1})", 5}},
         {{false, 0}, {true, 1}},
         {{"d", 1}}},
        {"two saves on one version",
         {{"b", 1, R"({"n":2})", 5}, {"b", 1, R"({"n":3})", 5}},
         {{true, 2}, {false, 2}},
         {{"b", 2}}},
        {"nothing written", {{"a", 9, R"({"n":2})", 5}, {"c", 0, R"({"n":2})", 5}}, {{false, 1}, {false, 1}}, {{"a", 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        for (const char* p : {"a", "b", "c"}) ASSERT_TRUE(store_->PutSave(p, 0, R"({"n":1})", 1).written);
        std::vector<PutResult> results = store_->PutSaves(c.group);
        ASSERT_EQ(results.size(), c.results.size());
        for (std::size_t i = 0; i < results.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(results[i].written, c.results[i].written);
            EXPECT_EQ(results[i].version, c.results[i].version);
            // A save not written comes back with what is stored, for the player to choose.
            if (!results[i].written && results[i].version > 0) {
                ASSERT_TRUE(results[i].current);
                EXPECT_EQ(results[i].current->version, results[i].version);
            }
        }
        for (const auto& [player, version] : c.stored) {
            auto save = store_->GetSave(player);
            ASSERT_TRUE(save) << player;
            EXPECT_EQ(save->version, version) << player;
        }
        // The last write that was made is the one stored.
        for (std::size_t i = c.group.size(); i-- > 0;)
            if (results[i].written) {
                EXPECT_EQ(store_->GetSave(c.group[i].player)->save, c.group[i].save);
                break;
            }
    }
}

TEST_P(GroupCommitTest, AFailingTransactionWritesNothingOfItsGroup) {
    ASSERT_TRUE(store_->PutSave("a", 0, R"({"n":1})", 1).written);
    // "nobody" has no account: the database refuses the row, and the transaction with it.
    EXPECT_THROW(store_->PutSaves({{"a", 1, R"({"n":2})", 5}, {"nobody", 0, R"({"n":1})", 5}, {"b", 0, R"({"n":1})", 5}}),
                 cloud::StoreError);
    EXPECT_EQ(store_->GetSave("a")->version, 1);
    EXPECT_FALSE(store_->GetSave("b"));
    EXPECT_FALSE(store_->GetSave("nobody"));
    // The store goes on serving after it.
    EXPECT_TRUE(store_->PutSave("a", 1, R"({"n":2})", 6).written);
}

// The real back end beneath, with a gate the test opens: while the first group is held in it,
// the saves that come next queue up together. It records the size of each group it is given.
class GatedStore final : public cloud_test::ForwardingStore {
public:
    using ForwardingStore::ForwardingStore;
    void Open() {
        {
            std::lock_guard lock(mutex_);
            open_ = true;
        }
        opened_.notify_all();
    }
    std::vector<std::size_t> Groups() {
        std::lock_guard lock(mutex_);
        return groups_;
    }

    std::vector<PutResult> PutSaves(const std::vector<SaveWrite>& writes) override {
        {
            std::unique_lock lock(mutex_);
            groups_.push_back(writes.size());
            opened_.wait(lock, [&] { return open_; });
        }
        return ForwardingStore::PutSaves(writes);
    }

private:
    std::mutex mutex_;
    std::condition_variable opened_;
    bool open_ = false;
    std::vector<std::size_t> groups_;
};

// Runs each write through grouped.PutSave on a thread of its own once the first is held in the
// gate, opens the gate when all have queued, and gives each caller's answer (or its failure).
struct Outcome {
    std::optional<PutResult> result;
    bool failed = false;
};
std::vector<Outcome> SaveTogether(cloud::GroupCommitStore& grouped, GatedStore& gate, const SaveWrite& first,
                                  const std::vector<SaveWrite>& together) {
    std::vector<Outcome> outcomes(together.size() + 1);
    auto run = [&](std::size_t i, const SaveWrite& w) {
        try {
            outcomes[i].result = grouped.PutSave(w.player, w.ifMatch, w.save, w.now);
        } catch (const cloud::StoreError&) {
            outcomes[i].failed = true;
        }
    };
    std::vector<std::thread> callers;
    callers.emplace_back(run, 0, first);
    while (gate.Groups().empty()) std::this_thread::yield();
    for (std::size_t i = 0; i < together.size(); ++i) callers.emplace_back(run, i + 1, together[i]);
    while (grouped.Waiting() < together.size()) std::this_thread::yield();
    gate.Open();
    for (auto& t : callers) t.join();
    return outcomes;
}

// The fixture's store, gated, under a group commit of its own.
struct Grouped {
    GatedStore* gate;
    std::unique_ptr<cloud::GroupCommitStore> store;
};
Grouped GroupedOver(std::unique_ptr<cloud::CloudStore> inner) {
    auto gate = std::make_unique<GatedStore>(std::move(inner));
    GatedStore* held = gate.get();
    return {held, std::make_unique<cloud::GroupCommitStore>(std::move(gate), cloud::GroupCommitOptions{1, 256})};
}

TEST_P(GroupCommitTest, SavesWaitingTogetherShareOneCommitAndAConflictStaysItsOwn) {
    ASSERT_TRUE(store_->PutSave("b", 0, R"({"n":1})", 1).written);
    Grouped g = GroupedOver(std::move(store_));
    auto outcomes = SaveTogether(*g.store, *g.gate, {"a", 0, R"({"n":1})", 5},
                                 {{"b", 1, R"({"n":2})", 5}, {"c", 0, R"({"n":1})", 5}, {"b", 1, R"({"n":3})", 5},
                                  {"d", 0, R"({"n":1})", 5}});
    EXPECT_EQ(g.gate->Groups(), (std::vector<std::size_t>{1, 4}));
    for (const Outcome& o : outcomes) ASSERT_TRUE(o.result && !o.failed);
    EXPECT_TRUE(outcomes[0].result->written);
    // One of b's two saves on version 1 went through; the other meets it, alone.
    EXPECT_NE(outcomes[1].result->written, outcomes[3].result->written);
    EXPECT_TRUE(outcomes[2].result->written);
    EXPECT_TRUE(outcomes[4].result->written);
    EXPECT_EQ(g.store->GetSave("b")->version, 2);
    for (const char* p : {"a", "c", "d"}) EXPECT_EQ(g.store->GetSave(p)->version, 1) << p;
}

TEST_P(GroupCommitTest, ASaveTheDatabaseRefusesFailsAloneAndTheRestOfItsGroupIsWritten) {
    Grouped g = GroupedOver(std::move(store_));
    auto outcomes = SaveTogether(*g.store, *g.gate, {"a", 0, R"({"n":1})", 5},
                                 {{"b", 0, R"({"n":1})", 5}, {"nobody", 0, R"({"n":1})", 5}, {"c", 0, R"({"n":1})", 5}});
    // The group of three fails as one transaction, then each goes again alone.
    EXPECT_EQ(g.gate->Groups(), (std::vector<std::size_t>{1, 3, 1, 1, 1}));
    EXPECT_TRUE(outcomes[0].result && outcomes[0].result->written);
    EXPECT_TRUE(outcomes[1].result && outcomes[1].result->written);
    EXPECT_TRUE(outcomes[2].failed);
    EXPECT_TRUE(outcomes[3].result && outcomes[3].result->written);
    for (const char* p : {"a", "b", "c"}) EXPECT_EQ(g.store->GetSave(p)->version, 1) << p;
}

// PostgreSQL's one connection held by a save waiting on a lock the test holds: the group queued
// behind fails whole once the pool's wait is up, without its saves going again one by one (each
// would only wait as long again).
TEST(GroupCommitPoolTest, AGroupThatGetsNoConnectionFailsWholeAtOnce) {
    const std::string url = cloud_test::NewDatabaseUrl("postgresql", "group_pool");
    ASSERT_FALSE(url.empty());
    auto inner = cloud::OpenPostgresStore(url, 1, cloud::StoreOptions{std::chrono::milliseconds(100)});
    for (const char* p : {"a", "b", "c", "d", "e"}) inner->CreatePlayer(p, std::string(p) + "-token", 1);
    cloud::CloudStore& direct = *inner;
    Grouped g = GroupedOver(std::move(inner));

    auto lock = std::make_unique<cloud_test::WriteLock>(url, "saves");
    std::atomic<bool> holderWritten{false};
    std::thread holder([&] { holderWritten = direct.PutSave("e", 0, R"({"n":1})", 5).written; });
    struct Release {
        std::unique_ptr<cloud_test::WriteLock>& lock;
        std::thread& holder;
        ~Release() {
            lock.reset();
            if (holder.joinable()) holder.join();
        }
    } release{lock, holder};
    ASSERT_TRUE(cloud_test::WaitUntilWaitingOnLocks(url, 1));

    auto outcomes = SaveTogether(*g.store, *g.gate, {"a", 0, R"({"n":1})", 5},
                                 {{"b", 0, R"({"n":1})", 5}, {"c", 0, R"({"n":1})", 5}, {"d", 0, R"({"n":1})", 5}});
    EXPECT_EQ(g.gate->Groups(), (std::vector<std::size_t>{1, 3}));
    for (const Outcome& o : outcomes) EXPECT_TRUE(o.failed);

    lock.reset();
    holder.join();
    EXPECT_TRUE(holderWritten);
    for (const char* p : {"a", "b", "c", "d"}) EXPECT_FALSE(g.store->GetSave(p)) << p;
}

INSTANTIATE_TEST_SUITE_P(Backends, GroupCommitTest, testing::Values(std::string("sqlite"), std::string("postgresql")),
                         [](const testing::TestParamInfo<std::string>& p) { return p.param; });

}  // namespace
