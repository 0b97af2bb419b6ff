#include "board/item_tile_check_collision.h"

#include "board/game_level_manager.h"
#include "board/item_tile.h"
#include "rules/tile_cover.h"

void ItemTileCheckCollision::OnCloned(const engine::CloneMap& map) { itemTile = map.Remap(itemTile); }

GameLevelManager* ItemTileCheckCollision::BoardCover(rules::TileCover*& cover, int& t) const {
    GameLevelManager* board = itemTile ? itemTile->board.Get() : nullptr;
    cover = board ? board->FloorCover() : nullptr;
    t = itemTile ? itemTile->indexShowTile : -1;
    return cover && t >= 0 && t < cover->Count() ? board : nullptr;
}

void ItemTileCheckCollision::SetCheckerOn(bool on) {
    rules::TileCover* cover = nullptr;
    int t = -1;
    GameLevelManager* board = BoardCover(cover, t);
    if (!board) return;
    const bool changed = on ? cover->Put(t) : cover->Lift(t);
    if (on) {
        if (!changed) return;
        countCollision = cover->Covers(t);
        if (countCollision > 0) ShowCovered();
    }
    // Only tiles lying on their floors hear of it; one away keeps its count until it is back. A
    // tile the hint takes on its way back from Undo was not counted yet, but the tiles below it
    // lost its cover in the rules' board: they are looked at again too.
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

void ItemTileCheckCollision::CoverBelowAhead() {
    rules::TileCover* cover = nullptr;
    int t = -1;
    GameLevelManager* board = BoardCover(cover, t);
    if (!board) return;
    for (int lo : cover->Below(t))
        if (ItemTile* low = board->TileAt(lo);
            low && low->itemTileCheckCollision && cover->IsDown(lo) && low->itemTileCheckCollision->UnderAnother())
            low->SetTouch_Available(false);
}

bool ItemTileCheckCollision::UnderAnother() const {
    if (countCollision >= 1) return true;
    const GameLevelManager* board = itemTile ? itemTile->board.Get() : nullptr;
    const rules::BoardRules* rules = board ? board->Rules() : nullptr;
    const int t = itemTile->indexShowTile;
    return rules && t >= 0 && t < rules->Count() && rules->Where(t) == rules::TileWhere::FLOOR && rules->IsCovered(t);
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
