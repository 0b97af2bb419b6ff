#pragma once
// One occupied tray place. The tile it holds is its child, so destroying the slot destroys
// the tile.
#include "engine/node.h"
#include "engine/tween.h"

class ItemTile;

class ItemTileSlot : public engine::ComponentBase<ItemTileSlot> {
public:
    ItemTile* itemTile = nullptr;
    engine::TweenHandle moveResetPosSlot_Sequence;

    // Tray slot k sits at (1.2·k − 3.6, 0, 0) under the slot parent.
    static engine::Vec3 SlotLocalPosition(int indexSlot);

    // Plays the tile's clear animation, then destroys the slot with its tile.
    void SetItemSlot_Match3();
    // Moves to tray place indexSlot in 0.2 s.
    void ResetPosSlot(int indexSlot);

    bool WantsUpdate() const override { return false; }
};
