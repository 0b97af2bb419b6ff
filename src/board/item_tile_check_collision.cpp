#include "board/item_tile_check_collision.h"

#include "board/item_tile.h"
#include "board/tile_events.h"
#include "rules/tile_cover.h"

void ItemTileCheckCollision::OnCloned(const engine::CloneMap& map) { itemTile = map.Remap(itemTile); }

TileEvents* ItemTileCheckCollision::BoardCover(rules::TileCover*& cover, int& t) const {
    TileEvents* board = itemTile ? itemTile->Board() : nullptr;
    cover = board ? board->FloorCover() : nullptr;
    t = itemTile ? itemTile->indexShowTile : -1;
    return cover && t >= 0 && t < cover->Count() ? board : nullptr;
}

void ItemTileCheckCollision::SetCheckerOn(bool on) {
    rules::TileCover* cover = nullptr;
    int t = -1;
    TileEvents* board = BoardCover(cover, t);
    if (!board) return;
    if (on) {
        // A tile Undo brought back already counts: its landing shows the cover.
        cover->Put(t);
        countCollision = cover->Covers(t);
        if (countCollision > 0) ShowCovered();
    } else if (!cover->Lift(t)) {
        return;
    }
    // Only tiles lying on their floors hear of it; one away keeps its count until it is back.
    for (int lo : cover->Below(t)) {
        ItemTile* low = board->TileAt(lo);
        ItemTileCheckCollision* checker = low ? low->itemTileCheckCollision : nullptr;
        if (!checker || !cover->IsDown(lo)) continue;
        checker->countCollision = cover->Covers(lo);
        if (on)
            checker->ShowCovered();
        else if (checker->countCollision == 0)
            checker->StartRoutine(checker->UncoverFromNextFrame());
    }
}

void ItemTileCheckCollision::ReturnsToFloor() {
    rules::TileCover* cover = nullptr;
    int t = -1;
    TileEvents* board = BoardCover(cover, t);
    if (!board || !cover->Put(t)) return;
    countCollision = cover->Covers(t);
    for (int lo : cover->Below(t)) {
        ItemTile* low = board->TileAt(lo);
        ItemTileCheckCollision* checker = low ? low->itemTileCheckCollision : nullptr;
        if (!checker || !cover->IsDown(lo)) continue;
        checker->countCollision = cover->Covers(lo);
        low->SetTouch_Available(false);
    }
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
