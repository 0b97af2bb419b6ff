#pragma once
// The second touch area of a tile, on while its own is off: a finger on the visible part of a
// covered tile finds it, and the tile answers with a small nudge. It never takes the tile.
#include "engine/input.h"
#include "engine/node.h"

class ItemTile;

class ItemTileCoverTap : public engine::ComponentBase<ItemTileCoverTap>, public engine::PointerHandler {
public:
    ItemTile* itemTile = nullptr;

    void OnCloned(const engine::CloneMap& map) override;
    void OnPointerClick(engine::Vec2 screenRef) override;
    bool WantsUpdate() const override { return false; }
};
