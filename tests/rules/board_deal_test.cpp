// The fair deal's time budget and the deal built to have a win: the deal kept is the first of the
// seed's sequence with a win on any machine that finds it in time, a slower one gets a built deal
// that has a win, and a built deal holds the level's kinds in triples like any other.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <vector>

#include "engine/resources.h"
#include "rules/board_deal.h"
#include "rules/board_solver.h"
#include "rules/level_asset.h"
#include "support/small_boards.h"

namespace {

using test_support::Draws;
using test_support::ExpectMovesWin;
using test_support::Stack;

const std::vector<ITEM_TYPE> kFiveKinds{ITEM_1, ITEM_2, ITEM_3, ITEM_4, ITEM_5};

// Tiles of each kind in a deal (the map places, not the tutorial triple), the counts sorted: which
// kinds get a triple more follows the kind order each deal draws.
std::vector<int> CountKinds(const std::vector<int>& deal, int mapPlaces) {
    std::map<int, int> n;
    for (int i = 0; i < mapPlaces && size_t(i) < deal.size(); ++i) ++n[deal[size_t(i)]];
    std::vector<int> counts;
    for (const auto& [kind, count] : n) counts.push_back(count);
    std::sort(counts.begin(), counts.end());
    return counts;
}

// A clock that moves on by `step` seconds each time it is read: as if each check took that long.
struct SteppedClock {
    double step;
    double now = 1000;
    double operator()() { return now += step; }
};

TEST(FairDealBudget, TheDealKeptIsTheFirstWithAWinUnlessTheTimeRunsOutFirst) {
    // On a stack of 21 with five kinds most plain deals have no win: the seeds below need 1 to 43 deals.
    const rules::BoardLayout layout = Stack(21);
    struct Case {
        const char* machine;
        double secondsPerCheck;  // 0: the clock stands still
        int dealLimit;
        int dealsAtMost;  // deals checked before the budget of 100 ms (or the limit) runs out
    };
    const Case cases[] = {
        {"a fast machine", 0.00045, 4096, 223},
        {"a slow machine", 0.003, 4096, 34},
        {"a very slow machine", 0.03, 4096, 4},
        {"too slow for a second deal", 0.15, 4096, 1},
        {"a clock that stands still stops at the deal limit", 0.0, 3, 3},
    };
    int total = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.machine);
        int built = 0, sameAsUnlimited = 0;
        for (uint64_t seed = 1; seed <= 40; ++seed) {
            SCOPED_TRACE(seed);
            Draws unlimitedDraws{seed};
            const auto unlimited = rules::DealFair(layout, kFiveKinds, 21, false, [&](int lo, int hi) { return unlimitedDraws(lo, hi); });
            ASSERT_TRUE(unlimited.winFound);

            rules::FairDealOptions options;
            options.clock = SteppedClock{c.secondsPerCheck};
            options.dealLimit = c.dealLimit;
            Draws d{seed};
            const auto r = rules::DealFair(layout, kFiveKinds, 21, false, [&](int lo, int hi) { return d(lo, hi); }, options);
            if (unlimited.deals <= c.dealsAtMost) {
                // Found in time: the same deal as on any faster machine.
                EXPECT_EQ(r.kindIndex, unlimited.kindIndex);
                EXPECT_EQ(r.deals, unlimited.deals);
                EXPECT_TRUE(r.winFound);
                EXPECT_FALSE(r.built);
                ++sameAsUnlimited;
            } else {
                // Out of time: none of the deals without a win is handed out.
                EXPECT_EQ(r.deals, c.dealsAtMost);
                EXPECT_TRUE(r.built);
                EXPECT_FALSE(r.winFound);
                EXPECT_EQ(CountKinds(r.kindIndex, 21), CountKinds(unlimited.kindIndex, 21)) << "the same triples of kinds";
                const auto kinds = rules::KindsOfDeal(r.kindIndex, kFiveKinds);
                const rules::SolverResult solved = rules::SolveBoard(layout, kinds);
                ASSERT_TRUE(solved.won);
                ExpectMovesWin(layout, kinds, solved.moves);
                ++built;
            }
            EXPECT_NEAR(r.seconds, c.secondsPerCheck * r.deals, 1e-9) << "the time of the checks, by the clock given";
        }
        if (c.dealsAtMost <= 4) {
            EXPECT_GT(built, 0) << "some seeds should need more deals than this machine has time for";
        }
        if (c.dealsAtMost >= 200) {
            EXPECT_EQ(sameAsUnlimited, 40) << "a fast machine finds every seed's win in time";
        }
        total += sameAsUnlimited;
    }
    EXPECT_GT(total, 40) << "slower machines still find some seeds' win in time";
}

TEST(DealWinnableKinds, EveryBuiltDealHasAWinAndTheLevelsTriples) {
    struct Board {
        const char* what;
        int level;  // a shipped level, or 0 for the stack
    };
    const Board boards[] = {{"a stack of 21", 0}, {"level 1 with its tutorial triple", 1}, {"level 50, a boss", 50}, {"level 995", 995}};
    for (const Board& b : boards) {
        SCOPED_TRACE(b.what);
        rules::BoardLayout layout = Stack(21);
        std::vector<ITEM_TYPE> kinds = kFiveKinds;
        int places = 21;
        const bool tutorial = b.level == 1;
        if (b.level) {
            const LevelLoadResult asset = LoadLevelAssetFromFile(LevelFilePath(engine::Resources().AssetDir(), b.level));
            ASSERT_TRUE(asset.IsValid()) << asset.error;
            layout = rules::MakeBoardLayout(*asset.asset, tutorial);
            kinds = asset.asset->listItemDataOnMaps;
            places = asset.asset->CountPlaces();
        }
        for (uint64_t seed = 1; seed <= 6; ++seed) {
            SCOPED_TRACE(seed);
            Draws d{seed}, again{seed}, plain{seed};
            const std::vector<int> deal = rules::DealWinnableKinds(layout, places, int(kinds.size()), tutorial, [&](int lo, int hi) { return d(lo, hi); });
            ASSERT_EQ(int(deal.size()), layout.Count());
            EXPECT_EQ(deal, rules::DealWinnableKinds(layout, places, int(kinds.size()), tutorial, [&](int lo, int hi) { return again(lo, hi); }))
                << "the same draws build the same deal";
            // Both deal the pool's triples.
            const std::vector<int> random = rules::DealItemKinds(places, int(kinds.size()), tutorial, [&](int lo, int hi) { return plain(lo, hi); });
            EXPECT_EQ(CountKinds(deal, places), CountKinds(random, places));
            if (tutorial) {
                EXPECT_EQ(deal[size_t(places)], deal[size_t(places) + 1]);
                EXPECT_EQ(deal[size_t(places)], deal[size_t(places) + 2]) << "the tutorial triple is one kind";
            }
            const auto dealt = rules::KindsOfDeal(deal, kinds);
            const rules::SolverResult solved = rules::SolveBoard(layout, dealt);
            ASSERT_TRUE(solved.won);
            ExpectMovesWin(layout, dealt, solved.moves);
        }
    }
    // What no level holds builds nothing.
    Draws d{1};
    auto draw = [&](int lo, int hi) { return d(lo, hi); };
    EXPECT_TRUE(rules::DealWinnableKinds(Stack(21), 20, 7, false, draw).empty()) << "places not in triples";
    EXPECT_TRUE(rules::DealWinnableKinds(Stack(21), 18, 7, false, draw).empty()) << "fewer places than the layout";
    EXPECT_TRUE(rules::DealWinnableKinds(Stack(21), 21, 0, false, draw).empty()) << "no kind";
}

}  // namespace
