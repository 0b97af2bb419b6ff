// Level 50, the first boss, in the real game: for a dozen seeds (`--seed N --scene Play --level 50`)
// the board it deals is tried in every order of takes, and some order clears it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/resources.h"
#include "game_process.h"
#include "rules/level_asset.h"
#include "support/exhaustive_search.h"
#include "support/small_boards.h"

namespace e2e {
namespace {

using nlohmann::json;

TEST(FairDealE2E, EveryBoardOfLevel50HasAWinInSomeOrderOfTakes) {
    const LevelLoadResult asset = LoadLevelAssetFromFile(LevelFilePath(engine::Resources().AssetDir(), 50));
    ASSERT_TRUE(asset.IsValid()) << asset.error;
    const rules::BoardLayout layout = rules::MakeBoardLayout(*asset.asset, false);
    const std::filesystem::path dir = std::filesystem::path(::testing::TempDir()) / ("tiletrio_fair_" + std::to_string(::getpid()));
    for (int seed = 1; seed <= 12; ++seed) {
        SCOPED_TRACE(seed);
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        json s;
        {
            GameProcess game(dir, seed, {"--scene", "Play", "--level", "50"});
            ASSERT_TRUE(game.IsRunning());
            game.Send("until gameState == \"PLAYING\" 10");
            s = game.State();
        }
        ASSERT_FALSE(s.is_discarded()) << "play never started";
        ASSERT_EQ(s["level"], 50);
        // The board as dealt, by tile: tile t of the layout is the tile named "t".
        std::vector<ITEM_TYPE> kinds(size_t(layout.Count()), ITEM_1);
        ASSERT_EQ(s["board"]["tiles"].size(), size_t(layout.Count()));
        for (const json& t : s["board"]["tiles"]) {
            const int name = std::stoi(t["name"].get<std::string>());
            ASSERT_TRUE(name >= 0 && name < layout.Count()) << t.dump();
            kinds[size_t(name)] = ITEM_TYPE(t["kind"].get<int>());
        }
        test_support::ExhaustiveSearch search(layout, kinds);
        EXPECT_TRUE(search.Solve()) << (search.GaveUp() ? "gave up after " : "no order wins; positions: ") << search.Positions();
        test_support::ExpectMovesWin(layout, kinds, search.Moves());
    }
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace e2e
