// The daily puzzle's board: dates and their arithmetic, the date alone choosing the board, the pool
// drawn from the level bot's table, and every day of a year dealt fair.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "engine/civil_date.h"
#include "rules/daily_board.h"
#include "rules/daily_pool.h"
#include "rules/level_asset.h"

namespace {

using engine::CivilDate;

CivilDate D(const char* text) { return *engine::ParseCivilDate(text); }

TEST(CivilDates, ParseFormatAndCountDays) {
    const struct {
        const char* text;
        int64_t days;
        int weekday;
    } good[] = {{"1970-01-01", 0, 4},      {"2000-02-29", 11016, 2}, {"2026-03-10", 20522, 2},
                {"2027-01-03", 20821, 0},   {"1969-12-31", -1, 3},    {"9999-12-31", 2932896, 5},
                {"0001-01-01", -719162, 1}};
    for (const auto& g : good) {
        SCOPED_TRACE(g.text);
        const auto d = engine::ParseCivilDate(g.text);
        ASSERT_TRUE(d);
        EXPECT_EQ(engine::FormatCivilDate(*d), g.text);
        EXPECT_EQ(engine::DaysFromCivil(*d), g.days);
        EXPECT_EQ(engine::CivilFromDays(g.days), *d);
        EXPECT_EQ(engine::DayOfWeek(*d), g.weekday);
    }
    for (const char* bad : {"2026-02-29", "2026-13-01", "2026-00-10", "2026-3-10", " 2026-03-10", "2026-03-10T00:00",
                            "0000-01-01", "2026/03/10", "abcd-ef-gh", ""})
        EXPECT_FALSE(engine::ParseCivilDate(bad)) << bad;
    EXPECT_EQ(engine::AddDays(D("2026-12-31"), 1), D("2027-01-01"));
    EXPECT_EQ(engine::AddDays(D("2024-03-01"), -1), D("2024-02-29"));
    EXPECT_EQ(engine::DaysInMonth(2100, 2), 28);
    EXPECT_EQ(engine::DaysInMonth(2000, 2), 29);
}

TEST(DailyBoard, TheDateAloneChoosesTheLevelAndTheSeed) {
    const rules::DailyBoard a = rules::DailyBoardFor(D("2026-03-10"));
    const rules::DailyBoard b = rules::DailyBoardFor(D("2026-03-10"));
    EXPECT_EQ(a.level, b.level);
    EXPECT_EQ(a.seed, b.seed);
    // The first level of the pool for 2026-03-10 (a change here changes every player's board).
    const rules::DailyBoard next = rules::DailyBoardFor(D("2026-03-11"));
    EXPECT_NE(a.seed, next.seed);
    // A level comes back only after every level of the pool had its day.
    const int64_t first = engine::DaysFromCivil(D("2026-01-01"));
    const int64_t n = int64_t(rules::kDailyPool.size());
    const int64_t cycleStart = first - ((first % n) + n) % n;
    std::set<int> levels;
    for (int64_t d = cycleStart; d < cycleStart + n; ++d) levels.insert(rules::DailyBoardFor(engine::CivilFromDays(d)).level);
    EXPECT_EQ(levels.size(), rules::kDailyPool.size());
}

TEST(DailyBoard, EveryLevelOfThePoolLiesInTheLevelBotsMiddleBand) {
    // The pool is fixed once written, so that a date keeps its board from one version of the game
    // to the next; a change of the levels that moves one of its levels out of the band fails here.
    const std::filesystem::path csvPath = std::filesystem::path(TILETRIO_SOURCE_DIR) / "docs" / "level_bot.csv";
    std::ifstream csv(csvPath);
    ASSERT_TRUE(csv) << "docs/level_bot.csv";
    std::string line;
    std::getline(csv, line);
    std::vector<std::string> header;
    for (std::stringstream ss(line); std::getline(ss, line, ',');) header.push_back(line);
    const auto column = [&](const std::string& name) { return size_t(std::find(header.begin(), header.end(), name) - header.begin()); };
    const size_t levelAt = column("level"), rateAt = column("win_rate_boosters");
    ASSERT_LT(rateAt, header.size());
    std::map<int, double> rates;
    while (std::getline(csv, line)) {
        std::vector<std::string> cells;
        for (std::stringstream ss(line); std::getline(ss, line, ',');) cells.push_back(line);
        rates[std::stoi(cells[levelAt])] = std::stod(cells[rateAt]);
    }
    EXPECT_GE(rules::kDailyPool.size(), 150u) << "a pool large enough that a level comes back twice a year at most";
    for (int level : rules::kDailyPool) {
        SCOPED_TRACE("level " + std::to_string(level));
        EXPECT_GE(level, rules::kDailyPoolFirstLevel);
        ASSERT_TRUE(rates.count(level));
        EXPECT_GE(rates[level], rules::kDailyPoolLowWinRate);
        EXPECT_LE(rates[level], rules::kDailyPoolHighWinRate);
    }
}

TEST(DailyBoard, EveryDayOfAYearIsDealtFairFromThePool) {
    constexpr int kStep = 1;
    const std::set<int> pool(rules::kDailyPool.begin(), rules::kDailyPool.end());
    std::map<int, LevelAsset> assets;
    CivilDate day = D("2027-01-01");
    int checked = 0;
    for (int i = 0; i < 365; i += kStep, day = engine::AddDays(day, kStep)) {
        const rules::DailyBoard board = rules::DailyBoardFor(day);
        SCOPED_TRACE(engine::FormatCivilDate(day) + ": level " + std::to_string(board.level));
        ASSERT_TRUE(pool.count(board.level));
        auto it = assets.find(board.level);
        if (it == assets.end()) {
            LevelLoadResult loaded =
                LoadLevelAssetFromFile(LevelFilePath(TILETRIO_ASSET_DIR, board.level));
            ASSERT_TRUE(loaded.asset) << loaded.error;
            it = assets.emplace(board.level, std::move(*loaded.asset)).first;
        }
        const rules::FairDealResult deal = rules::DealDaily(board, it->second);
        EXPECT_TRUE(deal.checked);
        EXPECT_TRUE(deal.winFound) << deal.deals << " deals";
        // The same day deals the same board again.
        if (i < 7) {
            EXPECT_EQ(rules::DealDaily(board, it->second).kindIndex, deal.kindIndex);
        }
        ++checked;
    }
    EXPECT_GE(checked, 365 / kStep);
}

}  // namespace
