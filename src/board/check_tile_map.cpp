/*
 * Logs a grid's tile count, its four bounds and each filled cell, column by column. The max bounds
 * are exclusive: xMin -2 and xMax 1 scan columns -2, -1 and 0.
 */
#include "board/check_tile_map.h"

#include "engine/log.h"

void CheckTileMap::Start() {
    if (!tilemap) return;
    const FloorGrid& g = *tilemap;
    engine::log::Info("Board", "{}", g.CountTiles());
    engine::log::Info("Board", "tilemap.cellBounds.xMin:{}", g.xMin);
    engine::log::Info("Board", "tilemap.cellBounds.xMax:{}", g.xMax);
    engine::log::Info("Board", "tilemap.cellBounds.yMin:{}", g.yMin);
    engine::log::Info("Board", "tilemap.cellBounds.yMax:{}", g.yMax);
    for (int32_t x = g.xMin; x < g.xMax; ++x)
        for (int32_t y = g.yMin; y < g.yMax; ++y)
            if (g.HasTile(x, y)) engine::log::Info("Board", "HasTile    i:{}   j:{}", x, y);
}
