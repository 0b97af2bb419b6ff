#include "level_gen/level_generator.h"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>
#include <set>
#include <utility>

#include "rules/level_validate.h"
#include "rules/split_mix.h"

namespace {

using Rng = rules::SplitMix64;

uint64_t Mix(uint64_t a, uint64_t b) {
    Rng r(a ^ (b * 0xD1B54A32D192ED03ull));
    return r.Next();
}

// ---- Board drafts: floors as cell sets with offsets in half cells ----

using Cell = std::pair<int, int>;  // (x, y), y up

struct DraftFloor {
    int ox2 = 0, oy2 = 0;  // floor offset in half cells
    std::set<Cell> cells;
};

using Draft = std::vector<DraftFloor>;

int CountDraft(const Draft& d) {
    int n = 0;
    for (const DraftFloor& f : d) n += int(f.cells.size());
    return n;
}

// Base outlines of the lowest floor, all symmetric about the vertical middle.
enum class Outline { Rect, Diamond, Rounded, Cross, Ring, Hourglass, Pyramid, Twin, Pillars, COUNT };

bool InOutline(Outline o, int x, int y, int w, int h) {
    // Distances from the nearest edge, in cells.
    const int ex = std::min(x, w - 1 - x), ey = std::min(y, h - 1 - y);
    const double u = std::abs(2 * x - (w - 1)), v = std::abs(2 * y - (h - 1));  // from the middle, half cells
    const double uw = std::max(1, w - 1), vh = std::max(1, h - 1);
    switch (o) {
        case Outline::Rect: return true;
        case Outline::Diamond: return u / uw + v / vh <= 1.2;
        case Outline::Rounded: return ex + ey >= (std::min(w, h) >= 6 ? 2 : 1);
        case Outline::Cross: return ex >= w / 3 || ey >= h / 3;
        case Outline::Ring: return w < 5 || h < 5 || ex < 2 || ey < 2;
        case Outline::Hourglass: return u <= uw * (0.3 + 0.7 * v / vh) + 0.01;
        case Outline::Pyramid: return u <= uw * (0.3 + 0.7 * double(h - 1 - y) / vh) + 0.01;
        case Outline::Twin: return w < 5 || u >= 2;
        case Outline::Pillars: return ex % 3 != 2 || ey == 0;  // pillars two cells wide
        case Outline::COUNT: break;
    }
    return true;
}

// How a floor sits on the one below it.
enum class Layering {
    HalfDiagonal,  // half a cell off in x and y; a tile rests on four below
    HalfX,         // half a cell off in x; a tile rests on two below
    HalfY,         // half a cell off in y
    StackFull,     // the same cells again, hiding the floor below
    StackErode,    // the same cells less the rim
    StackChecker,  // every other cell of the floor below
    StackRows,     // every other row of the floor below
    StackSample,   // a random, mirror-symmetric part of the floor below
    COUNT
};

// The middle of a floor in half cells, doubled, so mirror(x) = axis - x stays an integer.
int MirrorAxis2(const std::set<Cell>& cells) {
    int lo = cells.begin()->first, hi = lo;
    for (const Cell& c : cells) {
        lo = std::min(lo, c.first);
        hi = std::max(hi, c.first);
    }
    return lo + hi;
}

DraftFloor NextFloor(const DraftFloor& low, Layering how, Rng& rng) {
    DraftFloor up;
    up.ox2 = low.ox2;
    up.oy2 = low.oy2;
    if (low.cells.empty()) return up;
    // Half offsets zigzag back and forth so the stack stays centred.
    auto step = [](int o) { return o == 0 ? 1 : 0; };
    const bool shiftX = how == Layering::HalfDiagonal || how == Layering::HalfX;
    const bool shiftY = how == Layering::HalfDiagonal || how == Layering::HalfY;
    if (shiftX || shiftY) {
        if (shiftX) up.ox2 = step(low.ox2);
        if (shiftY) up.oy2 = step(low.oy2);
        const int dx = up.ox2 - low.ox2, dy = up.oy2 - low.oy2;
        // Cells of the floor below under cell x of this floor: x (and x+1 when shifted right, x-1 when left).
        auto under = [](int x, int d) { return d > 0 ? std::pair{x, x + 1} : d < 0 ? std::pair{x - 1, x} : std::pair{x, x}; };
        int x0 = INT32_MAX, x1 = INT32_MIN, y0 = INT32_MAX, y1 = INT32_MIN;
        for (const Cell& c : low.cells) {
            x0 = std::min(x0, c.first);
            x1 = std::max(x1, c.first);
            y0 = std::min(y0, c.second);
            y1 = std::max(y1, c.second);
        }
        for (int y = y0 - 1; y <= y1 + 1; ++y)
            for (int x = x0 - 1; x <= x1 + 1; ++x) {
                const auto [ax, bx] = under(x, dx);
                const auto [ay, by] = under(y, dy);
                if (low.cells.count({ax, ay}) && low.cells.count({bx, ay}) && low.cells.count({ax, by}) && low.cells.count({bx, by}))
                    up.cells.insert({x, y});
            }
        return up;
    }
    const int axis2 = MirrorAxis2(low.cells);
    switch (how) {
        case Layering::StackFull: up.cells = low.cells; break;
        case Layering::StackErode:
            for (const Cell& c : low.cells)
                if (low.cells.count({c.first - 1, c.second}) && low.cells.count({c.first + 1, c.second}) &&
                    low.cells.count({c.first, c.second - 1}) && low.cells.count({c.first, c.second + 1}))
                    up.cells.insert(c);
            break;
        case Layering::StackChecker: {
            // Parity taken from the mirror axis so that the pattern stays symmetric where it can.
            const int parity = (axis2 / 2) & 1;
            for (const Cell& c : low.cells)
                if (((c.first + c.second) & 1) == parity) up.cells.insert(c);
            break;
        }
        case Layering::StackRows: {
            int y0 = INT32_MAX;
            for (const Cell& c : low.cells) y0 = std::min(y0, c.second);
            for (const Cell& c : low.cells)
                if (((c.second - y0) & 1) == 0) up.cells.insert(c);
            break;
        }
        case Layering::StackSample:
            for (const Cell& c : low.cells) {
                const int mx = axis2 - c.first;
                if (mx < c.first) continue;  // decided with its mirror twin
                if (rng.Chance(0.6)) {
                    up.cells.insert(c);
                    if (low.cells.count({mx, c.second})) up.cells.insert({mx, c.second});
                }
            }
            break;
        default: break;
    }
    return up;
}

// Removes r tiles (1 or 2) from the highest floor that can spare them, keeping the mirror symmetry
// where possible: one tile from the middle column, or a mirrored pair.
void TrimTiles(Draft& d, int r) {
    while (r > 0) {
        int f = int(d.size()) - 1;
        while (f > 0 && int(d[size_t(f)].cells.size()) <= r) --f;
        std::set<Cell>& cells = d[size_t(f)].cells;
        if (cells.empty()) return;
        const int axis2 = MirrorAxis2(cells);
        bool done = false;
        // Scanned from the right-most column down: a middle tile for one, a mirrored pair for two.
        for (auto it = cells.rbegin(); it != cells.rend(); ++it) {
            const Cell c = *it;
            const Cell twin{axis2 - c.first, c.second};
            if (r == 1 && twin == c) {
                cells.erase(c);
                done = true;
                break;
            }
            if (r == 2 && twin != c && cells.count(twin)) {
                cells.erase(c);
                cells.erase(twin);
                done = true;
                break;
            }
        }
        if (done) r = 0;
        if (!done) {
            cells.erase(std::prev(cells.end()));
            --r;
        }
        if (cells.empty()) d.erase(d.begin() + f);
        if (d.empty()) return;
    }
}

// The asset of a draft: cells moved so the lowest floor's middle is near (0, 0), every grid on the
// union of the bounds, offsets in board units as the map reader computes them from pixels.
LevelAsset AssetFromDraft(const Draft& d, int shiftX, int shiftY, bool firstLevel) {
    LevelAsset a;
    int x0 = INT32_MAX, x1 = INT32_MIN, y0 = INT32_MAX, y1 = INT32_MIN;
    auto grow = [&](int x, int y) {
        x0 = std::min(x0, x);
        x1 = std::max(x1, x);
        y0 = std::min(y0, y);
        y1 = std::max(y1, y);
    };
    for (const DraftFloor& f : d)
        for (const Cell& c : f.cells) grow(c.first - shiftX, c.second - shiftY);
    if (firstLevel)
        for (CellPos c : LEVEL1_TUTORIAL_CELLS) grow(c.x, c.y);
    for (size_t i = 0; i < d.size(); ++i) {
        LevelFloor floor;
        floor.name = fmt::format("floor{}", i);
        const double px = d[i].ox2 * (LEVEL_MAP_TILE_PX / 2), py = -d[i].oy2 * (LEVEL_MAP_TILE_PX / 2);
        floor.offset = engine::Vec2(float(px / LEVEL_MAP_TILE_PX * LEVEL_CELL_SIZE), float(-py / LEVEL_MAP_TILE_PX * LEVEL_CELL_SIZE));
        floor.grid = FloorGrid::Create(x0, x1 + 1, y0, y1 + 1);
        for (const Cell& c : d[i].cells) floor.grid.SetTile(c.first - shiftX, c.second - shiftY, true);
        a.floors.push_back(std::move(floor));
    }
    return a;
}

// Scales and centres the board in the board area; false when even the smallest scale does not fit.
bool PlaceBoard(LevelAsset& a, int level, const LevelCurveParams& p) {
    using namespace level_screen;
    a.boardScale = 1.0f;
    a.boardPosition = {};
    const engine::Rect local = TilesBounds(LevelTileRects(a, level == 1));
    const float areaW = BOARD_RIGHT - BOARD_LEFT - 2 * p.fitSafety, areaH = BOARD_TOP - BOARD_BOTTOM - 2 * p.fitSafety;
    const float fit = std::min(areaW / local.w, areaH / local.h);
    int hundredths = int(std::floor(std::min(fit, p.maxBoardScale) * 100.0f + 1e-4f));
    const int minHundredths = int(std::ceil(p.minBoardScale * 100.0f - 1e-4f));
    const engine::Vec2 areaCenter{0.5f * (BOARD_LEFT + BOARD_RIGHT), 0.5f * (BOARD_TOP + BOARD_BOTTOM)};
    for (; hundredths >= minHundredths; --hundredths) {
        a.boardScale = float(hundredths) / 100.0f;
        const engine::Vec2 c = local.Center() * a.boardScale;
        a.boardPosition = {std::round((areaCenter.x - c.x) * 100.0f) / 100.0f, std::round((areaCenter.y - c.y) * 100.0f) / 100.0f};
        const engine::Rect b = TilesBounds(LevelTileRects(a, level == 1));
        if (b.x >= BOARD_LEFT && b.x + b.w <= BOARD_RIGHT && b.y >= BOARD_BOTTOM && b.y + b.h <= BOARD_TOP) return true;
    }
    return false;
}

std::vector<ITEM_TYPE> ChooseKinds(int count, Rng& rng) {
    std::vector<int> all;
    for (int k = ITEM_TYPE_MIN; k <= ITEM_TYPE_MAX; ++k) all.push_back(k);
    for (int i = 0; i < count; ++i) std::swap(all[size_t(i)], all[size_t(rng.Range(i, int(all.size())))]);
    std::vector<int> chosen(all.begin(), all.begin() + count);
    std::sort(chosen.begin(), chosen.end());
    std::vector<ITEM_TYPE> out;
    for (int k : chosen) out.push_back(static_cast<ITEM_TYPE>(k));
    return out;
}

// Level 1: six tiles on floor 0, three on floor 1 half a cell lower, and the row y = 0 of floor 1
// left free for the three tutorial tiles, which then lie over floor 0's both rows.
Draft FirstLevelDraft() {
    Draft d(2);
    for (int y = -1; y <= 0; ++y)
        for (int x = -2; x <= 0; ++x) d[0].cells.insert({x, y});
    d[1].oy2 = -1;
    for (int x = -2; x <= 0; ++x) d[1].cells.insert({x, -1});
    return d;
}

Layering PickLayering(Rng& rng, int level, int floorIndex) {
    // Early boards stack in plain pyramids; later ones mix in the patterned stacks.
    if (level <= 20 || floorIndex == 1) {
        static constexpr Layering kEarly[] = {Layering::HalfDiagonal, Layering::HalfDiagonal, Layering::HalfX, Layering::StackErode,
                                              Layering::HalfY};
        return kEarly[rng.Range(0, 5)];
    }
    static constexpr Layering kAll[] = {Layering::HalfDiagonal, Layering::HalfDiagonal, Layering::HalfX, Layering::HalfY,
                                        Layering::StackFull, Layering::StackErode, Layering::StackChecker, Layering::StackRows,
                                        Layering::StackSample};
    return kAll[rng.Range(0, int(std::size(kAll)))];
}

}  // namespace

