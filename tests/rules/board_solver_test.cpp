// The solver and fair deals on small boards built in code, and on deals of shipped levels.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "rules/level_asset.h"
#include "engine/resources.h"
#include "rules/board_deal.h"
#include "rules/board_rules.h"
#include "rules/board_solver.h"
#include "support/small_boards.h"

namespace {

using test_support::Draws;
using test_support::ExpectMovesWin;
using test_support::Stack;
using test_support::TopDown;

// In a single stack only the top tile can be taken, so each row allows one order of takes and the
// verdict follows from the kinds alone. That lets the expected result be worked out by hand, with
// no search to trust.
TEST(BoardSolver, AStackIsWonOrLostByTheOrderOfItsKinds) {
    struct Case {
        const char* what;
        std::vector<int> topDown;
        bool winnable;
    };
    // A seventh tile loses only if it completes no triple. The interleaved row reaches six tiles,
    // and its seventh, a third 1, clears three and leaves four. With five kinds first, the next 1
    // makes six and the one after clears to four. With six kinds first, the next 1 is the seventh
    // tile and only a pair, so the board is lost.
    const Case cases[] = {
        {"triples one after another", {1, 1, 1, 2, 2, 2, 3, 3, 3}, true},
        {"three kinds interleaved: the tray holds six at most", {1, 2, 3, 1, 2, 3, 1, 2, 3}, true},
        {"seven kinds before any triple: the tray fills", {1, 2, 3, 4, 5, 6, 7, 1, 2, 3, 4, 5, 6, 7, 1, 2, 3, 4, 5, 6, 7}, false},
        {"five kinds before the first pair: just fits", {1, 2, 3, 4, 5, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5}, true},
        {"six kinds before the first pair: the seventh fills the tray", {1, 2, 3, 4, 5, 6, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const rules::BoardLayout layout = Stack(c.topDown.size());
        const std::vector<ITEM_TYPE> kinds = TopDown(c.topDown);
        const rules::SolverResult r = rules::SolveBoard(layout, kinds);
        EXPECT_EQ(r.won, c.winnable);
        // Holds for the lost rows too: their loss has to come from a search that ran to its end,
        // not from one that ran out of nodes.
        EXPECT_FALSE(r.gaveUp);
        if (r.won) ExpectMovesWin(layout, kinds, r.moves);
        if (!r.won) {
            EXPECT_LT(r.mostCleared, layout.Count());
        }
    }
}

TEST(BoardSolver, FindsTheOneOrderThatWins) {
    // Two stacks side by side, a cell apart (touching squares do not cover). Taking the left stack
    // first fills the tray with kinds 1-6 and a 7th; the win starts on the right.
    std::vector<ItemTileData> places;
    // One winning line: take 7, 7 from the right and hold them, then 1, 1 from the right and 1
    // from the left, and so on up to kind 6. The tray goes from two to four and back each round,
    // and the left stack's bottom 7 clears the held pair last.
    const std::vector<int> left = {1, 2, 3, 4, 5, 6, 7}, right = {7, 7, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6};
    std::vector<ITEM_TYPE> kinds;
    // Floors: left stack on floors 0..6 (top = floor 6), right stack on floors 0..13.
    for (size_t i = 0; i < left.size(); ++i) {
        // Floors count up from the bottom while the lists read from the top, so the floor is
        // reversed: i = 0 gets floor 6. Tile indices follow the order of insertion, so kinds must
        // be filled in the same step as places.
        places.emplace_back(int32_t(left.size() - 1 - i), 0, CellPos{0, 0});
        kinds.push_back(ITEM_TYPE(left[i]));
    }
    for (size_t i = 0; i < right.size(); ++i) {
        places.emplace_back(int32_t(right.size() - 1 - i), 0, CellPos{1, 0});
        kinds.push_back(ITEM_TYPE(right[i]));
    }
    // One offset per floor, sized by the taller stack: the right one fills 14 floors and the left
    // one uses only the first seven.
    const rules::BoardLayout layout = rules::MakeBoardLayout(places, std::vector<engine::Vec2>(right.size()));
    // The left stack's top (kind 1) is free at the start, and so is the right one's (kind 7).
    rules::BoardRules start(layout, kinds);
    // Tile 0 is the left stack's top and tile 7, the first one added after the left stack, is the
    // right stack's top.
    EXPECT_TRUE(start.IsFree(0));
    EXPECT_TRUE(start.IsFree(int(left.size())));
    const rules::SolverResult r = rules::SolveBoard(layout, kinds);
    ASSERT_TRUE(r.won);
    EXPECT_EQ(r.moves.front(), int(left.size())) << "the win must start on the right stack";
    ExpectMovesWin(layout, kinds, r.moves);
}

// The same board as the seven-kind row of the first test, which is proven lost under the default
// budget. Here the budget ends first, so won is false as before but gaveUp tells that the answer
// is not a proof.
TEST(BoardSolver, GivesUpWithinItsBudget) {
    const rules::BoardLayout layout = Stack(21);
    const std::vector<ITEM_TYPE> kinds = TopDown({1, 2, 3, 4, 5, 6, 7, 1, 2, 3, 4, 5, 6, 7, 1, 2, 3, 4, 5, 6, 7});
    rules::SolverOptions tiny;
    tiny.nodeBudget = 3;
    const rules::SolverResult r = rules::SolveBoard(layout, kinds, tiny);
    EXPECT_FALSE(r.won);
    EXPECT_TRUE(r.gaveUp);
    // Allows one node past the budget of 3, so a solver that counts a node before it checks the
    // budget still passes.
    EXPECT_LE(r.nodes, 4);
}

// The reference below removes each drawn item from a plain list. For n = 3 and draws 1, 1, 0 it
// takes 1 from {0, 1, 2}, then 2 from {0, 2}, then 0, giving 1, 2, 0. DrawOrder must match this
// for every n and seed here, including n = 0, where the result is empty.
TEST(DrawOrder, TakesTheSameAsErasingFromAList) {
    for (int n : {0, 1, 2, 3, 7, 64, 100, 301}) {
        for (uint64_t seed : {1ull, 2ull, 99ull}) {
            // Two generators from one seed stay in step only if both sides ask for the same ranges
            // in the same order.
            Draws a{seed}, b{seed};
            std::vector<int> got;
            rules::DrawOrder(n, [&](int lo, int hi) { return a(lo, hi); }, got);
            std::vector<int> left(static_cast<size_t>(n)), want;
            for (int i = 0; i < n; ++i) left[size_t(i)] = i;
            while (!left.empty()) {
                // The upper bound is exclusive, since the result is used directly as an index, and
                // it shrinks by one with each item taken.
                const int r = b(0, int(left.size()));
                want.push_back(left[size_t(r)]);
                left.erase(left.begin() + r);
            }
            EXPECT_EQ(got, want) << "n " << n << " seed " << seed;
        }
    }
}

TEST(DealItemKinds, EveryKindComesInTriplesRoundTheShuffledOrder) {
    struct Case {
        int places, kinds;
        std::vector<int> countsSorted;  // tiles per kind index, sorted
    };
    // 30 places are ten triples: two for each of the four kinds, and the two left over go to two
    // different kinds, hence 6, 6, 9, 9. Three places are a single triple, so four of the five
    // kinds get nothing.
    const Case cases[] = {{3, 5, {0, 0, 0, 0, 3}}, {30, 4, {6, 6, 9, 9}}, {9, 3, {3, 3, 3}}};
    for (const Case& c : cases) {
        Draws d{7};
        const std::vector<int> deal = rules::DealItemKinds(c.places, c.kinds, false, [&](int lo, int hi) { return d(lo, hi); });
        ASSERT_EQ(int(deal.size()), c.places);
        // Starts at zero for every kind, so kinds that were not dealt still show up in the sorted
        // counts.
        std::vector<int> counts(size_t(c.kinds), 0);
        for (int k : deal) ++counts[size_t(k)];
        std::sort(counts.begin(), counts.end());
        EXPECT_EQ(counts, c.countsSorted) << c.places << " places, " << c.kinds << " kinds";
    }
    Draws d{7};
    // Ten places cannot be split into triples, and the answer is an empty deal rather than a
    // partial one.
    EXPECT_TRUE(rules::DealItemKinds(10, 3, false, [&](int lo, int hi) { return d(lo, hi); }).empty()) << "10 places";
    // The tutorial triple comes on top of the six map places and sits behind them, at indices 6 to
    // 8.
    const std::vector<int> first = rules::DealItemKinds(6, 3, true, [&](int lo, int hi) { return d(lo, hi); });
    ASSERT_EQ(first.size(), 9u);
    EXPECT_EQ(first[6], first[7]);
    EXPECT_EQ(first[7], first[8]) << "the tutorial triple is one kind";
}

TEST(FairDeal, ReproducibleFromTheSeedAndTheFirstDealWhenItHasAWin) {
    const LevelLoadResult level = LoadLevelAssetFromFile(LevelFilePath(engine::Resources().AssetDir(), 600));
    ASSERT_TRUE(level.IsValid()) << level.error;
    const rules::BoardLayout layout = rules::MakeBoardLayout(*level.asset, false);
    const auto& kinds = level.asset->listItemDataOnMaps;
    const int places = level.asset->CountPlaces();
    for (uint64_t seed : {1ull, 2ull, 3ull}) {
        Draws a{seed}, b{seed}, plain{seed};
        const auto x = rules::DealFair(layout, kinds, places, false, [&](int lo, int hi) { return a(lo, hi); });
        const auto y = rules::DealFair(layout, kinds, places, false, [&](int lo, int hi) { return b(lo, hi); });
        EXPECT_EQ(x.kindIndex, y.kindIndex) << "seed " << seed;
        EXPECT_EQ(x.deals, y.deals);
        EXPECT_TRUE(x.winFound);
        // Only a fair deal that stopped at its first try can be compared with the first plain
        // deal. It also shows that DealFair draws nothing of its own before that deal.
        if (x.deals == 1) {
            EXPECT_EQ(x.kindIndex, rules::DealItemKinds(places, int(kinds.size()), false, [&](int lo, int hi) { return plain(lo, hi); }));
        }
    }
}

TEST(FairDeal, ABoardWithNoWinIsDealtAgainUntilTheFirstDealWithAWin) {
    // A stack of 21 with seven kinds has a win only when no seven kinds come before a triple.
    const rules::BoardLayout layout = Stack(21);
    // Seven kinds on 21 places give each kind exactly one triple, so deals differ only in their
    // order.
    const std::vector<ITEM_TYPE> kinds{ITEM_1, ITEM_2, ITEM_3, ITEM_4, ITEM_5, ITEM_6, ITEM_7};
    int redealt = 0;
    for (uint64_t seed = 1; seed <= 40; ++seed) {
        SCOPED_TRACE(seed);
        Draws d{seed};
        const auto r = rules::DealFair(layout, kinds, 21, false, [&](int lo, int hi) { return d(lo, hi); });
        ASSERT_EQ(r.kindIndex.size(), 21u);
        EXPECT_TRUE(r.winFound);
        EXPECT_FALSE(r.built);
        redealt += r.deals > 1;
        // The deal kept is the first of the seed's sequence of plain deals that has a win.
        Draws plain{seed};
        // One generator runs on through all the plain deals, as in DealFair. The counts agree only
        // if checking a deal uses up no draws; otherwise the second deal would already differ. The
        // cap of 1000 keeps a seed without a win from looping forever.
        int first = 0;
        std::vector<int> deal;
        do {
            deal = rules::DealItemKinds(21, int(kinds.size()), false, [&](int lo, int hi) { return plain(lo, hi); });
            ++first;
        } while (!rules::SolveBoard(layout, rules::KindsOfDeal(deal, kinds)).won && first < 1000);
        EXPECT_EQ(r.deals, first);
        EXPECT_EQ(r.kindIndex, deal);
    }
    EXPECT_GT(redealt, 20) << "this board should defeat most plain deals";
    // Off: one deal, whatever it is.
    Draws d{1};
    rules::FairDealOptions off;
    off.fair = false;
    const auto r = rules::DealFair(layout, kinds, 21, false, [&](int lo, int hi) { return d(lo, hi); }, off);
    EXPECT_EQ(r.deals, 1);
    EXPECT_FALSE(r.checked);
}

TEST(FairDeal, ABoardFarLargerThanAnyLevelIsDealtWithoutACheck) {
    // Two floors of 40 x 16, the upper half a cell off: what only a damaged level file could hold.
    std::vector<ItemTileData> places;
    // Tiles are added floor by floor, then row by row, so a tile's index is f * 640 + y * 40 + x.
    // The checks below rely on this order.
    for (int f = 0; f < 2; ++f)
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 40; ++x) places.emplace_back(f, int32_t(places.size() + 1), CellPos{x, y});
    // 1280 tiles leave a remainder of 2, so the last two of the upper floor are dropped and 1278
    // remain. A count that is not in triples would get an empty deal.
    places.resize(places.size() - places.size() % 3);
    const rules::BoardLayout layout = rules::MakeBoardLayout(places, {{0, 0}, {0.6f, 0.6f}});
    // Makes sure the board is over the limit, or the checks below would test the ordinary path.
    ASSERT_GT(layout.Count(), rules::FAIR_DEAL_MAX_TILES);
    EXPECT_EQ(layout.coveredBy[0].size(), 1u) << "a corner tile lies under one tile";
    // With an offset of 0.6 cells the upper tile at x 5, y 5 overlaps columns 5 and 6 and rows 5
    // and 6 of the floor beneath.
    EXPECT_EQ(layout.covers[640 + 5 * 40 + 5].size(), 4u) << "an upper tile lies on four";
    Draws d{3};
    const auto r = rules::DealFair(layout, {ITEM_1, ITEM_2, ITEM_3, ITEM_4}, layout.Count(), false,
                                   [&](int lo, int hi) { return d(lo, hi); });
    EXPECT_TRUE(r.tooLarge);
    EXPECT_FALSE(r.checked);
    EXPECT_EQ(r.deals, 1);
    EXPECT_EQ(int(r.kindIndex.size()), layout.Count());
}

TEST(FairDeal, EveryDealOfASampleOfLevelsHasAWin) {
    for (int level = 1; level <= LEVEL_COUNT; level += 37) {
        const LevelLoadResult asset = LoadLevelAssetFromFile(LevelFilePath(engine::Resources().AssetDir(), level));
        ASSERT_TRUE(asset.IsValid()) << asset.error;
        const rules::BoardLayout layout = rules::MakeBoardLayout(*asset.asset, level == 1);
        for (uint64_t seed = 1; seed <= 4; ++seed) {
            // Mixes the level into the seed so that levels do not share draws: seed 2 on level 38
            // gives 2038.
            Draws d{seed * 1000 + uint64_t(level)};
            const auto r = rules::DealFair(layout, asset.asset->listItemDataOnMaps, asset.asset->CountPlaces(), level == 1,
                                           [&](int lo, int hi) { return d(lo, hi); });
            ASSERT_TRUE(r.winFound) << "level " << level << " seed " << seed;
            const auto kinds = rules::KindsOfDeal(r.kindIndex, asset.asset->listItemDataOnMaps);
            // The deal is solved again to get its moves, which are then replayed, so the win does
            // not rest on the winFound flag alone.
            ExpectMovesWin(layout, kinds, rules::SolveBoard(layout, kinds).moves);
        }
    }
}

}  // namespace
