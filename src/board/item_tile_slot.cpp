/*
 * Places tray slots along a row, slides them to new places and removes them once their tile's
 * clear animation ends.
 */
#include "board/item_tile_slot.h"

#include "board/item_tile.h"
#include "engine/node_tweens.h"

engine::Vec3 ItemTileSlot::SlotLocalPosition(int indexSlot) {
    return {ItemTile::TILE_SIZE * float(indexSlot) - 3.6f, 0, 0};
}

void ItemTileSlot::SetItemSlot_Match3() {
    if (!itemTile) {
        GetNode()->Destroy();
        return;
    }
    // Weak, since the slot may be gone before the tile calls back.
    engine::WeakRef<engine::Node> self(GetNode());
    itemTile->SetItemTile_Match3([self] {
        if (engine::Node* n = self.Get()) n->Destroy();
    });
}

void ItemTileSlot::ResetPosSlot(int indexSlot) {
    if (itemTile) itemTile->SetOrderLayer_Move(indexSlot);
    // Two running moves would fight over the position.
    moveResetPosSlot_Sequence.Kill();
    moveResetPosSlot_Sequence =
        engine::DOLocalMove(GetNode(), SlotLocalPosition(indexSlot), 0.2f).SetEase(engine::Ease::OutQuad);
}
