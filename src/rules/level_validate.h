#pragma once
// Checks of a level against the rules every shipped level keeps: place count, floors, kinds, the fit
// on a 9:16 screen between the top bar and the tray, the tile size on screen, covering, and the
// level-1 tutorial cells. Also the geometry those checks share with the level generator.
#include <string>
#include <vector>

#include "rules/item_tile_data.h"
#include "rules/level_asset.h"

// The board's screen, in the reference resolution of 1080 x 1920 pixels (origin top left) and in world
// units of the board camera (orthographic half-height 11.04 at aspect 9:16, centred on the origin).
namespace level_screen {
inline constexpr float REFERENCE_WIDTH_PX = 1080.0f;
inline constexpr float REFERENCE_HEIGHT_PX = 1920.0f;
inline constexpr float CAMERA_HALF_HEIGHT = 11.04f;                                        // world units
inline constexpr float PIXELS_PER_UNIT = REFERENCE_HEIGHT_PX / (2.0f * CAMERA_HALF_HEIGHT);  // 86.96
inline constexpr float HALF_WIDTH = REFERENCE_WIDTH_PX / 2.0f / PIXELS_PER_UNIT;            // 6.21 world units

// Screen bands from the top: the top bar (pause, level text, star bar, spin button) ends at 250 px;
// the tray row is centred at 1560 px (the game screen's tray anchor) and its band spans 1450..1670 px;
// the booster bar fills 1670..1920 px. The board keeps a 24 px margin to the bar, the tray and the sides.
inline constexpr float TOP_BAR_BOTTOM_PX = 250.0f;
inline constexpr float TRAY_TOP_PX = 1450.0f;
inline constexpr float TRAY_ANCHOR_PX = 1560.0f;
inline constexpr float BOARD_MARGIN_PX = 24.0f;

// World y of a reference-pixel row.
constexpr float WorldYOfPixelRow(float py) { return CAMERA_HALF_HEIGHT - py / PIXELS_PER_UNIT; }

// The board area in world units: every tile of every floor lies inside it.
inline constexpr float BOARD_LEFT = -HALF_WIDTH + BOARD_MARGIN_PX / PIXELS_PER_UNIT;    // -5.934
inline constexpr float BOARD_RIGHT = HALF_WIDTH - BOARD_MARGIN_PX / PIXELS_PER_UNIT;    //  5.934
inline constexpr float BOARD_TOP = WorldYOfPixelRow(TOP_BAR_BOTTOM_PX + BOARD_MARGIN_PX);  //  7.889
inline constexpr float BOARD_BOTTOM = WorldYOfPixelRow(TRAY_TOP_PX - BOARD_MARGIN_PX);    // -5.359
// World y of the tray anchor.
inline constexpr float TRAY_ANCHOR_Y = WorldYOfPixelRow(TRAY_ANCHOR_PX);                  // -6.900

// Narrowest tile on screen, in reference pixels, and the board scale that gives it.
inline constexpr float MIN_TILE_PX = 95.0f;
inline constexpr float MIN_BOARD_SCALE = MIN_TILE_PX / (LEVEL_CELL_SIZE * PIXELS_PER_UNIT);  // 0.910
// Widest tile on screen: a small board grows to fill its area, but a tile stays about the size of a
// fingertip's target and of its icon's picture (160 px) so that it does not look blown up.
inline constexpr float MAX_TILE_PX = 160.0f;
inline constexpr float MAX_BOARD_SCALE = MAX_TILE_PX / (LEVEL_CELL_SIZE * PIXELS_PER_UNIT);  // 1.533
}  // namespace level_screen

// The limits every shipped level keeps.
namespace level_rules {
inline constexpr int MIN_FLOORS = 1;
inline constexpr int MAX_FLOORS = 8;
inline constexpr int MIN_KINDS = 3;
inline constexpr int MAX_KINDS = 20;
// Levels 2 to 4 teach the boosters and stay small: two floors at most and few places.
inline constexpr int GENTLE_LAST_LEVEL = 4;
inline constexpr int GENTLE_MAX_PLACES = 30;
inline constexpr int GENTLE_MAX_FLOORS = 2;
// Level 1 stays small too.
inline constexpr int FIRST_LEVEL_MAX_PLACES = 15;
}  // namespace level_rules

// One tile as it sits on the board: floor, cell and its square in world units.
struct LevelTileRect {
    int floor = 0;
    CellPos cell;
    engine::Vec2 center;  // world units
    float side = 0;       // world units
};

// The three tiles level 1 adds for the first tutorial, on floor 1.
inline constexpr CellPos LEVEL1_TUTORIAL_CELLS[3] = {{0, 0}, {-1, 0}, {-2, 0}};
inline constexpr int LEVEL1_TUTORIAL_FLOOR = 1;

// Every tile of the level in reading order (floor by floor, rows from the bottom, left to right), placed
// with the board's scale and position; level 1's tutorial tiles are appended when withTutorial is set.
std::vector<LevelTileRect> LevelTileRects(const LevelAsset& asset, bool withTutorial);
// Whether two tile squares overlap with a positive area; squares that only touch do not.
bool TilesOverlap(const LevelTileRect& a, const LevelTileRect& b);
// Number of tiles that a tile of a strictly higher floor overlaps when the board is full.
int CountCoveredTiles(const std::vector<LevelTileRect>& tiles);

// The bounding box of the tiles in world units.
engine::Rect TilesBounds(const std::vector<LevelTileRect>& tiles);

// Every rule the level breaks, one line each ("level 17: ..."); empty when it keeps them all.
std::vector<std::string> ValidateLevel(const LevelAsset& asset, int level);
