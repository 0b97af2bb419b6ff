/*
 * Turns a level asset into tile squares in world units and reports each broken rule as a line of
 * text. ValidateLevel checks the asset's own numbers first, then builds the squares once with
 * LevelTileRects and runs the geometry checks on that list: the screen fit through TilesBounds,
 * the covering through TilesOverlap. The asset is only read and nothing is kept between calls. The
 * order of the list matters, because the level 1 checks look for the tutorial tiles at its end.
 */
#include "rules/level_validate.h"

#include <fmt/format.h>

#include <algorithm>

#include "rules/board_rules.h"

std::vector<LevelTileRect> LevelTileRects(const LevelAsset& asset, bool withTutorial) {
    std::vector<LevelTileRect> out;
    out.reserve(size_t(asset.CountPlaces()) + 3);
    const float s = asset.boardScale;
    auto place = [&](int f, CellPos c) {
        // The scale applies to the floor offset and the cell alike, while boardPosition is added
        // unscaled. With no offset, scale 0.5 and the board at x = 1, cell x = 2 is centred at 1
        // plus one LEVEL_CELL_SIZE.
        const engine::Vec2 local = asset.floors[size_t(f)].offset + engine::Vec2(LEVEL_CELL_SIZE * float(c.x), LEVEL_CELL_SIZE * float(c.y));
        out.push_back({f, c, asset.boardPosition + local * s, LEVEL_CELL_SIZE * s});
    };
    for (size_t f = 0; f < asset.floors.size(); ++f) {
        const FloorGrid& g = asset.floors[f].grid;
        for (int32_t y = g.yMin; y < g.yMax; ++y)
            for (int32_t x = g.xMin; x < g.xMax; ++x)
                if (g.HasTile(x, y)) place(int(f), {x, y});
    }
    // A level without that floor gets no tutorial tiles, since place reads the floor's offset by
    // index. They must stay last: ValidateLevel finds them by position.
    if (withTutorial && asset.floors.size() > size_t(LEVEL1_TUTORIAL_FLOOR))
        for (CellPos c : LEVEL1_TUTORIAL_CELLS) place(LEVEL1_TUTORIAL_FLOOR, c);
    return out;
}

bool TilesOverlap(const LevelTileRect& a, const LevelTileRect& b) {
    // The board's own rule, in board units: the squares' side is one cell there.
    const float toBoard = 2.0f * LEVEL_CELL_SIZE / (a.side + b.side);
    // Dividing by the mean side takes the board scale out again: two tiles at scale 0.5 get a
    // factor of 2. The two sides must not add up to zero.
    return rules::SquaresOverlap(a.center.x * toBoard, a.center.y * toBoard, b.center.x * toBoard, b.center.y * toBoard);
}

int CountCoveredTiles(const std::vector<LevelTileRect>& tiles) {
    int covered = 0;
    for (size_t i = 0; i < tiles.size(); ++i) {
        for (size_t j = 0; j < tiles.size(); ++j) {
            if (tiles[j].floor > tiles[i].floor && TilesOverlap(tiles[i], tiles[j])) {
                ++covered;
                // One covering tile is enough; without the break a tile under two others would
                // count twice.
                break;
            }
        }
    }
    return covered;
}

