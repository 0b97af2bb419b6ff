#pragma once
// The layout record of one tile place on the board.
#include <cstdint>

#include "rules/item_data.h"

// A cell of a floor grid: x to the right, y up.
struct CellPos {
    int32_t x = 0;
    int32_t y = 0;
    constexpr bool operator==(const CellPos&) const = default;
};

struct ItemTileData {
    int32_t floorIndex = 0;               // floor of the place, 0 = lowest
    CellPos posTile;                      // cell in that floor's grid
    const ItemData* itemData = nullptr;   // kind dealt to the place; empty until the board deals
    int32_t indexOnMap = 0;               // running number over the whole board, from 1

    ItemTileData() = default;
    ItemTileData(int32_t floorIndex_, int32_t indexOnMap_, CellPos posTile_)
        : floorIndex(floorIndex_), posTile(posTile_), indexOnMap(indexOnMap_) {}
};
