// The shipped levels: every one loads and keeps the rules, the generator still makes them byte for
// byte, the curve climbs in a saw-tooth, and the rules themselves catch the faults they are for.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "rules/level_asset.h"
#include "level_gen/level_generator.h"
#include "rules/level_validate.h"

namespace {

std::string ReadFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

const std::filesystem::path kAssets = TILETRIO_ASSET_DIR;

}  // namespace

TEST(ShippedLevels, EveryLevelLoadsAndKeepsTheRules) {
    for (int level = 1; level <= LEVEL_COUNT; ++level) {
        const LevelLoadResult r = LoadLevelAssetFromFile(LevelFilePath(kAssets, level));
        ASSERT_TRUE(r.IsValid()) << r.error;
        for (const std::string& problem : ValidateLevel(*r.asset, level)) ADD_FAILURE() << problem;
    }
    EXPECT_FALSE(std::filesystem::exists(LevelFilePath(kAssets, LEVEL_COUNT + 1)));
    EXPECT_TRUE(std::filesystem::exists(kAssets / "NewLevel" / LEVEL_TILESET_IMAGE));
}

// Regenerating takes about 2 s in an optimised build and twenty times that under the sanitizers,
// where every 10th level is regenerated instead.
#if defined(__SANITIZE_ADDRESS__) || !defined(NDEBUG)
constexpr int kRegenerateStride = 10;
#else
constexpr int kRegenerateStride = 1;
#endif

TEST(ShippedLevels, GeneratorRemakesTheShippedFilesByteForByte) {
    const LevelCurveParams params;
    for (int level = 1; level <= LEVEL_COUNT; level += (level == 1 ? 1 : kRegenerateStride)) {
        // Comparing strings first keeps a failure message short.
        const bool same = WriteLevelMap(GenerateLevel(level, params)) == ReadFile(LevelFilePath(kAssets, level));
        ASSERT_TRUE(same) << "level " << level << " differs from the generator; run tools/level_gen";
    }
}

TEST(ShippedLevels, CurveDocsDescribeTheShippedFiles) {
    const LevelCurveParams params;
    std::vector<LevelCurveRow> rows;
    for (int level = 1; level <= LEVEL_COUNT; ++level) {
        const LevelLoadResult r = LoadLevelAssetFromFile(LevelFilePath(kAssets, level));
        ASSERT_TRUE(r.IsValid()) << r.error;
        rows.push_back(DescribeLevel(*r.asset, level, params));
    }
    const std::filesystem::path docs = std::filesystem::path(TILETRIO_SOURCE_DIR) / "docs";
    EXPECT_TRUE(WriteLevelCurveCsv(rows) == ReadFile(docs / "level_curve.csv")) << "docs/level_curve.csv is stale";
    EXPECT_TRUE(WriteLevelCurveMarkdown(rows, params) == ReadFile(docs / "level_curve.md")) << "docs/level_curve.md is stale";
}

TEST(ShippedLevels, DifficultyClimbsInASawTooth) {
    const LevelCurveParams params;
    std::vector<LevelCurveRow> rows;
    for (int level = 1; level <= LEVEL_COUNT; ++level) {
        const LevelLoadResult r = LoadLevelAssetFromFile(LevelFilePath(kAssets, level));
        ASSERT_TRUE(r.IsValid()) << r.error;
        rows.push_back(DescribeLevel(*r.asset, level, params));
    }
    auto average = [&](int from, int to, auto field) {
        double s = 0;
        for (int l = from; l <= to; ++l) s += field(rows[size_t(l - 1)]);
        return s / (to - from + 1);
    };
    auto places = [](const LevelCurveRow& r) { return double(r.places); };
    auto floors = [](const LevelCurveRow& r) { return double(r.floors); };
    auto kinds = [](const LevelCurveRow& r) { return double(r.kinds); };
    EXPECT_GT(average(901, 1000, places), 3.0 * average(5, 100, places));
    EXPECT_GT(average(901, 1000, floors), average(5, 100, floors) + 2.0);
    EXPECT_GT(average(901, 1000, kinds), average(5, 100, kinds) + 8.0);
    // Each century is harder than the one before.
    for (int c = 1; c < 10; ++c) EXPECT_GT(average(c * 100 + 1, c * 100 + 100, places), average(c * 100 - 99, c * 100, places)) << c;

    // A hard level every fifth, and the relief right after it is smaller.
    int reliefs = 0, teeth = 0;
    for (int l = 5; l < LEVEL_COUNT; l += LevelCurveParams::TOOTH_LENGTH) {
        ++teeth;
        reliefs += rows[size_t(l)].places < rows[size_t(l - 1)].places;
    }
    EXPECT_GE(reliefs, teeth * 95 / 100) << reliefs << " of " << teeth;

    // The first levels stay small while they teach.
    EXPECT_EQ(rows[0].floors, 2);
    for (int l = 2; l <= 4; ++l) EXPECT_LE(rows[size_t(l - 1)].places, level_rules::GENTLE_MAX_PLACES);
}

// ---- The rules on tiny boards ----

