/*
 * Measures a level's tiles with its own scale and position removed, then derives the scale and
 * position that centre that box in a band.
 */
#include "rules/board_fit.h"

#include <algorithm>

#include "rules/level_validate.h"

BoardFootprint FootprintOf(const LevelAsset& asset, bool withTutorial) {
    LevelAsset unit = asset;
    unit.boardScale = 1.0f;
    unit.boardPosition = {};
    return {TilesBounds(LevelTileRects(unit, withTutorial)), asset.boardScale};
}

BoardPlacement FitBoardInBand(const BoardFootprint& footprint, const BoardBand& band) {
    const engine::Rect& local = footprint.local;
    float scale = footprint.levelScale;
    // Without positive sizes the level's scale stands and nothing divides by zero. A box 10 wide
    // in a band 8 wide gives at most 0.8.
    if (local.w > 0 && local.h > 0 && band.Width() > 0 && band.Height() > 0)
        scale = std::min(scale, std::min(band.Width() / local.w, band.Height() / local.h));
    const engine::Vec2 bandCenter{0.5f * (band.left + band.right), 0.5f * (band.bottom + band.top)};
    return {scale, bandCenter - local.Center() * scale};
}

engine::Rect PlacedBounds(const BoardFootprint& footprint, const BoardPlacement& placement) {
    const engine::Rect& l = footprint.local;
    return {placement.position.x + l.x * placement.scale, placement.position.y + l.y * placement.scale, l.w * placement.scale,
            l.h * placement.scale};
}