int CalibrationStep(int level, const LevelCurveParams& p) {
    if (level <= 4 || level > int(p.calibration.size())) return 0;
    const int step = p.calibration[size_t(level - 1)] - CALIBRATION_NONE;
    return step >= CALIBRATION_MIN_STEP && step <= CALIBRATION_MAX_STEP ? step : 0;
}

LevelPlan PlanLevel(int level, const LevelCurveParams& p) {
    LevelPlan plan;
    plan.level = level;
    if (level <= 1) {
        plan = {1, 9, 2, 3, 0, false};
        return plan;
    }
    if (level <= 1 + int(p.gentlePlaces.size())) {
        plan = {level, p.gentlePlaces[size_t(level - 2)], 2, 3, 0, false};
        return plan;
    }
    const double t = std::clamp(double(level - 2) / double(std::max(1, p.levelCount - 2)), 0.0, 1.0);
    const double e = std::pow(t, double(p.trendExponent));
    auto trend = [&](float a, float b) { return double(a) + (double(b) - double(a)) * e; };
    plan.toothPosition = (level - 1) % LevelCurveParams::TOOTH_LENGTH;
    plan.boss = p.bossEvery > 0 && level % p.bossEvery == 0;
    const size_t k = size_t(plan.toothPosition);

    double places = trend(p.placesStart, p.placesEnd) * double(p.toothPlaces[k]) * (plan.boss ? double(p.bossPlaces) : 1.0);
    int placesInt = int(std::lround(places / 3.0)) * 3;
    plan.places = std::clamp(placesInt, p.minPlaces - p.minPlaces % 3, p.maxPlaces - p.maxPlaces % 3);

    int floors = int(std::lround(trend(p.floorsStart, p.floorsEnd))) + p.toothFloors[k] + (plan.boss ? p.bossFloors : 0);
    plan.floors = std::clamp(floors, p.minFloors, p.maxFloors);

    const double ek = std::pow(t, double(p.kindsExponent));
    int kinds = int(std::lround(double(p.kindsStart) + (double(p.kindsEnd) - double(p.kindsStart)) * ek)) + p.toothKinds[k] + (plan.boss ? p.bossKinds : 0);
    // The measured calibration: more or fewer kinds.
    kinds += std::min(CalibrationStep(level, p), CALIBRATION_MAX_KINDS_STEP);
    // More kinds than triples would list kinds the board never deals.
    plan.kinds = std::clamp(kinds, p.minKinds, std::max(p.minKinds, std::min(p.maxKinds, plan.places / 3)));
    return plan;
}

