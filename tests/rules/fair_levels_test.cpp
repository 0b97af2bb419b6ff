// Every level deals fair: over the level bot's run (every level, 50 seeds, docs/level_bot.csv) no
// deal is kept without a found win and every level keeps at least half of its plain random deals
// winnable; levels dealt again here give the table's figures, so the table is the game's own; on
// level 50, the first boss, every order of takes confirms which plain deals have a win.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/resources.h"
#include "level_bot_report.h"
#include "level_bot_run.h"
#include "level_gen/level_generator.h"
#include "rules/board_solver.h"
#include "rules/level_asset.h"
#include "support/exhaustive_search.h"

namespace {

struct TableRow {
    int level = 0, deals = 0, plainNoWin = 0, fairNoWin = 0, dealsMost = 0;
    std::string dealsPerFairDeal;
};

// docs/level_bot.csv by level (row 0 unused); empty when it cannot be read.
std::vector<TableRow> ReadTable() {
    std::ifstream in(std::filesystem::path(TILETRIO_SOURCE_DIR) / "docs" / "level_bot.csv");
    std::string line;
    std::vector<TableRow> rows(1);
    if (!std::getline(in, line) ||
        line.find("plain_deals_without_win,fair_deals_without_win,deals_per_fair_deal,most_deals_of_a_fair_deal") == std::string::npos)
        return {};
    while (std::getline(in, line)) {
        std::vector<std::string> f;
        std::stringstream ss(line);
        for (std::string cell; std::getline(ss, cell, ',');) f.push_back(cell);
        if (f.size() != 14) return {};
        TableRow r;
        r.level = std::stoi(f[0]);
        r.deals = std::stoi(f[6]);
        r.plainNoWin = std::stoi(f[10]);
        r.fairNoWin = std::stoi(f[11]);
        r.dealsPerFairDeal = f[12];
        r.dealsMost = std::stoi(f[13]);
        rows.push_back(r);
    }
    return rows;
}

TEST(FairLevels, TheBotsRunKeepsNoDealWithoutAWinAndEveryLevelMostlyWinnable) {
    const std::vector<TableRow> rows = ReadTable();
    ASSERT_EQ(rows.size(), size_t(LEVEL_COUNT) + 1) << "docs/level_bot.csv: one row a level; run the level_bot_docs target";
    for (int level = 1; level <= LEVEL_COUNT; ++level) {
        const TableRow& r = rows[size_t(level)];
        SCOPED_TRACE(level);
        ASSERT_EQ(r.level, level);
        EXPECT_EQ(r.deals, 50);
        EXPECT_EQ(r.fairNoWin, 0) << "a fair deal kept without a found win";
        EXPECT_GE(r.deals - r.plainNoWin, level_bot::MIN_WINNABLE_SHARE * r.deals) << "most plain deals of this layout are lost";
        EXPECT_GE(r.dealsMost, 1);
    }
}

TEST(FairLevels, Level50sPlainDealsAreWonOrLostAsTheTableSays) {
    // Every order of takes tried on each of the bot's plain deals of the first boss: the solver's
    // verdict is the truth both ways, so the table's share of winnable deals is exact here.
    const std::vector<TableRow> rows = ReadTable();
    ASSERT_EQ(rows.size(), size_t(LEVEL_COUNT) + 1);
    const LevelLoadResult asset = LoadLevelAssetFromFile(LevelFilePath(engine::Resources().AssetDir(), 50));
    ASSERT_TRUE(asset.IsValid()) << asset.error;
    const rules::BoardLayout layout = rules::MakeBoardLayout(*asset.asset, false);
    int lost = 0;
    for (int d = 0; d < rows[50].deals; ++d) {
        SCOPED_TRACE(d);
        const std::vector<ITEM_TYPE> kinds = level_bot::PlainDeal(*asset.asset, layout, false, level_bot::DealSeed(50, d));
        test_support::ExhaustiveSearch search(layout, kinds);
        const bool won = search.Solve();
        ASSERT_FALSE(search.GaveUp());
        EXPECT_EQ(won, rules::SolveBoard(layout, kinds).won);
        lost += !won;
    }
    EXPECT_EQ(lost, rows[50].plainNoWin);
}

// Levels dealt again, each as the bot deals them: all of them in an optimised build (about 5 s in
// four parts that run side by side), every 25th and the boss levels under the sanitizers.
#if defined(__SANITIZE_ADDRESS__) || !defined(NDEBUG)
constexpr int kStride = 25;
#else
constexpr int kStride = 1;
#endif

class FairLevelsDealtAgain : public ::testing::TestWithParam<int> {};

TEST_P(FairLevelsDealtAgain, GiveTheTablesFigures) {
    const std::vector<TableRow> rows = ReadTable();
    ASSERT_EQ(rows.size(), size_t(LEVEL_COUNT) + 1);
    const int first = GetParam(), last = first + LEVEL_COUNT / 4 - 1;
    for (int level = first; level <= last; ++level) {
        if ((level - first) % kStride != 0 && !PlanLevel(level).boss) continue;
        SCOPED_TRACE(level);
        const LevelLoadResult asset = LoadLevelAssetFromFile(LevelFilePath(engine::Resources().AssetDir(), level));
        ASSERT_TRUE(asset.IsValid()) << asset.error;
        const TableRow& want = rows[size_t(level)];
        const level_bot::LevelDeals got = level_bot::DealLevel(*asset.asset, level, want.deals, rules::SolverOptions{}.nodeBudget);
        EXPECT_EQ(got.row.plainNoWin, want.plainNoWin);
        EXPECT_EQ(got.row.fairNoWin, want.fairNoWin);
        EXPECT_EQ(got.row.dealsMost, want.dealsMost);
        EXPECT_EQ(fmt::format("{:.2f}", double(got.row.dealsMade) / want.deals), want.dealsPerFairDeal);
    }
}

INSTANTIATE_TEST_SUITE_P(Quarters, FairLevelsDealtAgain, ::testing::Values(1, 251, 501, 751),
                         [](const ::testing::TestParamInfo<int>& p) { return "From" + std::to_string(p.param); });

}  // namespace
