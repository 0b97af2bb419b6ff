#pragma once
// Fitting a level's board into the part of the screen the game screen leaves it: the band between
// the top bar's lower edge and the tray's upper edge, as wide as the screen, less a margin. The band
// changes with the banner ad at the bottom edge (the tray and the booster bar stand on it) and with
// the window's shape, so the board is placed when its level opens and again whenever the band moves.
//
//   const BoardFootprint fp = FootprintOf(asset, level == 1);
//   const BoardPlacement p = FitBoardInBand(fp, band);   // root scale p.scale, position p.position
#include "engine/math_types.h"
#include "rules/level_asset.h"

// A band of the board's world (units of the board camera, y up).
struct BoardBand {
    float left = 0, right = 0, bottom = 0, top = 0;
    float Width() const { return right - left; }
    float Height() const { return top - bottom; }
    // The band with `margin` taken off every side.
    BoardBand Inset(float margin) const { return {left + margin, right - margin, bottom + margin, top - margin}; }
};

// What the fit needs of a level: the bounding box of its tiles with the board at scale 1 and at the
// origin, and the scale the level asks for (its `boardScale`).
struct BoardFootprint {
    engine::Rect local;
    float levelScale = 1.0f;
};

struct BoardPlacement {
    float scale = 1.0f;
    engine::Vec2 position;
};

BoardFootprint FootprintOf(const LevelAsset& asset, bool withTutorial);

// The level's own scale when the board fits the band at it, else the largest scale that fits; the
// board centred in the band either way. So a board that filled the band's width or height at the
// level's scale fills the smaller band's width or height too.
BoardPlacement FitBoardInBand(const BoardFootprint& footprint, const BoardBand& band);

// The tiles' bounding box with the board placed so.
engine::Rect PlacedBounds(const BoardFootprint& footprint, const BoardPlacement& placement);
