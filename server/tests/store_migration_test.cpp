// A database of any earlier schema version, as the service left it, opens on both back ends:
// it is brought up to the newest version once, keeps its players, tokens, saves, codes and daily
// results, serves them as before, and ends with the very schema a new database gets.
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "server/store_schema.h"
#include "support/backends.h"
#include "support/database_rows.h"

namespace {

// What the earlier databases hold (server/tests/data/schema_vN.*.sql).
const std::string kPlayer = "p-old";
const std::string kTokenHash(64, 'a');
const std::string kCodeHash(64, 'c');
constexpr std::int64_t kNow = 1'800'000'000;

std::string EarlierDatabase(int version, const std::string& backend) {
    std::ifstream in(fmt::format("{}/schema_v{}.{}.sql", EARLIER_DATABASES, version, backend));
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Everything a database's schema says: tables with their columns' types, defaults and nulls,
// keys, references and indexes.
std::vector<std::string> Schema(const std::string& url) {
    if (url.rfind("sqlite:", 0) == 0)
        return cloud_test::Rows(url, "SELECT type, name, tbl_name, sql FROM sqlite_master ORDER BY name");
    std::vector<std::string> all = cloud_test::Rows(
        url,
        "SELECT table_name, column_name, data_type, is_nullable, coalesce(column_default, '') "
        "FROM information_schema.columns WHERE table_schema = 'public' ORDER BY table_name, column_name");
    for (const std::string& row : cloud_test::Rows(
             url, "SELECT conname, pg_get_constraintdef(oid) FROM pg_constraint "
                  "WHERE connamespace = 'public'::regnamespace ORDER BY conname"))
        all.push_back(row);
    for (const std::string& row :
         cloud_test::Rows(url, "SELECT indexname, indexdef FROM pg_indexes WHERE schemaname = 'public' ORDER BY indexname"))
        all.push_back(row);
    return all;
}

class StoreMigrationTest : public testing::TestWithParam<std::string> {};

TEST_P(StoreMigrationTest, AnEarlierDatabaseMigratesOnceAndServesItsDataAsBefore) {
    const std::string fresh = cloud_test::NextDatabaseUrl(GetParam(), "migration_fresh");
    ASSERT_FALSE(fresh.empty());
    cloud::OpenStore(fresh);
    for (int version = 1; version <= cloud::schema::kNewest; ++version) {
        SCOPED_TRACE(fmt::format("a database at version {}", version));
        const std::string url = cloud_test::NextDatabaseUrl(GetParam(), "migration");
        ASSERT_FALSE(url.empty());
        cloud_test::RunScript(url, EarlierDatabase(version, GetParam()));

        auto store = cloud::OpenStore(url);
        EXPECT_EQ(store->SchemaVersion(), cloud::schema::kNewest);
        // Each migration recorded once, the earlier ones as they were.
        EXPECT_EQ(cloud_test::Rows(url, "SELECT count(*), count(DISTINCT version), min(version) FROM schema_migrations"),
                  std::vector<std::string>{fmt::format("{0} | {0} | 1", cloud::schema::kNewest)});
        EXPECT_EQ(Schema(url), Schema(fresh));

        EXPECT_EQ(store->PlayerOfToken(kTokenHash), kPlayer);
        auto save = store->GetSave(kPlayer);
        ASSERT_TRUE(save);
        EXPECT_EQ(save->version, 2);
        EXPECT_EQ(save->save, R"({"CURR_LEVEL":9,"coin":120})");
        EXPECT_EQ(save->updated, 1'700'000'100);
        EXPECT_FALSE(store->PutSave(kPlayer, 1, R"({"coin":1})", kNow).written);
        EXPECT_EQ(store->PutSave(kPlayer, 2, R"({"coin":130})", kNow).version, 3);

        // The code made before the migration still links a device, once.
        EXPECT_EQ(store->ClaimTransfer(kCodeHash, std::string(64, 'b'), kNow), kPlayer);
        EXPECT_EQ(store->PlayerOfToken(std::string(64, 'b')), kPlayer);
        EXPECT_FALSE(store->ClaimTransfer(kCodeHash, std::string(64, 'd'), kNow));
        EXPECT_TRUE(store->CreateTransfer(kCodeHash, kPlayer, kNow + 60, kNow));

        // Version 3's result of the day stands; before it there was none to stand.
        EXPECT_EQ(store->AddDailyResult("2026-12-20", kPlayer, 60, 0, kNow), version < 3);
        const cloud::DailyFigures figures = store->GetDailyFigures("2026-12-20", kPlayer);
        EXPECT_EQ(figures.players, 1);
        EXPECT_EQ(figures.yourSeconds, version < 3 ? 60 : 95);

        // Opened again, as a restart does: nothing more to run.
        store.reset();
        EXPECT_EQ(cloud::OpenStore(url)->SchemaVersion(), cloud::schema::kNewest);
        EXPECT_EQ(cloud_test::Rows(url, "SELECT count(*) FROM schema_migrations"),
                  std::vector<std::string>{std::to_string(cloud::schema::kNewest)});
    }
}

INSTANTIATE_TEST_SUITE_P(Backends, StoreMigrationTest, testing::Values(std::string("sqlite"), std::string("postgresql")),
                         [](const testing::TestParamInfo<std::string>& p) { return p.param; });

}  // namespace
