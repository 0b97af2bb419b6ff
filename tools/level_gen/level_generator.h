#pragma once
// The generator of the game's 1000 levels and the writer of the Tiled maps they ship as.
// The same parameters give the same levels, byte for byte, on every run.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "level_gen/level_calibration.h"
#include "rules/level_asset.h"

// How the levels grow harder. The trend runs from level 2 to the last level as
// start + (end - start) * t^trendExponent (t = 0 at level 2, 1 at the last; kinds use kindsExponent); a saw-tooth of
// TOOTH_LENGTH levels rides on it (a relief first, the hardest last, so every fifth level is a hard
// one and the one after it a relief), and every bossEvery-th level is harder still.
struct LevelCurveParams {
    static constexpr int TOOTH_LENGTH = 5;

    uint64_t seed = 0x7A11E5EEDull;  // all randomness of the levels comes from this
    int levelCount = LEVEL_COUNT;

    // Levels 2, 3, 4 teach Undo, the hint and Shuffle: small boards of two floors and three kinds.
    std::array<int, 3> gentlePlaces{18, 21, 24};

    // The trend.
    float placesStart = 21.0f;   // places at level 2 of the trend (the gentle levels override it)
    float placesEnd = 175.0f;    // places at the last level
    float floorsStart = 2.0f;
    float floorsEnd = 8.0f;
    float kindsStart = 3.0f;
    float kindsEnd = 19.0f;
    float trendExponent = 0.5f;  // below 1: the early levels climb faster than the late ones
    float kindsExponent = 0.4f;  // the same for the kinds, which climb faster than the board grows

    // The saw-tooth, by position in the tooth: (level - 1) % TOOTH_LENGTH; position 4 is the hard level.
    std::array<float, TOOTH_LENGTH> toothPlaces{0.80f, 0.92f, 1.00f, 1.04f, 1.08f};  // places factor
    std::array<int, TOOTH_LENGTH> toothFloors{-1, 0, 0, 0, 1};                      // floors added
    std::array<int, TOOTH_LENGTH> toothKinds{-1, 0, 0, 1, 2};                       // kinds added

    // Boss levels: every bossEvery-th level on top of its tooth.
    int bossEvery = 50;
    float bossPlaces = 0.95f;
    int bossFloors = 1;
    int bossKinds = 2;

    // Calibration: one step per level (character level - 1 of the string: 'e' = none, 'a'..'d' =
    // -4..-1, 'f'..'q' = +1..+12) that makes the level easier (-) or harder (+) than its plan. A step
    // of -4..+2 adds that many kinds; from +3 on the level also draws another character (outline and
    // layering: the step's draw 3 is the first other one). Written by `level_bot --calibrate` from
    // the measured win rates (tools/level_gen/level_calibration.h).
    std::string_view calibration = LEVEL_CALIBRATION;

    // Bounds of the plan (a built board may come out a few places above or below its plan).
    int minPlaces = 12;
    int maxPlaces = 300;
    int minFloors = 2;
    int maxFloors = 8;
    int minKinds = 3;
    int maxKinds = 20;

    // Board placement: the largest scale up to maxBoardScale that fits the board area, never below
    // minBoardScale (which keeps tiles at least 95 reference pixels wide). Small boards grow until they
    // fill the area between the top bar and the tray or their tiles reach 160 pixels (scale 1.53).
    float maxBoardScale = 1.53f;
    float minBoardScale = 0.92f;
    float fitSafety = 0.03f;  // world units kept free inside the board area on every side
};

// What the curve asks of one level before its board is built.
struct LevelPlan {
    int level = 0;
    int places = 0;   // target place count, a multiple of 3 (the built board comes as close as it can)
    int floors = 0;
    int kinds = 0;
    int toothPosition = 0;  // 0 = relief ... TOOTH_LENGTH - 1 = hard
    bool boss = false;
};

// One row of the shipped curve: what the built level holds.
struct LevelCurveRow {
    int level = 0;
    int places = 0;       // places of the file (level 1 gets 3 tutorial tiles more in play)
    int floors = 0;
    int kinds = 0;        // kinds listed
    int triples = 0;
    int coveredAtStart = 0;
    float boardScale = 0;
    int toothPosition = 0;
    bool boss = false;
};

// The calibration step of a level (0 for the lessons, levels 1 to 4, and outside the table).
inline constexpr char CALIBRATION_NONE = 'e';
inline constexpr int CALIBRATION_MIN_STEP = -4;
inline constexpr int CALIBRATION_MAX_STEP = 12;
inline constexpr int CALIBRATION_MAX_KINDS_STEP = 2;
int CalibrationStep(int level, const LevelCurveParams& params = {});
// The curve's demand for a level.
LevelPlan PlanLevel(int level, const LevelCurveParams& params = {});
// Builds level n (1 to params.levelCount).
LevelAsset GenerateLevel(int level, const LevelCurveParams& params = {});
// The curve row of a built level.
LevelCurveRow DescribeLevel(const LevelAsset& asset, int level, const LevelCurveParams& params = {});

// Tile size of the written maps in pixels: one cell, so a half-cell layer offset is 32 pixels.
inline constexpr int LEVEL_MAP_TILE_PX = 64;
// The tileset picture next to the maps: one square per floor colour, LEVEL_TILESET_COLUMNS in a row.
inline constexpr const char* LEVEL_TILESET_IMAGE = "tiles.png";
inline constexpr int LEVEL_TILESET_COLUMNS = 8;

// The Tiled JSON map of a level; all floors are written on the union of their grids' bounds.
std::string WriteLevelMap(const LevelAsset& asset);
// The curve as CSV (a header line, then one line per level).
std::string WriteLevelCurveCsv(const std::vector<LevelCurveRow>& rows);
// The curve as a Markdown page: the parameters' effect, a summary and a table of selected levels.
std::string WriteLevelCurveMarkdown(const std::vector<LevelCurveRow>& rows, const LevelCurveParams& params);
