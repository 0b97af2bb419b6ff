// Fair deals on the live board: a deal the solver finds no win for is dealt again from the same
// seeded random source; the deal is the same for the same seed; with the setting off the first
// deal stands; a level's start that runs out of time deals a board built to have a win.
#include <map>

#include "board_fixture.h"
#include "rules/board_rules.h"
#include "rules/board_solver.h"
#include "engine/work_clock.h"
#include "support/log_capture.h"

namespace board_test {
namespace {

// A column of 21 tiles on one cell with seven kinds: a deal has a win only when no seven kinds come
// before a triple can be made, which few plain random deals manage.
LevelAsset TallStack() {
    std::vector<FloorLayout> floors(21, FloorLayout{{0, 0}, {{0, 0}}});
    return MakeAsset(floors, {ITEM_1, ITEM_2, ITEM_3, ITEM_4, ITEM_5, ITEM_6, ITEM_7});
}

class FairDealTest : public BoardTest {
protected:
    // The deal's time budget stands still unless a test moves it: no deal here depends on the
    // machine's speed.
    FairDealTest() { engine::work_clock::Pin([] { return 0.0; }); }
    ~FairDealTest() override { engine::work_clock::UseSystemClock(); }
    double workNow = 0;

    // Builds the board with the seed, plays the entrance, and returns the kinds by tile name.
    std::vector<ITEM_TYPE> DealWithSeed(const LevelAsset& asset, uint64_t seed) {
        engine::random::Seed(seed);
        BuildAndPlay(asset);
        std::map<int, ITEM_TYPE> byName;
        for (ItemTile* t : Tiles()) byName[std::stoi(t->GetNode()->Name())] = t->itemData->itemType;
        std::vector<ITEM_TYPE> kinds;
        for (auto& [name, kind] : byName) kinds.push_back(kind);
        board->GetNode()->Destroy();
        Step();
        host.calls.clear();
        return kinds;
    }
    static bool HasWin(const LevelAsset& asset, const std::vector<ITEM_TYPE>& kinds) {
        const rules::BoardLayout layout = rules::MakeBoardLayout(asset, false);
        return rules::SolveBoard(layout, kinds).won;
    }
};

TEST_F(FairDealTest, ADealWithNoWinIsDealtAgainAndTheSameSeedGivesTheSameDeal) {
    const LevelAsset asset = TallStack();
    int plainWithout = 0, redealt = 0;
    for (uint64_t seed = 1; seed <= 12; ++seed) {
        SCOPED_TRACE(seed);
        Config::FAIR_DEALS = false;
        const std::vector<ITEM_TYPE> plain = DealWithSeed(asset, seed);
        Config::FAIR_DEALS = true;
        test_support::LogCapture log;
        engine::log::SetEnabled(true);
        const std::vector<ITEM_TYPE> fair = DealWithSeed(asset, seed);
        engine::log::SetEnabled(false);
        EXPECT_EQ(DealWithSeed(asset, seed), fair) << "the same seed deals the same board";
        const bool plainWins = HasWin(asset, plain), fairWins = HasWin(asset, fair);
        if (plainWins) {
            EXPECT_EQ(fair, plain) << "a deal with a win stands";
        } else {
            ++plainWithout;
            redealt += fairWins;
            EXPECT_TRUE(log.Has("fair deal:")) << "dealing again is logged";
        }
        if (!fairWins) {
            EXPECT_TRUE(log.Has("no win found")) << "a kept deal without a win is logged";
        }
    }
    EXPECT_GT(plainWithout, 0) << "the stack should defeat some plain deals";
    EXPECT_GT(redealt, 0) << "dealing again should find a win for some seeds";
}

TEST_F(FairDealTest, OutOfTimeTheBoardGetsADealBuiltToHaveAWin) {
    // Each reading of the clock half a second on: the first check already spends the budget.
    engine::work_clock::Pin([this] { return workNow += 0.5; });
    const LevelAsset asset = TallStack();
    int built = 0;
    for (uint64_t seed = 1; seed <= 12; ++seed) {
        SCOPED_TRACE(seed);
        Config::FAIR_DEALS = false;
        const std::vector<ITEM_TYPE> plain = DealWithSeed(asset, seed);
        Config::FAIR_DEALS = true;
        test_support::LogCapture log;
        engine::log::SetEnabled(true);
        const std::vector<ITEM_TYPE> fair = DealWithSeed(asset, seed);
        engine::log::SetEnabled(false);
        EXPECT_TRUE(HasWin(asset, fair));
        if (HasWin(asset, plain)) {
            EXPECT_EQ(fair, plain) << "a first deal with a win stands";
        } else {
            ++built;
            EXPECT_TRUE(log.Has("within 100 ms; dealt a board built to have a win")) << "the fallback is logged";
        }
    }
    EXPECT_GT(built, 0) << "the stack should defeat some first deals";
}

}  // namespace
}  // namespace board_test