engine::Rect TilesBounds(const std::vector<LevelTileRect>& tiles) {
    if (tiles.empty()) return {};
    // The box starts as a point, and the loop visits tile 0 again to widen it by half a side. A
    // single tile of side 1 at the origin gives x = -0.5 and width 1.
    float x0 = tiles[0].center.x, x1 = x0, y0 = tiles[0].center.y, y1 = y0;
    for (const LevelTileRect& t : tiles) {
        const float h = 0.5f * t.side;
        x0 = std::min(x0, t.center.x - h);
        x1 = std::max(x1, t.center.x + h);
        y0 = std::min(y0, t.center.y - h);
        y1 = std::max(y1, t.center.y + h);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

std::vector<std::string> ValidateLevel(const LevelAsset& asset, int level) {
    using namespace level_rules;
    using namespace level_screen;
    // A broken rule does not end the checks, so each later check must cope with a level that
    // failed an earlier one.
    std::vector<std::string> problems;
    auto problem = [&](std::string text) { problems.push_back(fmt::format("level {}: {}", level, text)); };

    if (level < 1 || level > LEVEL_COUNT) problem(fmt::format("level number outside 1..{}", LEVEL_COUNT));
    const int floors = int(asset.floors.size());
    if (floors < MIN_FLOORS || floors > MAX_FLOORS) problem(fmt::format("{} floors, allowed {}..{}", floors, MIN_FLOORS, MAX_FLOORS));
    for (int f = 0; f < floors; ++f)
        if (asset.floors[size_t(f)].grid.CountTiles() == 0) problem(fmt::format("floor {} has no tile", f));

    const int places = asset.CountPlaces();
    if (!rules::PlacesClearInTriples(places)) problem(fmt::format("{} places, not a multiple of 3", places));

    const int kinds = int(asset.listItemDataOnMaps.size());
    if (kinds < MIN_KINDS || kinds > MAX_KINDS) problem(fmt::format("{} kinds, allowed {}..{}", kinds, MIN_KINDS, MAX_KINDS));
    for (size_t i = 0; i < asset.listItemDataOnMaps.size(); ++i) {
        if (!IsItemTypeNumber(asset.listItemDataOnMaps[i])) problem(fmt::format("unknown kind {}", int(asset.listItemDataOnMaps[i])));
        // Compares with earlier entries only, so each equal pair is reported once: a kind listed
        // twice gives one line, listed three times gives three.
        for (size_t j = 0; j < i; ++j)
            if (asset.listItemDataOnMaps[i] == asset.listItemDataOnMaps[j])
                problem(fmt::format("kind {} listed twice", int(asset.listItemDataOnMaps[i])));
    }

    // World size times pixels per unit: a board scale of about 0.910 gives the 95 px minimum,
    // about 1.533 the 160 px maximum.
    const float tilePx = LEVEL_CELL_SIZE * asset.boardScale * PIXELS_PER_UNIT;
    if (tilePx < MIN_TILE_PX) problem(fmt::format("tiles are {:.1f} px wide on screen, at least {} needed", tilePx, MIN_TILE_PX));
    // A hundredth of a pixel of slack for the scale's decimal form in the file.
    if (tilePx > MAX_TILE_PX + 0.01f) problem(fmt::format("tiles are {:.1f} px wide on screen, at most {} allowed", tilePx, MAX_TILE_PX));

    const bool tutorial = level == 1;
    const std::vector<LevelTileRect> tiles = LevelTileRects(asset, tutorial);
    if (!tiles.empty()) {
        const engine::Rect b = TilesBounds(tiles);
        if (b.x < BOARD_LEFT || b.x + b.w > BOARD_RIGHT || b.y < BOARD_BOTTOM || b.y + b.h > BOARD_TOP)
            problem(fmt::format("board spans x {:.3f}..{:.3f}, y {:.3f}..{:.3f}; the board area is x {:.3f}..{:.3f}, y {:.3f}..{:.3f}",
                                b.x, b.x + b.w, b.y, b.y + b.h, BOARD_LEFT, BOARD_RIGHT, BOARD_BOTTOM, BOARD_TOP));
    }

    // Each floor above the lowest lies over some lower tile, so taking tiles in the right order matters.
    for (int f = 1; f < floors; ++f) {
        bool covers = false;
        for (const LevelTileRect& hi : tiles) {
            if (hi.floor != f) continue;
            for (const LevelTileRect& lo : tiles)
                if (lo.floor < f && TilesOverlap(lo, hi)) {
                    covers = true;
                    break;
                }
            if (covers) break;
        }
        // A floor without tiles ends up here as well as in the empty-floor check above. On level 1
        // the tutorial tiles count for floor 1, so they alone can satisfy this rule.
        if (!covers) problem(fmt::format("floor {} covers no tile of a lower floor", f));
    }

    if (level == 1) {
        if (floors != 2) problem(fmt::format("{} floors; the first level has two", floors));
        if (places > FIRST_LEVEL_MAX_PLACES) problem(fmt::format("{} places; the first level has at most {}", places, FIRST_LEVEL_MAX_PLACES));
        if (floors > LEVEL1_TUTORIAL_FLOOR) {
            const FloorGrid& g = asset.floors[LEVEL1_TUTORIAL_FLOOR].grid;
            for (CellPos c : LEVEL1_TUTORIAL_CELLS)
                if (g.HasTile(c.x, c.y)) problem(fmt::format("tutorial cell ({}, {}) of floor 1 carries a tile", c.x, c.y));
            for (const LevelTileRect& t : tiles) {
                // Passes over all but the last three entries, which are the tutorial tiles: of 15
                // tiles, indexes 12 to 14. The size test stands before the subtraction because an
                // unsigned size below 3 would wrap around.
                if (t.floor != LEVEL1_TUTORIAL_FLOOR || tiles.size() < 3 || &t < &tiles[tiles.size() - 3]) continue;
                for (const LevelTileRect& hi : tiles)
                    if (hi.floor > LEVEL1_TUTORIAL_FLOOR && TilesOverlap(t, hi))
                        problem(fmt::format("tutorial cell ({}, {}) is covered by floor {} cell ({}, {})", t.cell.x, t.cell.y, hi.floor,
                                            hi.cell.x, hi.cell.y));
            }
        }
    } else if (level <= GENTLE_LAST_LEVEL) {
        if (places > GENTLE_MAX_PLACES) problem(fmt::format("{} places; levels 2 to {} have at most {}", places, GENTLE_LAST_LEVEL, GENTLE_MAX_PLACES));
        if (floors > GENTLE_MAX_FLOORS) problem(fmt::format("{} floors; levels 2 to {} have at most {}", floors, GENTLE_LAST_LEVEL, GENTLE_MAX_FLOORS));
    }
    return problems;
}
