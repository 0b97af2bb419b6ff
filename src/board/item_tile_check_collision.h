#pragma once
// A tile's cover checker, a child object of the tile. It is on while its tile lies on its floor
// (landed from the entrance or from Undo, not taken): the board's cover (rules/tile_cover.h, the
// rule the rules' board and the deal's checks play by) then counts the tile as lying there, so it
// covers the lower tiles it overlaps and is covered by the higher ones lying on it.
//
// The checker shows its tile's count: covered at once (touch area off, shadow shown), free again
// when the last cover has left, from the next frame on and 0.1 s later (the tile's delayed uncover).
#include <cstdint>

#include "engine/node.h"
#include "engine/routine.h"

class ItemTile;

class ItemTileCheckCollision : public engine::ComponentBase<ItemTileCheckCollision> {
public:
    ItemTile* itemTile = nullptr;
    // The higher-floor tiles lying on this one, as the board's cover counts them. Kept while the
    // checker is off (the tile away from its floor) and counted again when it comes back on.
    int32_t countCollision = 0;

    void ResetCollisionCount() { countCollision = 0; }
    // The tile comes to lie on its floor (on) or leaves it (off): the board's cover counts it, and
    // this tile and the tiles below it show what changed.
    void SetCheckerOn(bool on);

    void OnCloned(const engine::CloneMap& map) override;
    bool WantsUpdate() const override { return false; }

private:
    // A tile lying on this one came (gained) or left.
    void CoverChanged(int32_t count, bool gained);
    void ShowCovered();
    engine::Routine UncoverFromNextFrame();
};
