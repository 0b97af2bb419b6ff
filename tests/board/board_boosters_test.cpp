// The boosters on the board: the hint's rules and its routine (with a full tray, with a hint tile
// taken by the player meanwhile, with one that Undo is bringing back), Undo (order, after a clear,
// in mid-flight, covered tiles), Shuffle, revive, and the board's part of the automation state.
#include <functional>
#include <map>

#include <nlohmann/json.hpp>

#include "board/board_state.h"
#include "board_fixture.h"

namespace board_test {
namespace {

// Seven kinds, one for each slot, so a tray can be filled without a triple forming in it.
constexpr ITEM_TYPE A = ITEM_1, B = ITEM_2, C = ITEM_3, D = ITEM_4, E = ITEM_5, F = ITEM_6, G = ITEM_7;

// 24 tiles: floor 0 rows y = -3 (tiles 0-8, free) and y = 0 (tiles 9-17; 9, 10, 11 covered by
// floor 1), floor 1 tiles 18-20 half a cell above 9-11, floor 2 tiles 21-23 far above, free.
LevelAsset HintBoard() {
    // Tiles are named by their place in this list, floor by floor. The row at y = -3 must come
    // first to get the names 0 to 8; the cases below refer to tiles by these numbers.
    std::vector<CellPos> f0 = Row(9, -3);
    for (const CellPos& c : Row(9, 0)) f0.push_back(c);
    return MakeAsset({{{0, 0}, f0}, {{0, 0.6f}, Row(3)}, {{0, 6}, Row(3)}});
}

// SetUpHint builds the position and Suggest reads the hint from the same board, so SetUpHint has
// to run first.
class Boosters : public BoardTest {
protected:
    // The hint board with the tray holding `tray` (tiles 0, 1, ... taken and landed) and the
    // board's tiles given kinds; every other tile gets a filler kind that occurs at most twice.
    void SetUpHint(const std::vector<ITEM_TYPE>& tray, const std::map<int, ITEM_TYPE>& kinds) {
        BuildAndPlay(HintBoard());
        const auto tiles = Tiles();
        ASSERT_EQ(tiles.size(), 24u);
        // Fillers are kinds 8 to 20, apart from A to G. With 24 tiles, tiles 0 and 13 share kind
        // 8, tiles 10 and 23 share kind 18, and 11 and 12 have no partner, so fillers alone never
        // make a triple.
        for (size_t i = 0; i < tiles.size(); ++i) SetKind(tiles[i], ITEM_TYPE(8 + i % 13));
        for (size_t i = 0; i < tray.size(); ++i) SetKind(tiles[i], tray[i]);
        // Given kinds overwrite fillers and tray kinds, and all kinds are set before the first
        // take, because a tile's kind decides where it goes in the tray and whether it clears.
        for (auto [name, kind] : kinds) SetKind(tiles[size_t(name)], kind);
        for (size_t i = 0; i < tray.size(); ++i) TakeAndLand(tiles[i]);
        // Holds only while `tray` names no kind three times, since a triple would clear on landing
        // and leave fewer slots.
        ASSERT_EQ(board->TraySlots().size(), tray.size());
    }
    // Asks for the hint without using it, so nothing moves. The names keep the board's order,
    // which the cases compare as well.
    std::vector<std::string> Suggest() {
        std::vector<std::string> out;
        for (ItemTile* t : board->HintTiles()) out.push_back(t->GetNode()->Name());
        return out;
    }
};

TEST_F(Boosters, TheHintFollowsItsRules) {
    struct Case {
        const char* what;
        std::vector<ITEM_TYPE> tray;
        std::map<int, ITEM_TYPE> kinds;
        std::vector<std::string> expected;
    };
    const std::vector<Case> cases = {
        {"a pair takes the free one met last in board order", {A, A}, {{5, A}, {22, A}}, {"22"}},
        {"a single with one free partner falls to a free triple", {A}, {{5, A}, {12, B}, {13, B}, {14, B}}, {"14", "13", "12"}},
        {"the second slot of a kind ends the first rule before B",
         {A, A, B},
         {{5, B}, {6, B}, {12, C}, {13, C}, {14, C}},
         {"14", "13", "12"}},
        {"no free triple takes a covered one", {}, {{9, D}, {10, D}, {11, D}}, {"11", "10", "9"}},
        {"five in the tray take the two met first of the leftmost kind with two",
         {A, B, C, D, E},
         {{9, B}, {15, B}, {16, C}, {10, C}},
         {"9", "15"}},
        {"six in the tray take the pair's tile met first, covered or not",
         {A, A, B, C, D, E},
         {{10, A}, {11, A}},
         {"10"}},
        {"a full tray has no hint", {A, B, C, D, E, F, G}, {{12, B}, {13, B}, {14, B}}, {}},
        {"a single with two free partners takes the two met last", {A}, {{5, A}, {22, A}}, {"22", "5"}},
        {"a pair in a tray of six takes its free third by the first rule", {A, A, B, C, D, E}, {{10, A}, {22, A}}, {"22"}},
        {"a pair in a full tray gets nothing, even with a free third", {A, A, B, C, D, E, F}, {{22, A}}, {}},
        {"six singles get nothing, whatever is free", {A, B, C, D, E, F}, {{6, A}, {22, A}, {12, G}, {13, G}, {14, G}}, {}},
        {"four in the tray still take a free triple", {A, B, C, D}, {{12, G}, {13, G}, {14, G}}, {"14", "13", "12"}},
        {"five in the tray never take a triple", {A, B, C, D, E}, {{12, G}, {13, G}, {14, G}}, {}},
    };
    for (const Case& c : cases) {
        SetUpHint(c.tray, c.kinds);
        EXPECT_EQ(Suggest(), c.expected) << c.what;
        EXPECT_EQ(board->HintAvailable(), !c.expected.empty()) << c.what;
        board->GetNode()->Destroy();
        host.play.gameState = GAME_STATE::START;
        host.calls.clear();
        Step();
    }
}

// A tile whose cover has just left, or that Undo is bringing back, is free by the rules at once
// but answers a tap only once its touch area is on (0.1 s after the cover, 0.2 s after the
// return): the hint, in every frame, takes only tiles a tap could take in that frame.
TEST_F(Boosters, TheHintTakesOnlyTilesATapCouldTakeInTheSameFrame) {
    struct Case {
        const char* what;
        std::vector<ITEM_TYPE> tray;
        std::map<int, ITEM_TYPE> kinds;
        const char* freed;  // the tile that becomes free
        std::function<void()> free;
        std::vector<std::string> before, after;  // the hint until its touch area is on, and then
    };
    const std::vector<Case> cases = {
        {"its cover taken", {A, A}, {{9, A}, {5, A}}, "9", [this] { Take(TileNamed("18")); }, {"5"},
         {"9"}},
        {"brought back by Undo",
         {A},
         {{22, A}, {12, A}, {5, A}},
         "22",
         [this] {
             TakeAndLand(TileNamed("22"));
             board->UndoLastTake();
         },
         {"12", "5"},
         {"22", "12"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUpHint(c.tray, c.kinds);
        c.free();
        ItemTile* freed = TileNamed(c.freed);
        EXPECT_EQ(Suggest(), c.before);
        bool sawAfter = false;
        for (int frame = 0; frame < 30; ++frame) {
            for (ItemTile* t : board->HintTiles())
                EXPECT_TRUE(t->IsTouchable()) << t->GetNode()->Name() << " at frame " << frame;
            if (freed->IsTouchable()) {
                EXPECT_EQ(Suggest(), c.after) << "frame " << frame;
                sawAfter = true;
                break;
            }
            Step();
        }
        EXPECT_TRUE(sawAfter) << "the freed tile's touch area never came on";
        board->GetNode()->Destroy();
        host.play.gameState = GAME_STATE::START;
        host.calls.clear();
        Step();
    }
}

TEST_F(Boosters, TheHintFliesItsTilesInOneTenthOfASecondApartAndTheyClear) {
    SetUpHint({}, {{12, B}, {13, B}, {14, B}});
    board->UseHint();
    EXPECT_EQ(host.Count("SetSuggestSuccess"), 1);
    // The pointers are fetched now and used only up to the last flight, because the clear at the
    // end removes the tiles.
    ItemTile* t14 = TileNamed("14");
    ItemTile* t13 = TileNamed("13");
    ItemTile* t12 = TileNamed("12");
    // Two frames are enough for the first tile to leave. Each further wait of 6 frames is a tenth
    // of a second at 60 frames a second and brings exactly one more tile into flight.
    Step(2);
    EXPECT_EQ(t14->itemTileState, ITEMTILE_STATE::MOVE_TO_SLOT);
    EXPECT_EQ(t13->itemTileState, ITEMTILE_STATE::FLOOR);
    Step(6);
    EXPECT_EQ(t13->itemTileState, ITEMTILE_STATE::MOVE_TO_SLOT);
    EXPECT_EQ(t12->itemTileState, ITEMTILE_STATE::FLOOR);
    Step(6);
    EXPECT_EQ(t12->itemTileState, ITEMTILE_STATE::MOVE_TO_SLOT);
    StepSeconds(0.4f);
    EXPECT_EQ(host.Count("free_block"), 1);
    EXPECT_TRUE(board->TraySlots().empty());
}

TEST_F(Boosters, AHintThatFindsNothingUsesNothing) {
    SetUpHint({A, B, C, D, E, F, G}, {});
    board->UseHint();
    // Half a second is longer than the hint's spacing of its tiles, so a late effect would show as
    // well.
    StepSeconds(0.5f);
    EXPECT_EQ(host.Count("SetSuggestSuccess"), 0);
}

// When the player fills the tray during the hint's steps, the hint tiles that find no room stay
// on the board as ordinary, takeable tiles.
TEST_F(Boosters, HintTilesThatFindTheTrayFullStayFreeOnTheBoard) {
    SetUpHint({A, B, C, D}, {{12, G}, {13, G}, {14, G}});
    board->UseHint();
    // Both takes come before a frame has passed, so they get their slots ahead of the hint's first
    // tile: 4 + 2 = 6. Tile 14 takes the seventh, and 13 and 12 find no room. Tiles 15 and 16 hold
    // fillers that match nothing in the tray, so no clear frees a slot.
    Take(TileNamed("15"));
    Take(TileNamed("16"));
    EXPECT_EQ(board->TraySlots().size(), 6u);
    StepSeconds(0.5f);
    EXPECT_EQ(board->TraySlots().size(), 7u);
    EXPECT_EQ(TileNamed("14")->itemTileState, ITEMTILE_STATE::SLOT);
    for (const char* name : {"13", "12"}) {
        ItemTile* t = TileNamed(name);
        EXPECT_EQ(t->itemTileState, ITEMTILE_STATE::FLOOR) << name;
        EXPECT_TRUE(t->IsTouchable()) << name;
        // Parent and sorting layer are checked too: a tile turned away must not be left half
        // moved, on the floor by its state but drawn or parented as a tray tile.
        EXPECT_EQ(t->GetNode()->Parent(), board->listFloors[0]) << name;
        EXPECT_EQ(t->bg->SortingLayerName(), "Floor1") << name;
    }
    // Undo makes room again and the left-over hint tiles can be taken by hand.
    board->UndoLastTake();
    StepSeconds(0.3f);
    // Undo sent back 14, the last tile to enter, so the tray holds six again and has one slot for
    // 13.
    Take(TileNamed("13"));
    EXPECT_EQ(TileNamed("13")->itemTileState, ITEMTILE_STATE::MOVE_TO_SLOT);
}

TEST_F(Boosters, AHintTileTakenByThePlayerMeanwhileIsNotTakenTwice) {
    SetUpHint({}, {{12, B}, {13, B}, {14, B}});
    board->UseHint();
    // The player's take puts 13 in flight before the hint reaches it. The hint still brings 14 and
    // 12, so the three meet in the tray and clear once.
    Take(TileNamed("13"));
    StepSeconds(0.6f);
    EXPECT_EQ(host.Count("free_block"), 1);
    EXPECT_TRUE(board->TraySlots().empty());
    // Cleared tiles must leave the undo list too, or a later undo would reach for a tile that no
    // longer exists.
    EXPECT_TRUE(board->UndoSlots().empty());
    for (const char* name : {"12", "13", "14"}) EXPECT_EQ(TileNamed(name), nullptr) << name;
    EXPECT_EQ(Tiles().size(), 21u);
}

// A hint tile that Undo is still bringing back is taken all the same: the hint has been paid
// for and its triple must not be broken.
TEST_F(Boosters, AHintTakesItsTileEvenWhileUndoIsBringingItBack) {
    SetUpHint({}, {{12, B}, {13, B}, {14, B}});
    TakeAndLand(TileNamed("14"));
    board->UndoLastTake();
    ItemTile* t14 = TileNamed("14");
    // Undo moves the tile back under its floor at once, while its state changes to FLOOR only when
    // the flight ends. The hint is used in between.
    ASSERT_EQ(t14->GetNode()->Parent(), board->listFloors[0]);
    ASSERT_NE(t14->itemTileState, ITEMTILE_STATE::FLOOR);  // still on its way back
    host.calls.clear();
    board->UseHint();
    ASSERT_EQ(host.Count("SetSuggestSuccess"), 1);
    Step(2);
    EXPECT_EQ(t14->itemTileState, ITEMTILE_STATE::MOVE_TO_SLOT);
    ASSERT_FALSE(board->TraySlots().empty());
    // The tile must hold a slot as well as be in flight; a return flight still in charge of it
    // would take it back to the floor.
    EXPECT_EQ(board->TraySlots()[0]->itemTile, t14);
    StepSeconds(1.0f);
    EXPECT_EQ(host.Count("free_block"), 1);
    EXPECT_TRUE(board->TraySlots().empty());
    EXPECT_TRUE(board->UndoSlots().empty());
    for (const char* name : {"12", "13", "14"}) EXPECT_EQ(TileNamed(name), nullptr) << name;
}

TEST_F(Boosters, UndoReturnsTheLatestTakeStillInTheTray) {
    BuildAndPlay(MakeAsset({{{0, 0}, Row(6)}}));
    const auto tiles = Tiles();
    const ITEM_TYPE kinds[] = {A, B, A, C, C, C};
    for (size_t i = 0; i < 6; ++i) SetKind(tiles[i], kinds[i]);
    TakeAndLand(tiles[0]);
    TakeAndLand(tiles[1]);
    TakeAndLand(tiles[2]);  // goes between A and B
    // The tray groups equal kinds, so its order is 0, 2, 1 although the takes were 0, 1, 2. Undo
    // follows the order of the takes, which is why the loop expects 2, 1, 0.
    EXPECT_EQ(TrayNames(), (std::vector<std::string>{"0", "2", "1"}));
    EXPECT_TRUE(board->UndoAvailable());
    for (const char* expected : {"2", "1", "0"}) {
        ItemTile* t = TileNamed(expected);
        board->UndoLastTake();
        EXPECT_EQ(t->GetNode()->Parent(), board->listFloors[0]);
        // A returned tile becomes the last child of its floor and does not get its old place among
        // the siblings back.
        EXPECT_EQ(t->GetNode()->SiblingIndex(), int(board->listFloors[0]->ChildCount()) - 1);
        StepSeconds(0.25f);
        EXPECT_EQ(t->itemTileState, ITEMTILE_STATE::FLOOR) << expected;
        EXPECT_TRUE(t->IsTouchable());
        EXPECT_NEAR(t->GetNode()->LocalPosition().x, t->CellLocalPosition().x, 1e-4f);
        EXPECT_EQ(t->bg->SortingLayerName(), "Floor1");
    }
    EXPECT_FALSE(board->UndoAvailable());
    board->UndoLastTake();  // nothing left: nothing happens
    EXPECT_EQ(Tiles().size(), 6u);
}

TEST_F(Boosters, UndoAfterAClearReturnsTheLatestTakeNotACleared) {
    BuildAndPlay(MakeAsset({{{0, 0}, Row(6)}}));
    const auto tiles = Tiles();
    const ITEM_TYPE kinds[] = {A, A, B, A, C, C};
    // The fourth take completes A with tiles 0, 1 and 3, which clear. The latest take is then
    // gone, and undo has to fall back to tile 2, the only one left in the tray.
    for (size_t i = 0; i < 6; ++i) SetKind(tiles[i], kinds[i]);
    for (int i = 0; i < 4; ++i) TakeAndLand(tiles[size_t(i)]);
    EXPECT_EQ(TrayNames(), (std::vector<std::string>{"2"}));
    board->UndoLastTake();
    StepSeconds(0.3f);
    EXPECT_EQ(TileNamed("2")->itemTileState, ITEMTILE_STATE::FLOOR);
    EXPECT_TRUE(board->TraySlots().empty());
}

// Undo wins over a flight still running: the tile goes back without landing, once.
TEST_F(Boosters, UndoOfATileInFlightLosesNothingAndDuplicatesNothing) {
    BuildAndPlay(MakeAsset({{{0, 0}, Row(6)}}));
    const auto tiles = Tiles();
    for (size_t i = 0; i < 6; ++i) SetKind(tiles[i], i < 3 ? A : B);
    TakeAndLand(tiles[0]);
    TakeAndLand(tiles[1]);
    // Drops the calls from the first two landings, so the zero counts below speak of the third
    // tile alone.
    host.calls.clear();
    Take(tiles[2]);  // would complete the triple
    Step(3);
    board->UndoLastTake();
    // Long enough for the cancelled flight to have landed, had it gone on.
    StepSeconds(1.5f);
    EXPECT_EQ(host.Count("blockMoveFinish"), 0);
    EXPECT_EQ(host.Count("free_block"), 0);
    EXPECT_EQ(tiles[2]->itemTileState, ITEMTILE_STATE::FLOOR);
    EXPECT_TRUE(tiles[2]->IsTouchable());
    EXPECT_NEAR(tiles[2]->GetNode()->LocalPosition().x, tiles[2]->CellLocalPosition().x, 1e-4f);
    EXPECT_NEAR(tiles[2]->objGroup->LocalScale().x, 1.0f, 1e-4f);
    EXPECT_EQ(TrayNames(), (std::vector<std::string>{"0", "1"}));
    EXPECT_EQ(board->UndoSlots().size(), 2u);
    // Tiles in the tray are not counted here: 6 - 2 = 4. A tile lost or doubled by the undo would
    // change the number.
    EXPECT_EQ(Tiles().size(), 4u);
    // Taken again it lands and clears as usual.
    TakeAndLand(tiles[2]);
    EXPECT_EQ(host.Count("free_block"), 1);
    EXPECT_TRUE(board->TraySlots().empty());
}

TEST_F(Boosters, ACoveredTilePulledByTheHintAndUndoneIsCoveredAgain) {
    // Floor 0: three tiles; floor 1, half a cell right: three tiles lying on them.
    BuildAndPlay(MakeAsset({{{0, 0}, Row(3)}, {{0.6f, 0}, Row(3)}}));
    ItemTile* middle = TileNamed("1");
    // Tile 1 lies under tiles 3 and 4 of the upper floor, each covering half of it.
    ASSERT_EQ(middle->itemTileCheckCollision->countCollision, 2);
    // Pulls the tile as the hint does, since a covered tile cannot be taken by hand.
    middle->SetItemTileSuggest();
    StepSeconds(0.4f);
    board->UndoLastTake();
    StepSeconds(0.3f);
    EXPECT_EQ(middle->itemTileState, ITEMTILE_STATE::FLOOR);
    // The count must come back to exactly 2. Less would free the tile too early, and more would
    // keep it covered after 3 and 4 are gone.
    EXPECT_EQ(middle->itemTileCheckCollision->countCollision, 2);
    EXPECT_FALSE(middle->IsTouchable());
    EXPECT_TRUE(middle->shadow->IsEnabled());
    // The tiles lying on it are covered by nothing.
    EXPECT_TRUE(TileNamed("3")->IsTouchable());
    Take(TileNamed("3"));
    Take(TileNamed("4"));
    // The uncover follows 0.1 s after the covering tiles leave, so the check waits for 0.2 s.
    StepSeconds(0.2f);
    EXPECT_TRUE(middle->IsTouchable());
    EXPECT_FALSE(middle->shadow->IsEnabled());
}

TEST_F(Boosters, ATileCoveredAgainBeforeItsDelayedUncoverStaysCovered) {
    BuildAndPlay(MakeAsset({{{0, 0}, {{0, 0}}}, {{0.6f, 0}, {{-1, 0}, {0, 0}}}}));
    ItemTile* low = TileNamed("0");
    Take(TileNamed("1"));
    Take(TileNamed("2"));
    Step(2);  // both gone: the uncover is due 0.1 s after they left
    // The covers return before the uncover is due. The wait that follows runs past that moment, so
    // an uncover that ignored their return would show.
    board->UndoAllTakes();
    StepSeconds(0.3f);
    EXPECT_EQ(low->itemTileCheckCollision->countCollision, 2);
    EXPECT_FALSE(low->IsTouchable());
    EXPECT_TRUE(low->shadow->IsEnabled());
}

// A tile Undo brings back is on its floor in the rules at once: the tile it will lie on takes no
// tap during the 0.2 s flight back, and shows its shadow when it lands.
TEST_F(Boosters, TheTileAnUndoneTileWillCoverTakesNoTapWhileItFliesBack) {
    // Floor 0: tiles at 0 and far right; floor 1, half a cell right: one tile on the first.
    BuildAndPlay(MakeAsset({{{0, 0}, {{0, 0}, {3, 0}}}, {{0.6f, 0}, {{0, 0}}}}));
    ItemTile* low = TileNamed("0");
    ItemTile* high = TileNamed("2");
    TakeAndLand(high);
    ASSERT_TRUE(low->IsTouchable());
    ASSERT_FALSE(low->shadow->IsEnabled());

    board->UndoLastTake();
    EXPECT_FALSE(low->IsTouchable());
    EXPECT_TRUE(low->IsUnderAnother());
    Step(6);
    EXPECT_FALSE(low->shadow->IsEnabled()) << "the shadow waits for the landing";
    StepSeconds(0.2f);
    EXPECT_EQ(high->itemTileState, ITEMTILE_STATE::FLOOR);
    EXPECT_TRUE(low->shadow->IsEnabled());
    EXPECT_FALSE(low->IsTouchable());
    EXPECT_TRUE(high->IsTouchable());
}

// The hint may take a tile on its way back from Undo: the tile it was to cover is free again
// 0.1 s later, as after any take.
TEST_F(Boosters, ATileTheHintTakesOnItsWayBackFromUndoLeavesTheTileBelowFree) {
    BuildAndPlay(MakeAsset({{{0, 0}, {{0, 0}, {3, 0}}}, {{0.6f, 0}, {{0, 0}}}}));
    ItemTile* low = TileNamed("0");
    ItemTile* high = TileNamed("2");
    TakeAndLand(high);
    board->UndoLastTake();
    Step(3);
    ASSERT_FALSE(low->IsTouchable());
    high->SetItemTileSuggest();
    Step(1 + 5);
    EXPECT_FALSE(low->IsTouchable());
    Step(2);
    EXPECT_TRUE(low->IsTouchable());
    EXPECT_FALSE(low->shadow->IsEnabled());
    EXPECT_FALSE(low->IsUnderAnother());
}

TEST_F(Boosters, ShuffleKeepsEveryKindsCountAndLeavesTheTrayAlone) {
    BuildAndPlay(HintBoard());
    const auto before = Tiles();
    TakeAndLand(before[0]);
    const auto kindOfTray = TrayKinds();
    std::map<int, int> counts;
    // Counted after the take, so the tile in the tray is left out on both sides of the comparison.
    for (ItemTile* t : Tiles()) ++counts[int(t->itemData->itemType)];
    board->ShuffleBoard();
    Step(4);
    EXPECT_LT(Tiles()[0]->objGroup->LocalScale().x, 0.9f);
    StepSeconds(0.35f);
    std::map<int, int> after;
    for (ItemTile* t : Tiles()) {
        ++after[int(t->itemData->itemType)];
        // A find result of 0 means the texture's name begins with that path, so the picture has
        // changed along with the kind.
        EXPECT_EQ(t->icon->GetTexture()->Name().find("Sprite/test/" + std::to_string(int(t->itemData->itemType))), 0u);
        EXPECT_NEAR(t->objGroup->LocalScale().x, 1.0f, 1e-4f);
        EXPECT_EQ(t->bg->SortingLayerName(), "Floor" + std::to_string(t->floorIndex + 1));
        EXPECT_EQ(t->itemTileState, ITEMTILE_STATE::FLOOR);
    }
    // Tiles clear in threes, so a shuffle that altered a kind's count could leave a board that
    // cannot be finished.
    EXPECT_EQ(after, counts);
    EXPECT_EQ(TrayKinds(), kindOfTray);
    EXPECT_EQ(TileNamed("10")->IsTouchable(), false);  // cover is untouched
}

TEST_F(Boosters, ReviveEmptiesTheTrayAtOneTenthAndShufflesAtTwoTenths) {
    BuildAndPlay(MakeAsset({{{0, 0}, Row(21)}}));
    const auto tiles = Tiles();
    // Seven kinds in turn, three tiles each. Tiles 0 to 6 are one of each kind, so taking them
    // fills the tray without a clear and loses the game.
    for (size_t i = 0; i < 21; ++i) SetKind(tiles[i], ITEM_TYPE(1 + i % 7));
    for (int i = 0; i < 7; ++i) TakeAndLand(tiles[size_t(i)]);
    StepSeconds(1.1f);
    ASSERT_GE(host.Count("SetGameLose"), 1);
    board->ReviveAfterLoss();
    // After 5 frames the tray is still full; the sixth completes the tenth of a second and empties
    // it in one go.
    Step(5);
    EXPECT_EQ(board->TraySlots().size(), 7u);
    Step(1);
    EXPECT_TRUE(board->TraySlots().empty());
    EXPECT_TRUE(board->UndoSlots().empty());
    EXPECT_EQ(Tiles().size(), 21u);
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(tiles[size_t(i)]->itemTileState, ITEMTILE_STATE::FLOOR);
        EXPECT_TRUE(tiles[size_t(i)]->IsTouchable());
        EXPECT_NEAR(tiles[size_t(i)]->GetNode()->LocalPosition().x, tiles[size_t(i)]->CellLocalPosition().x, 1e-4f);
    }
    EXPECT_NEAR(tiles[0]->objGroup->LocalScale().x, 1.0f, 1e-4f);
    // 6 + 7 = 13 frames, one past the 12 that make two tenths, so the shuffle has just begun.
    Step(7);
    EXPECT_LT(tiles[0]->objGroup->LocalScale().x, 0.95f);  // the shuffle is turning the icons
    StepSeconds(0.4f);
    std::map<int, int> counts;
    for (ItemTile* t : Tiles()) ++counts[int(t->itemData->itemType)];
    // Three of each kind again: the seven tray tiles came back and the shuffle kept the counts.
    for (auto [kind, n] : counts) EXPECT_EQ(n, 3) << kind;
}

TEST_F(Boosters, TheAutomationStateListsBoardTrayAndUndo) {
    BuildAndPlay(MakeAsset({{{0, 0}, Row(3)}, {{0.6f, 0}, Row(3)}}));
    Take(TileNamed("3"));
    StepSeconds(0.35f);
    Take(TileNamed("5"));  // still flying
    nlohmann::json state;
    WriteBoardState(state, board);
    EXPECT_EQ(state["board"]["floors"], 2);
    const auto& list = state["board"]["tiles"];
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(list[0]["name"], "0");
    EXPECT_EQ(list[0]["floor"], 0);
    EXPECT_EQ(list[0]["cell"], nlohmann::json::array({0, 0}));
    EXPECT_EQ(list[0]["state"], "FLOOR");
    EXPECT_EQ(list[3]["name"], "4");
    EXPECT_EQ(list[3]["touchable"], true);
    EXPECT_EQ(list[1]["covered"], true);
    EXPECT_EQ(list[1]["touchable"], false);
    EXPECT_TRUE(list[0]["x"].is_number());
    ASSERT_EQ(state["tray"].size(), 2u);
    EXPECT_EQ(state["undo"], nlohmann::json::array({"3", "5"}));
    for (const auto& t : state["tray"]) EXPECT_TRUE(t["state"] == "SLOT" || t["state"] == "MOVE_TO_SLOT");
}

}  // namespace
}  // namespace board_test
