// How the board reads at a glance and answers where the rules say nothing: the shadow each tile
// casts on what lies beneath it, the nudge of a covered tile that is tapped, the burst of a clear.
#include "board/item_tile_cover_tap.h"
#include "board_fixture.h"
#include "engine/particle_burst.h"
#include "engine/sorting_layers.h"

namespace board_test {
namespace {

using Look = BoardTest;

// The cast shadow keeps to its tile's layer through every move and always draws under the
// tiles of that layer, so it darkens the floors below and never a neighbour on its own floor.
TEST_F(Look, ACastShadowFollowsItsTileAndStaysUnderItsFloor) {
    BuildAndPlay(MakeAsset({{{0, 0}, Row(4)}, {{0.6f, 0.6f}, Row(2)}}));
    const auto tiles = Tiles();
    ASSERT_EQ(tiles.size(), 6u);
    for (ItemTile* t : tiles) {
        ASSERT_NE(t->dropShadow, nullptr);
        EXPECT_EQ(t->dropShadow->SortingLayer(), t->bg->SortingLayer()) << t->GetNode()->Name();
        EXPECT_LT(t->dropShadow->SortingOrder(), t->bg->SortingOrder());
        EXPECT_TRUE(t->dropShadow->IsActiveAndEnabled());
        // Wider than the tile so it shows beside it.
        EXPECT_GT(t->dropShadow->DrawSize().x, ItemTile::TILE_SIZE);
    }
    // Floor 1 above floor 0: its shadows draw above every floor-0 picture.
    ItemTile* high = tiles.back();
    ASSERT_EQ(high->floorIndex, 1);
    EXPECT_GT(high->dropShadow->SortingLayer(), tiles.front()->bg->SortingLayer());

    // Into the tray and back: the shadow goes with the tile's layer, keeping its order.
    Take(high);
    EXPECT_EQ(high->dropShadow->SortingLayerName(), "Move");
    EXPECT_EQ(high->dropShadow->SortingOrder(), ItemTile::DROP_SHADOW_ORDER);
    StepSeconds(0.35f);
    board->UndoLastTake();
    StepSeconds(0.3f);
    EXPECT_EQ(high->dropShadow->SortingLayerName(), "Floor2");
    EXPECT_EQ(high->dropShadow->SortingOrder(), ItemTile::DROP_SHADOW_ORDER);
}


// A tap on the visible part of a covered tile reaches its second area: the pictures shake
// sideways and come back, the tile stays where it is, untouchable, and nothing goes to the tray.
TEST_F(Look, ATapOnACoveredTileNudgesItAndTakesNothing) {
    // Floor 0: tiles at 0 and 1; floor 1 half a cell right: one tile over both.
    BuildAndPlay(MakeAsset({{{0, 0}, Row(2)}, {{0.6f, 0}, {{0, 0}}}, {{0, -1.2f}, {{0, 0}, {1, 0}, {2, 0}}}}));
    ItemTile* low = TileNamed("0");
    ItemTile* high = TileNamed("2");
    ASSERT_TRUE(low && high);
    ASSERT_TRUE(low->IsUnderAnother());
    EXPECT_FALSE(low->IsTouchable());
    EXPECT_TRUE(low->coverTapArea->IsActiveAndEnabled());
    EXPECT_FALSE(high->coverTapArea->IsActiveAndEnabled());
    auto* tap = low->GetNode()->Find("coverTap")->GetComponent<ItemTileCoverTap>();
    ASSERT_NE(tap, nullptr);
    host.calls.clear();

    tap->OnPointerClick({});
    Step(3);
    EXPECT_GT(std::fabs(low->objGroup->LocalPosition().x), 1e-3f) << "no nudge";
    EXPECT_NEAR(low->GetNode()->LocalPosition().x, low->CellLocalPosition().x, 1e-5f);
    StepSeconds(ItemTile::NUDGE_SECONDS + 0.05f);
    EXPECT_NEAR(low->objGroup->LocalPosition().x, 0.0f, 1e-4f);
    EXPECT_TRUE(board->TraySlots().empty());
    EXPECT_EQ(low->itemTileState, ITEMTILE_STATE::FLOOR);
    EXPECT_EQ(host.Count("block_click"), 0);

    // Outside play, and on a free tile, a tap there does nothing.
    host.play.gameState = GAME_STATE::PAUSE;
    tap->OnPointerClick({});
    Step(3);
    EXPECT_NEAR(low->objGroup->LocalPosition().x, 0.0f, 1e-4f);
    host.play.gameState = GAME_STATE::PLAYING;
    high->NudgeCovered();
    Step(3);
    EXPECT_NEAR(high->objGroup->LocalPosition().x, 0.0f, 1e-4f);

    // Once the tile above leaves, the tile's own area takes over again.
    TakeAndLand(high);
    StepSeconds(0.15f);
    EXPECT_TRUE(low->IsTouchable());
    EXPECT_FALSE(low->coverTapArea->IsActiveAndEnabled());
}

// The hint may take a covered tile in the middle of its nudge: it leaves with its pictures in place.
TEST_F(Look, ACoveredTileTakenMidNudgeLeavesStraight) {
    BuildAndPlay(MakeAsset({{{0, 0}, Row(2)}, {{0.6f, 0}, {{0, 0}}}, {{0, -1.2f}, {{0, 0}, {1, 0}, {2, 0}}}}));
    ItemTile* low = TileNamed("0");
    low->NudgeCovered();
    Step(3);
    ASSERT_GT(std::fabs(low->objGroup->LocalPosition().x), 1e-3f);
    low->SetItemTileSuggest();
    EXPECT_NEAR(low->objGroup->LocalPosition().x, 0.0f, 1e-5f);
    StepSeconds(0.35f);
    EXPECT_NEAR(low->objGroup->LocalPosition().x, 0.0f, 1e-5f);
}

// A clear throws a short burst of sparkles over the tray, where the triple was, and the burst's
// object goes once its sparkles are gone.
TEST_F(Look, AClearThrowsABurstOverTheTrayThatGoesAway) {
    BuildAndPlay(MakeAsset({{{0, 0}, Row(3)}}, {ITEM_1}));
    const auto tiles = Tiles();
    auto bursts = [&] {
        std::vector<engine::ParticleBurst*> out;
        board->GetNode()->GetComponentsInChildren(out);
        return out;
    };
    TakeAndLand(tiles[0]);
    TakeAndLand(tiles[1]);
    EXPECT_TRUE(bursts().empty());
    Take(tiles[2]);
    StepSeconds(0.3f);
    ASSERT_EQ(bursts().size(), 1u);
    engine::ParticleBurst* b = bursts()[0];
    EXPECT_TRUE(b->IsPlaying());
    EXPECT_EQ(b->SortingLayer(), engine::SortingLayerIndex("Move"));
    // Over the middle place of the triple: slot 1 of the tray.
    EXPECT_NEAR(b->GetNode()->WorldPosition().x, board->slotBG->WorldPosition().x + ItemTileSlot::SlotLocalPosition(1).x, 1e-3f);
    StepSeconds(GameLevelManager::CLEAR_BURST_SECONDS + 0.05f);
    EXPECT_TRUE(bursts().empty());
}

}  // namespace
}  // namespace board_test
