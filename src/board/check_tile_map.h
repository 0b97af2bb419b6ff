#pragma once
// A diagnostic for level designers: attached to a floor grid's object, it writes the grid's used
// cells and bounds to the debug log when it starts. It changes nothing.
#include "board/level_asset.h"
#include "engine/node.h"

class CheckTileMap : public engine::ComponentBase<CheckTileMap> {
public:
    const FloorGrid* tilemap = nullptr;

    void Start() override;
    bool WantsUpdate() const override { return false; }
};
