#include "board/item_tile_check_collision.h"

#include "board/game_level_manager.h"
#include "board/item_tile.h"
#include "rules/tile_cover.h"

void ItemTileCheckCollision::OnCloned(const engine::CloneMap& map) { itemTile = map.Remap(itemTile); }

void ItemTileCheckCollision::SetCheckerOn(bool on) {
    GameLevelManager* board = itemTile ? itemTile->board.Get() : nullptr;
    rules::TileCover* cover = board ? board->FloorCover() : nullptr;
    if (!cover) return;
    const int t = itemTile->indexShowTile;
    if (!(on ? cover->Put(t) : cover->Lift(t))) return;
    if (on) {
        countCollision = cover->Covers(t);
        if (countCollision > 0) ShowCovered();
    }
    // Only tiles lying on their floors hear of it; one away keeps its count until it is back.
    for (int lo : cover->Below(t))
        if (ItemTile* low = board->TileAt(lo); low && low->itemTileCheckCollision && cover->IsDown(lo))
            low->itemTileCheckCollision->CoverChanged(cover->Covers(lo), on);
}

void ItemTileCheckCollision::CoverChanged(int32_t count, bool gained) {
    countCollision = count;
    if (gained)
        ShowCovered();
    else if (countCollision == 0)
        StartRoutine(UncoverFromNextFrame());
}

void ItemTileCheckCollision::ShowCovered() {
    itemTile->SetTouch_Available(false);
    itemTile->SetShadow_Available(true);
}

engine::Routine ItemTileCheckCollision::UncoverFromNextFrame() {
    // Every uncover has its own timer: a later one must not push back one already due.
    co_await engine::NextFrame{};
    if (itemTile) itemTile->StartDelayedUncover();
}
