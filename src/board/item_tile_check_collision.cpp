#include "board/item_tile_check_collision.h"

#include "board/item_tile.h"

void ItemTileCheckCollision::OnCloned(const engine::CloneMap& map) { itemTile = map.Remap(itemTile); }

void ItemTileCheckCollision::SetCheckerOn(bool on) {
    if (auto* area = GetNode()->GetComponent<engine::OverlapArea>()) area->SetEnabled(on);
}

int ItemTileCheckCollision::FloorOf(engine::OverlapArea& other) {
    if (!other.HasTag(TAG)) return -1;
    auto* checker = other.GetNode() ? other.GetNode()->GetComponent<ItemTileCheckCollision>() : nullptr;
    return checker && checker->itemTile ? checker->itemTile->floorIndex : -1;
}

void ItemTileCheckCollision::OnOverlapBegin(engine::OverlapArea&, engine::OverlapArea& other) {
    if (!itemTile || itemTile->itemTileState != ITEMTILE_STATE::FLOOR) return;
    const int otherFloor = FloorOf(other);
    if (otherFloor < 0 || itemTile->floorIndex >= otherFloor) return;
    ++countCollision;
    itemTile->SetTouch_Available(false);
    itemTile->SetShadow_Available(true);
}

void ItemTileCheckCollision::OnOverlapEnd(engine::OverlapArea&, engine::OverlapArea* other, int64_t) {
    // A checker destroyed while it lay on this one cannot be told apart from any other area;
    // tiles only go with their tray slot, when their checker is already off.
    if (!other || !itemTile || itemTile->itemTileState != ITEMTILE_STATE::FLOOR) return;
    const int otherFloor = FloorOf(*other);
    if (otherFloor < 0) return;
    if (itemTile->floorIndex < otherFloor) --countCollision;
    if (countCollision < 1) itemTile->StartDelayedUncover();
}