LevelAsset GenerateLevel(int level, const LevelCurveParams& p) {
    const LevelPlan plan = PlanLevel(level, p);
    // A calibration step past the kinds draws another character for the level.
    const int variant = std::max(0, CalibrationStep(level, p) - CALIBRATION_MAX_KINDS_STEP);
    const uint64_t levelSeed = variant == 0 ? Mix(p.seed, uint64_t(level)) : Mix(p.seed ^ (0xC0FFEEull * uint64_t(variant)), uint64_t(level));
    Rng rng(levelSeed);

    LevelAsset best;
    if (level == 1) {
        best = AssetFromDraft(FirstLevelDraft(), 0, 0, true);
        PlaceBoard(best, level, p);
    } else {
        // The outline and the layering are the level's character; the size is searched to meet the plan.
        // A character that cannot come close to the planned places is drawn again, a few times at most.
        double bestScore = 1e18;
        for (int attempt = 0; attempt < 8; ++attempt) {
            const int outlineCount = level <= 20 ? 3 : int(Outline::COUNT);
            const Outline outline = static_cast<Outline>(rng.Range(0, outlineCount));
            std::vector<Layering> layering;
            for (int f = 1; f < plan.floors; ++f) layering.push_back(PickLayering(rng, level, f));
            for (int h = 2; h <= 12; ++h) {
                for (int w = 2; w <= 11; ++w) {
                    Rng shapeRng(Mix(levelSeed, uint64_t(attempt * 10000 + w * 100 + h)));
                    Draft d(1);
                    for (int y = 0; y < h; ++y)
                        for (int x = 0; x < w; ++x)
                            if (InOutline(outline, x, y, w, h)) d[0].cells.insert({x, y});
                    if (d[0].cells.empty()) continue;
                    for (Layering how : layering) {
                        DraftFloor next = NextFloor(d.back(), how, shapeRng);
                        // A thin floor may leave nothing to rest on; fall back to layerings that always keep some.
                        for (Layering fallback : {Layering::HalfX, Layering::HalfY, Layering::StackChecker, Layering::StackFull}) {
                            if (!next.cells.empty()) break;
                            next = NextFloor(d.back(), fallback, shapeRng);
                        }
                        if (next.cells.empty()) break;
                        d.push_back(std::move(next));
                    }
                    TrimTiles(d, CountDraft(d) % 3);
                    const int n = CountDraft(d);
                    if (n < 3) continue;
                    // Close to the planned places and floors, with a board not far from square.
                    const double score = std::abs(n - plan.places) + 12.0 * std::abs(int(d.size()) - plan.floors) +
                                         4.0 * std::abs(std::log(double(w) / double(h) / 0.95));
                    if (score >= bestScore) continue;
                    LevelAsset a = AssetFromDraft(d, w / 2, h / 2, false);
                    if (!PlaceBoard(a, level, p)) continue;
                    bestScore = score;
                    best = std::move(a);
                }
            }
            if (bestScore <= 4.0 + 0.05 * plan.places) break;
        }
    }
    best.listItemDataOnMaps = ChooseKinds(plan.kinds, rng);
    return best;
}

