// How the board reads at a glance: the shadow each tile casts on what lies beneath it.
#include "board_fixture.h"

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
    board->SetUndo();
    StepSeconds(0.3f);
    EXPECT_EQ(high->dropShadow->SortingLayerName(), "Floor2");
    EXPECT_EQ(high->dropShadow->SortingOrder(), ItemTile::DROP_SHADOW_ORDER);
}

}  // namespace
}  // namespace board_test
