#pragma once
// One level as authored: a Tiled map (.tmj) read into floors, kinds, tuning and board placement.
// The file format and the cell convention are described in docs/level_format.md.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "rules/config_level_game.h"
#include "rules/item_data.h"
#include "engine/math_types.h"

// The occupancy grid of one floor. Cells are (x, y) with x to the right and y up; the bounds are the
// half-open ranges xMin <= x < xMax and yMin <= y < yMax and may be negative.
struct FloorGrid {
    int32_t xMin = 0, xMax = 0, yMin = 0, yMax = 0;
    // One entry per cell of the bounds, rows from yMin up, each row from xMin right; 1 = carries a tile.
    std::vector<uint8_t> cells;

    // An empty grid with the given bounds (an empty range when max <= min).
    static FloorGrid Create(int32_t xMin, int32_t xMax, int32_t yMin, int32_t yMax);
    int32_t Width() const { return xMax > xMin ? xMax - xMin : 0; }
    int32_t Height() const { return yMax > yMin ? yMax - yMin : 0; }
    bool Contains(int32_t x, int32_t y) const { return x >= xMin && x < xMax && y >= yMin && y < yMax; }
    // Whether cell (x, y) carries a tile; false outside the bounds.
    bool HasTile(int32_t x, int32_t y) const;
    // Marks cell (x, y); ignored outside the bounds.
    void SetTile(int32_t x, int32_t y, bool on);
    // Number of cells that carry a tile.
    int32_t CountTiles() const;

    bool operator==(const FloorGrid&) const = default;
};

// One floor: its grid and where the floor's origin sits on the board.
struct LevelFloor {
    std::string name;       // the layer's name in the map, for messages
    engine::Vec2 offset;    // floor origin relative to the board, in board units (1.2 = one cell)
    FloorGrid grid;

    bool operator==(const LevelFloor&) const = default;
};

struct LevelAsset {
    ConfigLevelGame configLevelGame;
    std::vector<ITEM_TYPE> listItemDataOnMaps;  // the kinds this level may use; unique, in file order
    std::vector<LevelFloor> floors;             // index = floor, lowest first
    float boardScale = 1.0f;                    // uniform scale of the board object
    engine::Vec2 boardPosition;                 // world position of the board object, in world units

    // Number of tile places over all floors (without the three tutorial tiles level 1 adds).
    int32_t CountPlaces() const;

    bool operator==(const LevelAsset&) const = default;
};

// The result of reading a level: the asset, or one message naming the file and the problem.
struct LevelLoadResult {
    std::optional<LevelAsset> asset;
    std::string error;
    bool IsValid() const { return asset.has_value(); }
};

// Side of one cell in board units (the tile size of the board).
inline constexpr float LEVEL_CELL_SIZE = 1.2f;
// Levels of the game: 1 to LEVEL_COUNT.
inline constexpr int LEVEL_COUNT = 1000;

// Limits past which a map is refused as absurd.
inline constexpr int32_t LEVEL_MAX_MAP_SIDE = 256;       // columns or rows of the map
inline constexpr int32_t LEVEL_MAX_FLOORS = 16;          // tile layers
inline constexpr size_t LEVEL_MAX_FILE_BYTES = 8u << 20;  // bytes of one map file
// Tile places a level may hold, in all and on one floor. The largest shipped level has 195 places
// and 92 on one floor; a board of thousands would take seconds a frame to play.
inline constexpr int32_t LEVEL_MAX_PLACES = 1200;
inline constexpr int32_t LEVEL_MAX_FLOOR_PLACES = 400;
// Nesting of a map's JSON: a Tiled map is four levels deep (map, layers, layer, data).
inline constexpr int LEVEL_MAX_JSON_DEPTH = 16;

// Reads a level from the bytes of a Tiled JSON map; sourceName names it in the error message.
[[nodiscard]] LevelLoadResult LoadLevelAssetFromBytes(std::string_view bytes, std::string_view sourceName);
// Reads a level from a Tiled JSON map file.
[[nodiscard]] LevelLoadResult LoadLevelAssetFromFile(const std::filesystem::path& path);

// The resource path of level n: "NewLevel/Level" + n.
std::string LevelResourcePath(int level);
// The file of level n under the given assets folder: <assetDir>/NewLevel/Level<n>.tmj.
std::filesystem::path LevelFilePath(const std::filesystem::path& assetDir, int level);