LevelCurveRow DescribeLevel(const LevelAsset& a, int level, const LevelCurveParams& p) {
    const LevelPlan plan = PlanLevel(level, p);
    LevelCurveRow row;
    row.level = level;
    row.places = a.CountPlaces();
    row.floors = int(a.floors.size());
    row.kinds = int(a.listItemDataOnMaps.size());
    row.triples = row.places / 3;
    row.coveredAtStart = CountCoveredTiles(LevelTileRects(a, level == 1));
    row.boardScale = a.boardScale;
    row.toothPosition = plan.toothPosition;
    row.boss = plan.boss;
    return row;
}

// ---- Writing ----

namespace {

std::string JoinInts(const std::vector<int>& v) {
    std::string s;
    for (size_t i = 0; i < v.size(); ++i) s += (i ? "," : "") + std::to_string(v[i]);
    return s;
}

std::string JoinFloats(const std::vector<float>& v) {
    std::string s;
    for (size_t i = 0; i < v.size(); ++i) s += (i ? "," : "") + fmt::format("{}", v[i]);
    return s;
}

std::string Str(const std::string& s) { return nlohmann::json(s).dump(); }

}  // namespace

std::string WriteLevelMap(const LevelAsset& a) {
    int x0 = 0, x1 = 0, y0 = 0, y1 = 0;
    bool any = false;
    for (const LevelFloor& f : a.floors) {
        if (f.grid.Width() == 0 || f.grid.Height() == 0) continue;
        if (!any) {
            x0 = f.grid.xMin, x1 = f.grid.xMax, y0 = f.grid.yMin, y1 = f.grid.yMax;
            any = true;
        }
        x0 = std::min(x0, f.grid.xMin);
        x1 = std::max(x1, f.grid.xMax);
        y0 = std::min(y0, f.grid.yMin);
        y1 = std::max(y1, f.grid.yMax);
    }
    if (!any) x1 = y1 = 1;
    const int width = x1 - x0, height = y1 - y0;
    const int originX = -x0, originY = y1 - 1;  // column and row of cell (0, 0)

    std::string kinds;
    for (size_t i = 0; i < a.listItemDataOnMaps.size(); ++i) kinds += (i ? "," : "") + std::to_string(int(a.listItemDataOnMaps[i]));
    const ConfigLevelGame& c = a.configLevelGame;

    std::string out;
    out += "{ \"compressionlevel\":-1,\n";
    out += fmt::format(" \"height\":{},\n \"infinite\":false,\n \"layers\":[\n", height);
    for (size_t f = 0; f < a.floors.size(); ++f) {
        const LevelFloor& floor = a.floors[f];
        const int gid = 1 + int(f % LEVEL_TILESET_COLUMNS);
        out += "  {\n   \"data\":[";
        for (int row = 0; row < height; ++row) {
            out += row ? ",\n          " : "";
            for (int col = 0; col < width; ++col)
                out += fmt::format("{}{}", col ? "," : "", floor.grid.HasTile(col - originX, originY - row) ? gid : 0);
        }
        out += "],\n";
        const long ox = std::lround(double(floor.offset.x) / LEVEL_CELL_SIZE * LEVEL_MAP_TILE_PX);
        const long oy = std::lround(-double(floor.offset.y) / LEVEL_CELL_SIZE * LEVEL_MAP_TILE_PX);
        out += fmt::format("   \"height\":{},\n   \"id\":{},\n   \"name\":{},\n", height, f + 1, Str(floor.name));
        if (ox != 0) out += fmt::format("   \"offsetx\":{},\n", ox);
        if (oy != 0) out += fmt::format("   \"offsety\":{},\n", oy);
        out += fmt::format("   \"opacity\":1,\n   \"type\":\"tilelayer\",\n   \"visible\":true,\n   \"width\":{},\n   \"x\":0,\n   \"y\":0\n  }}{}\n",
                           width, f + 1 < a.floors.size() ? "," : "");
    }
    out += " ],\n";
    out += fmt::format(" \"nextlayerid\":{},\n \"nextobjectid\":1,\n \"orientation\":\"orthogonal\",\n", a.floors.size() + 1);
    // Properties in name order, as Tiled saves them.
    auto prop = [](const char* name, const char* type, const std::string& value, bool last = false) {
        return fmt::format("  {{\n   \"name\":\"{}\",\n   \"type\":\"{}\",\n   \"value\":{}\n  }}{}\n", name, type, value, last ? "" : ",");
    };
    out += " \"properties\":[\n";
    out += prop("boardScale", "float", fmt::format("{}", a.boardScale));
    out += prop("boardX", "float", fmt::format("{}", a.boardPosition.x));
    out += prop("boardY", "float", fmt::format("{}", a.boardPosition.y));
    out += prop("listItemDataOnMaps", "string", Str(kinds));
    out += prop("listRewards_CoinValue", "string", Str(JoinInts(c.listRewards_CoinValue)));
    out += prop("listScrore_Stars", "string", Str(JoinFloats(c.listScrore_Stars)));
    out += prop("listXReward_Percent", "string", Str(JoinInts(c.listXReward_Percent)));
    out += prop("listXReward_Value", "string", Str(JoinInts(c.listXReward_Value)));
    out += prop("originX", "int", std::to_string(originX));
    out += prop("originY", "int", std::to_string(originY));
    out += prop("scoreInterval_Decrease", "float", fmt::format("{}", ConfigLevelGame::scoreInterval_Decrease));
    out += prop("scoreInterval_Increase", "float", fmt::format("{}", ConfigLevelGame::scoreInterval_Increase));
    out += prop("timeA", "float", fmt::format("{}", c.timeA), true);
    out += " ],\n";
    out += " \"renderorder\":\"right-down\",\n \"tiledversion\":\"1.8.2\",\n";
    out += fmt::format(" \"tileheight\":{},\n", LEVEL_MAP_TILE_PX);
    out += fmt::format(
        " \"tilesets\":[\n  {{\n   \"columns\":{0},\n   \"firstgid\":1,\n   \"image\":\"{1}\",\n   \"imageheight\":{2},\n"
        "   \"imagewidth\":{3},\n   \"margin\":0,\n   \"name\":\"floors\",\n   \"spacing\":0,\n   \"tilecount\":{0},\n"
        "   \"tileheight\":{2},\n   \"tilewidth\":{2}\n  }}],\n",
        LEVEL_TILESET_COLUMNS, LEVEL_TILESET_IMAGE, LEVEL_MAP_TILE_PX, LEVEL_MAP_TILE_PX * LEVEL_TILESET_COLUMNS);
    out += fmt::format(" \"tilewidth\":{},\n \"type\":\"map\",\n \"version\":\"1.8\",\n \"width\":{}\n}}\n", LEVEL_MAP_TILE_PX, width);
    return out;
}

