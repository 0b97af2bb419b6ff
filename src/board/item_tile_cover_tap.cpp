/*
 * Passes a tap on a covered tile on to that tile's nudge.
 */
#include "board/item_tile_cover_tap.h"

#include "board/item_tile.h"

void ItemTileCoverTap::OnCloned(const engine::CloneMap& map) { itemTile = map.Remap(itemTile); }

void ItemTileCoverTap::OnPointerClick(engine::Vec2) {
    if (itemTile) itemTile->NudgeCovered();
}
