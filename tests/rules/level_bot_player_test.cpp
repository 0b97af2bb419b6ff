// The level bot's player on small boards: it wins what simple play wins, it uses its boosters when
// the tray is one short of full, and its choices never depend on the kinds of covered tiles.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "bot_player.h"
#include "rules/board_deal.h"
#include "rules/board_rules.h"
#include "rules/level_asset.h"
#include "engine/resources.h"
#include "support/small_boards.h"

namespace {

using test_support::Stack;
using test_support::TopDown;

TEST(LevelBotPlayer, WinsPlainStacksAndLosesThoseThatFillTheTray) {
    const rules::BoardLayout easy = Stack(9);
    rules::BoardRules a(easy, TopDown({1, 2, 3, 1, 2, 3, 1, 2, 3}));
    EXPECT_EQ(level_bot::PlayBoard(a, {}, 1).result, rules::BoardResult::WIN);

    const rules::BoardLayout tall = Stack(21);
    const auto kinds = TopDown({1, 2, 3, 4, 5, 6, 7, 1, 2, 3, 4, 5, 6, 7, 1, 2, 3, 4, 5, 6, 7});
    rules::BoardRules b(tall, kinds);
    const auto lost = level_bot::PlayBoard(b, {}, 1);
    EXPECT_EQ(lost.result, rules::BoardResult::LOSE);
    EXPECT_EQ(lost.taps, rules::SLOT_COUNT);

    // With boosters it reaches for one when six are in the tray and nothing finishes a triple.
    rules::BoardRules c(tall, kinds);
    const auto helped = level_bot::PlayBoard(c, {3, 4, 4}, 1);
    EXPECT_GE(helped.undo + helped.suggest + helped.shuffle, 1);

    // A pair in a tray of six: the hint pulls the pair's third from the bottom, and the stack is won.
    const auto pair = TopDown({1, 2, 3, 4, 5, 1, 6, 6, 6, 2, 2, 3, 3, 4, 4, 5, 5, 1});
    const rules::BoardLayout deep = Stack(pair.size());
    rules::BoardRules plain(deep, pair), hinted(deep, pair);
    EXPECT_EQ(level_bot::PlayBoard(plain, {}, 1).result, rules::BoardResult::LOSE);
    const auto won = level_bot::PlayBoard(hinted, {0, 1, 0}, 1);
    EXPECT_EQ(won.suggest, 1);
    EXPECT_EQ(won.result, rules::BoardResult::WIN);
}

TEST(LevelBotPlayer, NeverLooksUnderCoveredTiles) {
    // Deals of a shipped level that differ only in the kinds of tiles covered at the start: the
    // bot's first take is the same in all of them.
    const LevelLoadResult level = LoadLevelAssetFromFile(LevelFilePath(engine::Resources().AssetDir(), 300));
    ASSERT_TRUE(level.IsValid()) << level.error;
    const rules::BoardLayout layout = rules::MakeBoardLayout(*level.asset, false);
    uint64_t state = 5;
    const rules::RangeDraw draw = [&](int lo, int hi) {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return hi <= lo ? lo : lo + int((state >> 33) % uint64_t(hi - lo));
    };
    for (int d = 0; d < 10; ++d) {
        const auto deal = rules::DealItemKinds(level.asset->CountPlaces(), int(level.asset->listItemDataOnMaps.size()), false, draw);
        std::vector<ITEM_TYPE> kinds = rules::KindsOfDeal(deal, level.asset->listItemDataOnMaps);
        std::vector<int> covered;
        for (int t = 0; t < layout.Count(); ++t)
            if (!layout.coveredBy[size_t(t)].empty()) covered.push_back(t);
        ASSERT_GT(covered.size(), 2u);
        rules::BoardRules seen(layout, kinds);
        const auto first = level_bot::PlayBoard(seen, {}, 9);
        // The covered tiles' kinds turned round.
        std::vector<ITEM_TYPE> turned = kinds;
        for (size_t i = 0; i < covered.size(); ++i) turned[size_t(covered[i])] = kinds[size_t(covered[covered.size() - 1 - i])];
        rules::BoardRules other(layout, turned);
        const auto second = level_bot::PlayBoard(other, {}, 9);
        ASSERT_FALSE(first.takes.empty());
        ASSERT_FALSE(second.takes.empty());
        EXPECT_EQ(first.takes.front(), second.takes.front()) << "deal " << d;
    }
}

}  // namespace
