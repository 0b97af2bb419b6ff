#pragma once
// A tile's cover checker, a child object of the tile. While it is on, its tile counts on the
// board's cover (rules/tile_cover.h, the rule the rules' board plays by) as lying on its floor:
// it covers the lower tiles it overlaps and is covered by the higher ones lying on it. It comes
// on when the tile lands from the entrance, and when the rules put the tile back (Undo) while it
// still flies there; it goes off when the tile is taken. From the entrance on, the board's cover
// is therefore the rules' cover, tile for tile.
//
// What the player sees follows the count: a tile is covered at once (touch area off, shadow
// shown; under a tile Undo brings back, the shadow shows when that tile lands), and free again
// once no tile lies on it, from the next frame on and 0.1 s later (the tile's delayed uncover).
#include <cstdint>

#include "engine/node.h"
#include "engine/routine.h"

class TileEvents;
class ItemTile;
namespace rules {
class TileCover;
}

class ItemTileCheckCollision : public engine::ComponentBase<ItemTileCheckCollision> {
public:
    ItemTile* itemTile = nullptr;
    // The higher-floor tiles lying on this one, as the board's cover counts them. Kept while the
    // checker is off (the tile away from its floor) and counted again when it is back on.
    int32_t countCollision = 0;

    void ResetCollisionCount() { countCollision = 0; }
    // The tile has landed on its floor (on) or is taken (off): the board's cover counts it, and
    // this tile and the tiles below it show what changed.
    void SetCheckerOn(bool on);
    // The rules have put this tile back on its floor (Undo) and it flies there: it counts on the
    // board's cover from now on, so the tiles below it take no tap during the flight.
    void ReturnsToFloor();

    void OnCloned(const engine::CloneMap& map) override;
    bool WantsUpdate() const override { return false; }

private:
    // The board and its cover with this tile's number on it; null when there is none.
    TileEvents* BoardCover(rules::TileCover*& cover, int& t) const;
    void ShowCovered();
    engine::Routine UncoverFromNextFrame();
};