namespace {

// A fixture level: floor 0 a row of three at cells (-1..1, 0), floor 1 one tile half a cell off over it.
LevelAsset TinyLevel() {
    LevelAsset a;
    a.listItemDataOnMaps = {ITEM_1, ITEM_2, ITEM_3};
    LevelFloor f0{"floor0", {}, FloorGrid::Create(-3, 3, -2, 3)};
    for (int x = -1; x <= 1; ++x) f0.grid.SetTile(x, 0, true);
    LevelFloor f1{"floor1", {0.6f, 0.6f}, FloorGrid::Create(-3, 3, -2, 3)};
    f1.grid.SetTile(0, 0, true);
    f1.grid.SetTile(-1, 0, true);
    f1.grid.SetTile(-1, -1, true);
    a.floors = {f0, f1};
    a.boardScale = 1.0f;
    a.boardPosition = {0.0f, 1.0f};
    return a;
}

bool HasProblem(const std::vector<std::string>& problems, const std::string& part) {
    for (const std::string& p : problems)
        if (p.find(part) != std::string::npos) return true;
    return false;
}

}  // namespace

TEST(LevelRules, TinyLevelKeepsThem) {
    const auto problems = ValidateLevel(TinyLevel(), 10);
    EXPECT_TRUE(problems.empty()) << problems.front();
}

TEST(LevelRules, EachRuleCatchesItsFault) {
    struct Case {
        const char* what;
        int level;
        void (*spoil)(LevelAsset&);
        const char* problem;
    };
    const Case cases[] = {
        {"place count", 10, [](LevelAsset& a) { a.floors[0].grid.SetTile(2, 0, true); }, "7 places, not a multiple of 3"},
        {"two kinds", 10, [](LevelAsset& a) { a.listItemDataOnMaps.pop_back(); }, "2 kinds, allowed 3..20"},
        {"kind twice", 10, [](LevelAsset& a) { a.listItemDataOnMaps[1] = ITEM_1; }, "kind 1 listed twice"},
        {"nine floors", 10, [](LevelAsset& a) { while (a.floors.size() < 9) a.floors.push_back(a.floors[1]); }, "9 floors, allowed 1..8"},
        {"empty floor", 10, [](LevelAsset& a) { a.floors.push_back({"floor2", {}, FloorGrid::Create(0, 1, 0, 1)}); }, "floor 2 has no tile"},
        {"tiles too small", 10, [](LevelAsset& a) { a.boardScale = 0.9f; }, "at least 95 needed"},
        {"tiles too large", 10, [](LevelAsset& a) { a.boardScale = 1.6f; }, "at most 160 allowed"},
        {"over the top bar", 10, [](LevelAsset& a) { a.boardPosition.y = 7.5f; }, "the board area is"},
        {"into the tray", 10, [](LevelAsset& a) { a.boardPosition.y = -5.0f; }, "the board area is"},
        {"off the side", 10, [](LevelAsset& a) { a.boardPosition.x = 4.5f; }, "the board area is"},
        // A full cell apart the squares only touch: floor 1 then covers nothing.
        {"floor touching only", 10,
         [](LevelAsset& a) {
             a.floors[1].offset = {0.0f, 1.2f};
             a.floors[1].grid.SetTile(-1, -1, false);
             a.floors[1].grid.SetTile(1, 0, true);
         },
         "floor 1 covers no tile"},
        {"big gentle level", 3,
         [](LevelAsset& a) {
             for (int x = -3; x < 3; ++x)
                 for (int y = -2; y < 3; ++y) a.floors[0].grid.SetTile(x, y, true);
         },
         "33 places; levels 2 to 4 have at most 30"},
        {"tutorial cell taken", 1, [](LevelAsset&) {}, "tutorial cell (-1, 0) of floor 1 carries a tile"},
        {"three floors on level 1", 1, [](LevelAsset& a) { a.floors.push_back(a.floors[1]); }, "the first level has two"},
    };
    for (const Case& c : cases) {
        LevelAsset a = TinyLevel();
        c.spoil(a);
        const auto problems = ValidateLevel(a, c.level);
        EXPECT_TRUE(HasProblem(problems, c.problem)) << c.what << ": " << (problems.empty() ? "no problem found" : problems.front());
    }
}

TEST(LevelRules, HigherFloorOverTheTutorialCellsIsCaught) {
    // Level 1 with its tutorial row free on floor 1, and a third floor lying over cell (-2, 0) of floor 1.
    LevelAsset a = TinyLevel();
    a.floors[1].grid = FloorGrid::Create(-3, 3, -2, 3);
    a.floors[1].grid.SetTile(1, -1, true);
    LevelFloor f2{"floor2", {0.6f, 0.6f}, FloorGrid::Create(-3, 3, -2, 3)};
    f2.grid.SetTile(-2, 0, true);
    f2.grid.SetTile(-2, -1, true);
    f2.grid.SetTile(1, -1, true);
    a.floors.push_back(f2);
    const auto problems = ValidateLevel(a, 1);
    EXPECT_TRUE(HasProblem(problems, "tutorial cell (-2, 0) is covered by floor 2")) << (problems.empty() ? "" : problems.front());
    EXPECT_FALSE(HasProblem(problems, "carries a tile"));
}

TEST(LevelRules, CoverNeedsAStrictlyHigherFloorAndARealOverlap) {
    const LevelAsset a = TinyLevel();
    const auto tiles = LevelTileRects(a, false);
    // Floor 1 at (+0.6, +0.6): its three tiles lie over floor 0's (-1, 0) and (0, 0) and (1, 0) partly.
    EXPECT_EQ(CountCoveredTiles(tiles), 3);
    // Level 1's tutorial tiles are appended on floor 1, in the tutorial's order.
    const auto withTutorial = LevelTileRects(a, true);
    ASSERT_EQ(withTutorial.size(), tiles.size() + 3);
    EXPECT_EQ(withTutorial[tiles.size()].cell, (CellPos{0, 0}));
    EXPECT_EQ(withTutorial[tiles.size() + 2].cell, (CellPos{-2, 0}));
    EXPECT_EQ(withTutorial.back().floor, 1);
}