std::string WriteLevelCurveCsv(const std::vector<LevelCurveRow>& rows) {
    std::string out = "level,places,floors,kinds,triples,covered_at_start,board_scale,tooth_position,boss\n";
    for (const LevelCurveRow& r : rows)
        out += fmt::format("{},{},{},{},{},{},{:.2f},{},{}\n", r.level, r.places, r.floors, r.kinds, r.triples, r.coveredAtStart,
                           r.boardScale, r.toothPosition, r.boss ? 1 : 0);
    return out;
}

std::string WriteLevelCurveMarkdown(const std::vector<LevelCurveRow>& rows, const LevelCurveParams& p) {
    std::string out;
    out += "# Level curve\n\n";
    out += "Written by `tools/level_gen` together with the levels (`assets/NewLevel/Level<n>.tmj`); do not edit by hand.\n";
    out += "The full table is `docs/level_curve.csv`, the plot `docs/level_curve.png` (`tools/plot_level_curve.py`).\n\n";
    out += "The curve's parameters are `LevelCurveParams` in `tools/level_gen/level_generator.h`: a trend from level 2 to the last level, ";
    out += fmt::format("a saw-tooth of {} levels (places x {}, floors {:+}, kinds {:+} by position in the tooth), ", LevelCurveParams::TOOTH_LENGTH,
                       fmt::join(p.toothPlaces, "/"), fmt::join(p.toothFloors, "/"), fmt::join(p.toothKinds, "/"));
    out += fmt::format("so every {}th level is a hard one and the next a relief, and a boss level every {} levels ", LevelCurveParams::TOOTH_LENGTH,
                       p.bossEvery);
    out += fmt::format("(places x {}, floors +{}, kinds +{}).\n\n", p.bossPlaces, p.bossFloors, p.bossKinds);
    int stepped = 0, harder = 0, redrawn = 0;
    for (const LevelCurveRow& r : rows) {
        const int step = CalibrationStep(r.level, p);
        stepped += step != 0;
        harder += step > 0;
        redrawn += step > CALIBRATION_MAX_KINDS_STEP;
    }
    out += fmt::format("The curve is calibrated by the level bot's measured win rates (`tools/level_gen/level_calibration.h`, "
                       "see `docs/level_format.md` and `docs/level_bot.md`): {} levels are stepped, {} of them made harder "
                       "({} with another outline and layering) and {} easier.\n\n",
                       stepped, harder, redrawn, stepped - harder);
    out += "Places are those of the file; level 1 gets three tutorial tiles more in play. ";
    out += "`covered` counts the tiles a higher floor overlaps when the board is full.\n\n";

    // Summary by blocks of 100 levels.
    out += "| levels | places (min-avg-max) | floors (min-max) | kinds (min-max) | covered share |\n|---|---|---|---|---|\n";
    for (int b = 0; b * 100 < int(rows.size()); ++b) {
        int pmin = INT32_MAX, pmax = 0, fmin = INT32_MAX, fmax = 0, kmin = INT32_MAX, kmax = 0;
        double psum = 0, csum = 0;
        int n = 0;
        for (size_t i = size_t(b) * 100; i < rows.size() && i < size_t(b + 1) * 100; ++i) {
            const LevelCurveRow& r = rows[i];
            pmin = std::min(pmin, r.places), pmax = std::max(pmax, r.places), psum += r.places;
            fmin = std::min(fmin, r.floors), fmax = std::max(fmax, r.floors);
            kmin = std::min(kmin, r.kinds), kmax = std::max(kmax, r.kinds);
            csum += r.places ? double(r.coveredAtStart) / r.places : 0;
            ++n;
        }
        out += fmt::format("| {}-{} | {}-{:.0f}-{} | {}-{} | {}-{} | {:.0f}% |\n", b * 100 + 1, b * 100 + n, pmin, psum / n, pmax, fmin, fmax,
                           kmin, kmax, 100.0 * csum / n);
    }
    out += "\n| level | places | floors | kinds | covered | scale | tooth |\n|---|---|---|---|---|---|---|\n";
    for (const LevelCurveRow& r : rows) {
        if (!(r.level <= 20 || r.level % 10 == 0 || r.level == int(rows.size()))) continue;
        const char* tooth = r.boss ? "boss" : r.toothPosition == LevelCurveParams::TOOTH_LENGTH - 1 ? "hard" : r.toothPosition == 0 ? "relief" : "";
        out += fmt::format("| {} | {} | {} | {} | {} | {:.2f} | {} |\n", r.level, r.places, r.floors, r.kinds, r.coveredAtStart, r.boardScale,
                           r.level <= 4 ? (r.level == 1 ? "tutorial" : "gentle") : tooth);
    }
    return out;
}
