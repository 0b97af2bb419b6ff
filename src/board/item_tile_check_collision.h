#pragma once
// A tile's cover checker, a child object of the tile. It is on while its tile lies on its floor
// (landed from the entrance or from Undo, not taken): the board's cover (rules/tile_cover.h, the
// rule the rules' board plays by) then counts the tile as lying there, so it covers the lower
// tiles it overlaps and is covered by the higher ones lying on it.
//
// What the player sees follows the count: a tile is covered at once (touch area off, shadow
// shown), and free again once no tile lies on it, from the next frame on and 0.1 s later (the
// tile's delayed uncover). Its touch area also follows the rules' board, which puts a tile Undo
// brings back on its floor at once: the tiles it will cover cannot be tapped during its flight
// back, and their shadows show when it lands. So a tap never takes a tile the rules call covered.
#include <cstdint>

#include "engine/node.h"
#include "engine/routine.h"

class GameLevelManager;
class ItemTile;
namespace rules {
class TileCover;
}

class ItemTileCheckCollision : public engine::ComponentBase<ItemTileCheckCollision> {
public:
    ItemTile* itemTile = nullptr;
    // The higher-floor tiles lying on this one on screen, as the board's cover counts them. Kept
    // while the checker is off (the tile away from its floor) and counted again when it is back.
    int32_t countCollision = 0;

    void ResetCollisionCount() { countCollision = 0; }
    // The tile comes to lie on its floor (on) or leaves (off): the board's cover counts it, and
    // this tile and the tiles below it show what changed.
    void SetCheckerOn(bool on);
    // The rules' board has put this tile back on its floor ahead of its landing (Undo): the tiles
    // below it lying on their floors lose their touch now.
    void CoverBelowAhead();
    // Covered on screen or in the rules' board: a tap must not take it.
    bool UnderAnother() const;

    void OnCloned(const engine::CloneMap& map) override;
    bool WantsUpdate() const override { return false; }

private:
    // The board and its cover with this tile's number on it; null when there is none.
    GameLevelManager* BoardCover(rules::TileCover*& cover, int& t) const;
    void ShowCovered();
    engine::Routine UncoverFromNextFrame();
};
