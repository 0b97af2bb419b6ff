// Tiles on the board and in the tray: cover and uncover, taking, insertion next to the kind,
// landing and clearing, the loss and win checks with their timing, the hover, and the level-1
// tutorial on the real level 1.
#include "board_fixture.h"

namespace board_test {
namespace {

using Tray = BoardTest;

float OutQuad(float u) { return u * (2 - u); }

constexpr ITEM_TYPE A = ITEM_1, B = ITEM_2, C = ITEM_3, D = ITEM_4, E = ITEM_5, F = ITEM_6, G = ITEM_7;

// ---------------------------------------------------------------- cover

TEST_F(Tray, ATileCoveredByTwoIsFreedOneTenthOfASecondAfterTheSecondLeaves) {
    // Floor 0: one tile at 0; floor 1, half a cell to the right: tiles at -0.6 and 0.6, both on it.
    BuildAndPlay(MakeAsset({{{0, 0}, {{0, 0}}}, {{0.6f, 0}, {{-1, 0}, {0, 0}}}}));
    ItemTile* low = TileNamed("0");
    ItemTile* hi1 = TileNamed("1");
    ItemTile* hi2 = TileNamed("2");
    EXPECT_EQ(low->itemTileCheckCollision->countCollision, 2);
    EXPECT_FALSE(low->IsTouchable());
    EXPECT_TRUE(low->shadow->IsEnabled());
    EXPECT_TRUE(hi1->IsTouchable());
    EXPECT_FALSE(hi1->IsUnderAnother());

    Take(hi1);
    Step(30);
    EXPECT_EQ(low->itemTileCheckCollision->countCollision, 1);
    EXPECT_FALSE(low->IsTouchable());
    EXPECT_TRUE(low->shadow->IsEnabled());

    Take(hi2);
    Step();  // the checker going off is seen in the next frame's overlap step
    EXPECT_FALSE(low->IsUnderAnother());
    Step(4);
    EXPECT_FALSE(low->IsTouchable());
    EXPECT_TRUE(low->shadow->IsEnabled());
    Step(2);
    EXPECT_TRUE(low->IsTouchable());
    EXPECT_FALSE(low->shadow->IsEnabled());
}

// Each uncovering end starts its own 0.1 s timer: a lower tile leaving while an uncover is due
// does not push that uncover back.
TEST_F(Tray, AnUncoverAlreadyDueIsNotPushedBackByALaterEnd) {
    // z on floor 0 lies under m on floor 1, which lies under h on floor 2; h does not reach z.
    BuildAndPlay(MakeAsset({{{0, 0}, {{0, 0}}}, {{0.6f, 0}, {{0, 0}}}, {{1.5f, 0}, {{0, 0}}}}));
    ItemTile* z = TileNamed("0");
    ItemTile* m = TileNamed("1");
    ItemTile* h = TileNamed("2");
    ASSERT_EQ(z->itemTileCheckCollision->countCollision, 1);
    ASSERT_EQ(m->itemTileCheckCollision->countCollision, 1);
    Take(h);
    Step(3);  // m's uncover is due 0.1 s after the end seen in the first of these frames
    z->SetItemTileSuggest();  // the hint pulls the covered z from under m
    Step(3);
    EXPECT_FALSE(m->IsTouchable());
    Step(1);
    EXPECT_TRUE(m->IsTouchable());
    EXPECT_FALSE(m->shadow->IsEnabled());
}

TEST_F(Tray, OnlyStrictlyHigherFloorsCover) {
    // Floors 0, 1, 2 stacked with small offsets, and a same-floor neighbour overlapping on floor 0.
    BuildAndPlay(MakeAsset({{{0, 0}, {{0, 0}}}, {{0.3f, 0.3f}, {{0, 0}}}, {{0.6f, 0.6f}, {{0, 0}}}}));
    ItemTile* f0 = TileNamed("0");
    ItemTile* f1 = TileNamed("1");
    ItemTile* f2 = TileNamed("2");
    EXPECT_EQ(f0->itemTileCheckCollision->countCollision, 2);
    EXPECT_EQ(f1->itemTileCheckCollision->countCollision, 1);
    EXPECT_EQ(f2->itemTileCheckCollision->countCollision, 0);
    EXPECT_TRUE(f2->IsTouchable());

    Take(f2);
    Step(8);
    EXPECT_TRUE(f1->IsTouchable());
    EXPECT_EQ(f0->itemTileCheckCollision->countCollision, 1);
    EXPECT_FALSE(f0->IsTouchable());
}

TEST_F(Tray, TilesOfOneFloorNeverCoverEachOther) {
    BuildAndPlay(MakeAsset({{{0, 0}, Row(3)}}));
    // Slide one tile half onto its neighbour: same-floor overlaps change nothing.
    ItemTile* moved = Tiles()[1];
    moved->GetNode()->SetLocalPosition({0.6f, 0, moved->pZ});
    Step(10);
    for (ItemTile* t : Tiles()) {
        EXPECT_FALSE(t->IsUnderAnother()) << t->GetNode()->Name();
        EXPECT_TRUE(t->IsTouchable()) << t->GetNode()->Name();
    }
}

// ---------------------------------------------------------------- taking and inserting

TEST_F(Tray, ATakeIsInsertedRightAfterTheRightmostTileOfItsKind) {
    struct Case {
        std::vector<ITEM_TYPE> tray;  // taken first, in this order
        ITEM_TYPE taken;
        int index;                    // where the new tile goes
    };
    const std::vector<Case> cases = {
        {{}, A, 0},
        {{A, B}, A, 1},
        {{A, A, B}, A, 2},
        {{A, B, C}, D, 3},
        {{A, B, B, C}, B, 3},
    };
    for (const Case& c : cases) {
        BuildAndPlay(MakeAsset({{{0, 0}, Row(9)}}));
        const auto tiles = Tiles();
        for (size_t i = 0; i < c.tray.size(); ++i) SetKind(tiles[i], c.tray[i]);
        ItemTile* next = tiles[c.tray.size()];
        SetKind(next, c.taken);
        for (size_t i = 0; i < c.tray.size(); ++i) TakeAndLand(tiles[i]);
        EXPECT_EQ(board->Rules()->FindIndexAddItemTileSlot(c.taken), c.index);
        Take(next);
        EXPECT_EQ(board->TraySlots()[size_t(c.index)]->itemTile, next);
        EXPECT_EQ(next->itemTileState, ITEMTILE_STATE::MOVE_TO_SLOT);
        EXPECT_FALSE(next->IsTouchable());
        EXPECT_EQ(next->bg->SortingLayerName(), "Move");
        EXPECT_EQ(next->bg->SortingOrder(), 10 * c.index);
        StepSeconds(0.35f);
        EXPECT_EQ(next->itemTileState, ITEMTILE_STATE::SLOT);
        StepSeconds(0.6f);
        // Every slot stands on its place once the tray has made room or closed up.
        for (size_t k = 0; k < board->TraySlots().size(); ++k)
            EXPECT_NEAR(board->TraySlots()[k]->GetNode()->LocalPosition().x, 1.2f * float(k) - 3.6f, 1e-4f);
        board->GetNode()->Destroy();
        host.play.gameState = GAME_STATE::START;
        host.calls.clear();
        Step();
    }
}

TEST_F(Tray, AFlightTakesThreeTenthsOfASecondWithItsSounds) {
    BuildAndPlay(MakeAsset({{{0, 0}, Row(3)}}));
    ItemTile* t = Tiles()[0];
    host.calls.clear();
    const uint64_t f0 = engine::app_time::FrameCount();
    Take(t);
    EXPECT_EQ(host.Count("block_click"), 1);
    EXPECT_EQ(host.Count("HideTut_HandGuide"), 1);
    // Halfway, the tile has covered three quarters of its way (OutQuad over 0.3 s).
    const engine::Vec3 from = t->GetNode()->LocalPosition();
    Step(9);
    EXPECT_NEAR(t->GetNode()->LocalPosition().x, from.x * (1 - OutQuad(9.0f / 18.0f)), 0.1f);
    EXPECT_NEAR(t->GetNode()->LocalPosition().y, from.y * (1 - OutQuad(9.0f / 18.0f)), 0.1f);
    StepSeconds(0.25f);
    EXPECT_NEAR(double(host.FrameOf("sfx_wind") - int64_t(f0)), 6, 1);
    EXPECT_NEAR(double(host.FrameOf("blockMoveFinish") - int64_t(f0)), 18, 1);
    EXPECT_EQ(t->GetNode()->Parent(), board->TraySlots()[0]->GetNode());
    EXPECT_NEAR(t->GetNode()->LocalPosition().x, 0.0f, 1e-4f);
    EXPECT_NEAR(t->objGroup->LocalScale().x, 1.0f, 1e-4f);
    EXPECT_NEAR(t->objGroup->LocalRotation(), 0.0f, 1e-3f);
}

// A small board drawn larger than 1 keeps a tray of the usual size: a taken tile shrinks to the
// tray's size on its way and grows back to the board's when Undo returns it.
TEST_F(Tray, ABoardDrawnLargeKeepsTheTrayAtItsSizeAndTilesChangeSizeOnTheWay) {
    LevelAsset a = MakeAsset({{{0, 0}, Row(3)}});
    a.boardScale = 1.5f;
    Build(a);
    board->InitSlotPosition({0, -6.9f, 0});
    for (int i = 0; i < 600 && host.Count("SetStartPlayingGame") == 0; ++i) Step();
    EXPECT_NEAR(board->slotBG->LossyScale().x, 1.0f, 1e-4f);
    EXPECT_NEAR(board->slotBG->WorldPosition().y, -6.9f, 1e-4f);
    ItemTile* t = Tiles()[0];
    EXPECT_NEAR(t->GetNode()->LossyScale().x, 1.5f, 1e-4f);
    TakeAndLand(t);
    EXPECT_NEAR(t->GetNode()->LossyScale().x, 1.0f, 1e-4f);
    EXPECT_NEAR(t->GetNode()->WorldPosition().x, -3.6f, 1e-3f);
    board->UndoLastTake();
    StepSeconds(0.3f);
    EXPECT_EQ(t->itemTileState, ITEMTILE_STATE::FLOOR);
    EXPECT_NEAR(t->GetNode()->LossyScale().x, 1.5f, 1e-4f);
    EXPECT_NEAR(t->GetNode()->LocalScale().x, 1.0f, 1e-4f);
}

TEST_F(Tray, ATripleClearsAtTheLandingAndTheTrayClosesUp) {
    BuildAndPlay(MakeAsset({{{0, 0}, Row(6)}}));
    const auto tiles = Tiles();
    const ITEM_TYPE kinds[] = {A, A, B, A, C, C};
    for (size_t i = 0; i < 6; ++i) SetKind(tiles[i], kinds[i]);
    TakeAndLand(tiles[0]);
    TakeAndLand(tiles[1]);
    TakeAndLand(tiles[2]);
    EXPECT_EQ(TrayKinds(), (std::vector<int>{A, A, B}));
    host.calls.clear();
    Take(tiles[3]);
    EXPECT_EQ(TrayKinds(), (std::vector<int>{A, A, A, B}));
    StepSeconds(0.3f);
    ASSERT_EQ(host.Count("free_block"), 1);
    EXPECT_EQ(host.Count("AddScore"), 1);
    EXPECT_EQ(host.Count("voice1") + host.Count("voice2"), 1);  // the first triple of the level
    EXPECT_EQ(TrayKinds(), (std::vector<int>{B}));
    EXPECT_TRUE(board->UndoSlots().size() == 1);
    ItemTileSlot* bSlot = board->TraySlots()[0];
    EXPECT_NEAR(bSlot->GetNode()->LocalPosition().x, 1.2f * 3 - 3.6f, 1e-4f);
    // The cleared tiles go with their slots at the end of the 0.3 s clear; B moves to slot 0 then.
    StepSeconds(0.32f);
    EXPECT_EQ(TileNamed("0"), nullptr);
    EXPECT_EQ(TileNamed("3"), nullptr);
    StepSeconds(0.25f);
    EXPECT_NEAR(bSlot->GetNode()->LocalPosition().x, -3.6f, 1e-4f);
    EXPECT_EQ(host.Count("SetGameWin"), 0);
}

// The tray makes room 0.01 s after a take and closes up 0.3 s after a clear; each reflow moves a
// slot in 0.2 s with OutQuad.
TEST_F(Tray, ReflowsStartAfterOneHundredthAndThreeTenthsOfASecond) {
    BuildAndPlay(MakeAsset({{{0, 0}, Row(6)}}));
    const auto tiles = Tiles();
    const ITEM_TYPE kinds[] = {A, B, A, A, C, C};
    for (size_t i = 0; i < 6; ++i) SetKind(tiles[i], kinds[i]);
    TakeAndLand(tiles[0]);
    TakeAndLand(tiles[1]);
    StepSeconds(0.3f);
    ItemTileSlot* bSlot = board->TraySlots()[1];
    ASSERT_NEAR(bSlot->GetNode()->LocalPosition().x, -2.4f, 1e-4f);

    Take(tiles[2]);  // A goes between A and B: B makes room
    EXPECT_NEAR(bSlot->GetNode()->LocalPosition().x, -2.4f, 1e-4f);
    Step(1);
    EXPECT_GT(bSlot->GetNode()->LocalPosition().x, -2.4f + 1e-3f);
    Step(6);  // 0.1 s into the 0.2 s move, a frame either way
    EXPECT_NEAR(bSlot->GetNode()->LocalPosition().x, -2.4f + 1.2f * OutQuad(0.55f), 0.1f);
    StepSeconds(0.3f);
    EXPECT_NEAR(bSlot->GetNode()->LocalPosition().x, -1.2f, 1e-4f);

    Take(tiles[3]);  // the third A: inserted at 2, B goes to 3, and the triple clears at landing
    StepSeconds(0.3f);
    ASSERT_EQ(host.Count("free_block"), 1);
    ASSERT_EQ(board->TraySlots().size(), 1u);
    const float atLanding = bSlot->GetNode()->LocalPosition().x;
    EXPECT_NEAR(atLanding, 0.0f, 1e-3f);
    Step(17);
    EXPECT_NEAR(bSlot->GetNode()->LocalPosition().x, atLanding, 1e-4f);  // still waiting for the clear
    Step(1 + 6);
    EXPECT_NEAR(bSlot->GetNode()->LocalPosition().x, -3.6f * OutQuad(0.55f), 0.25f);
    StepSeconds(0.2f);
    EXPECT_NEAR(bSlot->GetNode()->LocalPosition().x, -3.6f, 1e-4f);
}

TEST_F(Tray, TheFirstThreeOfAKindClearIncludingOneStillInFlight) {
    BuildAndPlay(MakeAsset({{{0, 0}, Row(6)}}));
    const auto tiles = Tiles();
    for (size_t i = 0; i < 6; ++i) SetKind(tiles[i], i < 3 ? A : B);
    TakeAndLand(tiles[0]);
    Take(tiles[1]);
    Step(3);
    Take(tiles[2]);  // both of these fly now
    host.calls.clear();
    StepSeconds(0.27f);  // the second A lands; the third is still on its way
    ASSERT_EQ(host.Count("free_block"), 1);
    EXPECT_TRUE(board->TraySlots().empty());
    EXPECT_TRUE(board->UndoSlots().empty());
    StepSeconds(0.5f);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(TileNamed(std::to_string(i)), nullptr) << i;
    EXPECT_EQ(host.Count("free_block"), 1);
    EXPECT_EQ(host.Count("AddScore"), 1);
    EXPECT_EQ(Tiles().size(), 3u);
    StepSeconds(1.5f);
    EXPECT_EQ(host.Count("SetGameLose"), 0);
}

// ---------------------------------------------------------------- loss and win

TEST_F(Tray, ASeventhTileWithoutATripleLosesOneSecondLater) {
    BuildAndPlay(MakeAsset({{{0, 0}, Row(21)}}));
    const auto tiles = Tiles();
    // Kinds A B C D E F G, three of each; the first seven taken are all different.
    for (size_t i = 0; i < 21; ++i) SetKind(tiles[i], ITEM_TYPE(1 + i % 7));
    // Taken slowly, so the loss checks of the earlier landings have all passed.
    for (int i = 0; i < 6; ++i) {
        TakeAndLand(tiles[size_t(i)]);
        StepSeconds(1.0f);
    }
    EXPECT_EQ(host.Count("voice3") + host.Count("voice4") + host.Count("voice5"), 2);  // at 4 and at 6
    EXPECT_EQ(host.Count("SetGameLose"), 0);
    host.calls.clear();
    Take(tiles[6]);
    EXPECT_FALSE(board->TrayHasRoom());
    // A further tap is refused while the tray is full, and that tile stays as it was.
    Take(tiles[7]);
    EXPECT_EQ(tiles[7]->itemTileState, ITEMTILE_STATE::FLOOR);
    EXPECT_TRUE(tiles[7]->IsTouchable());
    StepSeconds(0.3f);
    const int64_t landing = host.FrameOf("blockMoveFinish");
    ASSERT_GE(landing, 0);
    EXPECT_EQ(host.FrameOf("no_more_move"), landing);
    StepSeconds(1.2f);
    ASSERT_EQ(host.Count("SetGameLose"), 1);
    EXPECT_NEAR(double(host.FrameOf("SetGameLose") - landing), 60, 1);
}

// The seventh tile is tapped just before the sixth landing's loss check comes due: that check
// finds a full tray with the seventh still flying and leaves the decision to its landing, so
// the loss comes a second after the last tile is down, never while it flies.
TEST_F(Tray, ALossCheckWithATileStillFlyingWaitsForItsLanding) {
    for (float gap : {0.7f, 0.8f, 0.9f, 0.95f}) {
        SCOPED_TRACE(gap);
        BuildAndPlay(MakeAsset({{{0, 0}, Row(21)}}));
        const auto tiles = Tiles();
        for (size_t i = 0; i < 21; ++i) SetKind(tiles[i], ITEM_TYPE(1 + i % 7));
        for (int i = 0; i < 5; ++i) {
            TakeAndLand(tiles[size_t(i)]);
            StepSeconds(1.0f);
        }
        host.calls.clear();
        Take(tiles[5]);
        StepSeconds(0.3f);
        const int64_t sixth = host.FrameOf("blockMoveFinish");
        ASSERT_GE(sixth, 0);
        StepSeconds(gap - 0.3f);
        host.calls.clear();
        Take(tiles[6]);
        StepSeconds(0.5f);
        const int64_t seventh = host.FrameOf("blockMoveFinish");
        ASSERT_GE(seventh, 0);
        EXPECT_EQ(host.Count("SetGameLose"), 0) << "lost before the last tile landed";
        StepSeconds(1.0f);
        ASSERT_EQ(host.Count("SetGameLose"), 1);
        EXPECT_NEAR(double(host.FrameOf("SetGameLose") - seventh), 60, 1);
        board->GetNode()->Destroy();
        Step();
        host.calls.clear();
        host.play.gameState = GAME_STATE::START;
    }
}

TEST_F(Tray, ASeventhTileThatCompletesATripleDoesNotLose) {
    BuildAndPlay(MakeAsset({{{0, 0}, Row(9)}}));
    const auto tiles = Tiles();
    const ITEM_TYPE kinds[] = {A, A, B, C, D, E, A, F, G};
    for (size_t i = 0; i < 9; ++i) SetKind(tiles[i], kinds[i]);
    for (int i = 0; i < 6; ++i) TakeAndLand(tiles[size_t(i)]);
    host.calls.clear();
    Take(tiles[6]);
    EXPECT_EQ(board->TraySlots().size(), 7u);  // the tray is full at the take
    StepSeconds(2.0f);
    EXPECT_EQ(host.Count("free_block"), 1);
    EXPECT_EQ(host.Count("no_more_move"), 0);
    EXPECT_EQ(host.Count("SetGameLose"), 0);
    EXPECT_EQ(board->TraySlots().size(), 4u);
}

// A loss check that comes due while three, four or five tiles of one kind fill a tray of seven
// (some still in flight) finds a triple to clear: the next landing clears three, no loss.
TEST_F(Tray, AFullTrayHoldingThreeOrMoreOfAKindInFlightIsNotLost) {
    for (int same : {3, 4, 5}) {
        SCOPED_TRACE(same);
        BuildAndPlay(MakeAsset({{{0, 0}, Row(21)}}, {A, B, C, D, E}));
        const auto tiles = Tiles();
        const int others = 7 - same;
        for (int i = 0; i < 21; ++i) SetKind(tiles[size_t(i)], i < others ? ITEM_TYPE(2 + i) : A);
        for (int i = 0; i < others; ++i) TakeAndLand(tiles[size_t(i)]);
        // The last landing's loss check is due 1 s after it; the earlier ones have found
        // fewer than seven tiles by the time the triple's tiles are taken.
        StepSeconds(0.75f);
        host.calls.clear();
        for (int i = 0; i < same; ++i) Take(tiles[size_t(others + i)]);
        ASSERT_EQ(board->TraySlots().size(), 7u);
        StepSeconds(0.5f);  // the check runs while they fly; the first landing clears three
        EXPECT_EQ(host.Count("free_block"), 1);
        EXPECT_EQ(board->TraySlots().size(), 4u);
        StepSeconds(2.0f);
        EXPECT_EQ(host.Count("SetGameLose"), 0);
        board->GetNode()->Destroy();
        Step();
        host.calls.clear();
        host.play.gameState = GAME_STATE::START;
    }
}

TEST_F(Tray, TheLastClearWinsHalfASecondLater) {
    BuildAndPlay(MakeAsset({{{0, 0}, Row(3)}}));
    const auto tiles = Tiles();
    TakeAndLand(tiles[0]);
    TakeAndLand(tiles[1]);
    host.calls.clear();
    Take(tiles[2]);
    StepSeconds(0.3f);
    const int64_t landing = host.FrameOf("blockMoveFinish");
    ASSERT_GE(landing, 0);
    EXPECT_EQ(host.FrameOf("blockClear"), landing);
    EXPECT_TRUE(board->Rules()->CheckGameFinished());
    StepSeconds(0.7f);
    ASSERT_EQ(host.Count("SetGameWin"), 1);
    EXPECT_NEAR(double(host.FrameOf("SetGameWin") - landing), 30, 1);
}

// The board emptied by a clear is not won if an Undo puts a tile back within the half second.
TEST_F(Tray, AnUndoWithinTheHalfSecondKeepsTheBoardFromWinning) {
    BuildAndPlay(MakeAsset({{{0, 0}, Row(6)}}));
    const auto tiles = Tiles();
    const ITEM_TYPE kinds[] = {A, A, A, B, B, B};
    for (size_t i = 0; i < 6; ++i) SetKind(tiles[i], kinds[i]);
    host.calls.clear();
    for (size_t i = 0; i < 3; ++i) Take(tiles[i]);
    StepSeconds(0.15f);
    for (size_t i = 3; i < 6; ++i) Take(tiles[i]);  // the board is empty, the Bs in flight
    StepSeconds(0.17f);                             // the A triple lands and clears
    ASSERT_EQ(host.Count("blockClear"), 1);
    ASSERT_EQ(host.Count("free_block"), 1);
    board->UndoLastTake();                              // a B comes back to its floor
    StepSeconds(0.2f);
    EXPECT_FALSE(board->Rules()->CheckGameFinished());
    StepSeconds(0.6f);
    EXPECT_EQ(host.Count("SetGameWin"), 0);
}

TEST_F(Tray, TheMatchVoicePlaysOnTheFirstFourthAndSeventhTriple) {
    BuildAndPlay(MakeAsset({{{0, 0}, Row(21)}}));
    const auto tiles = Tiles();
    for (size_t i = 0; i < 21; ++i) SetKind(tiles[i], ITEM_TYPE(1 + i / 3));
    std::vector<int> voiced;
    for (int triple = 0; triple < 7; ++triple) {
        const size_t before = host.calls.size();
        for (int k = 0; k < 3; ++k) TakeAndLand(tiles[size_t(3 * triple + k)]);
        int v = 0;
        for (size_t i = before; i < host.calls.size(); ++i) v += host.calls[i].name == "voice1" || host.calls[i].name == "voice2";
        if (v) voiced.push_back(triple + 1);
    }
    EXPECT_EQ(voiced, (std::vector<int>{1, 4, 7}));
}

TEST_F(Tray, TapsOutsidePlayAreIgnored) {
    BuildAndPlay(MakeAsset({{{0, 0}, Row(3)}}));
    for (GAME_STATE s : {GAME_STATE::PAUSE, GAME_STATE::WIN, GAME_STATE::LOSE, GAME_STATE::SHOP}) {
        host.play.gameState = s;
        Take(Tiles()[0]);
        EXPECT_TRUE(board->TraySlots().empty());
    }
    host.play.gameState = GAME_STATE::PLAYING;
    // A booster tutorial on its level blocks the board.
    host.level = 3;
    host.play.isShowTut3 = true;
    Take(Tiles()[0]);
    EXPECT_TRUE(board->TraySlots().empty());
}

// ---------------------------------------------------------------- pointer

TEST_F(Tray, HoverEnlargesAFreeTileWhileAFingerIsDownAndLiftingAnywhereEndsIt) {
    BuildAndPlay(MakeAsset({{{0, 0}, Row(3)}}));
    ItemTile* t = Tiles()[1];
    engine::GetInput().Press({5, 5});  // a finger somewhere on the screen
    t->OnPointerEnter({});
    EXPECT_EQ(t->bg->SortingLayerName(), "Hover");
    Step(8);
    EXPECT_NEAR(t->objGroup->LocalScale().x, 1.1f, 1e-3f);
    engine::GetInput().Release({5, 5});
    Step();
    EXPECT_EQ(t->bg->SortingLayerName(), "Floor1");
    Step(8);
    EXPECT_NEAR(t->objGroup->LocalScale().x, 1.0f, 1e-3f);
}

TEST_F(Tray, PressThenReleaseTakesTheTileOnce) {
    BuildAndPlay(MakeAsset({{{0, 0}, Row(3)}}));
    ItemTile* t = Tiles()[0];
    t->OnPointerDown({});
    t->OnPointerUp({});
    t->OnPointerClick({});
    EXPECT_EQ(board->TraySlots().size(), 1u);
    EXPECT_EQ(board->UndoSlots().size(), 1u);
}

// ---------------------------------------------------------------- level-1 tutorial

TEST_F(Tray, LevelOneTutorialLeadsThroughTheThreePreparedTiles) {
    host.level = 1;
    const LevelBoardResult r = LoadLevelBoard(*scene, 1);
    ASSERT_TRUE(r.IsValid()) << r.error;
    board = r.board;
    Hand(board);
    for (int i = 0; i < 600 && host.Count("SetStartPlayingGame") == 0; ++i) Step();
    ASSERT_EQ(host.Count("ShowTut1"), 1);
    ASSERT_EQ(board->listItemTileTutorials.size(), 3u);
    ItemTile* first = board->listItemTileTutorials[0];
    ItemTile* second = board->listItemTileTutorials[1];
    ItemTile* third = board->listItemTileTutorials[2];
    ASSERT_NE(board->handGuild.Get(), nullptr);
    EXPECT_NEAR(board->handGuild->WorldPosition().x, first->GetNode()->WorldPosition().x, 1e-4f);

    // Other tiles neither react nor hover.
    ItemTile* other = Tiles()[0];
    ASSERT_FALSE(other->isTileTutorial);
    Take(other);
    EXPECT_TRUE(board->TraySlots().empty());

    // The second first: the hand stays on the first remaining one.
    TakeAndLand(second);
    EXPECT_EQ(board->listItemTileTutorials.size(), 2u);
    EXPECT_NEAR(board->handGuild->WorldPosition().x, first->GetNode()->WorldPosition().x, 1e-4f);
    EXPECT_EQ(second->bg->SortingLayerName(), "TutMove");
    TakeAndLand(first);
    EXPECT_NEAR(board->handGuild->WorldPosition().x, third->GetNode()->WorldPosition().x, 1e-4f);
    Take(third);
    EXPECT_EQ(board->handGuild.Get(), nullptr);
    EXPECT_EQ(host.Count("HideTut1"), 1);
    EXPECT_FALSE(Config::CheckTutorial_1(1));
    EXPECT_EQ(board->slotBG->GetComponent<engine::SpriteRenderer>()->SortingLayerName(), "Default");
    StepSeconds(0.35f);
    EXPECT_EQ(host.Count("free_block"), 1);  // the tutorial triple clears
    // From now on every tile reacts.
    Take(other);
    EXPECT_EQ(board->TraySlots().size(), 1u);
}

}  // namespace
}  // namespace board_test
