// Reading level maps: malformed maps are refused with one message naming the file and the problem;
// cells, floors, offsets and properties come out as the map says.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>

#include "rules/level_asset.h"
#include "level_gen/level_generator.h"

using nlohmann::json;

namespace {

// Builds one entry of a map's "properties" array. The declared type is a separate argument and is
// not checked against the value, so a test can declare a type the loader does not expect for that
// name.
json Prop(const std::string& name, const std::string& type, json value) {
    // Each inner pair starts with a string, so the JSON library builds an object here and not an
    // array of arrays.
    return {{"name", name}, {"type", type}, {"value", std::move(value)}};
}

// A 3 x 2 map whose cell (0, 0) is column 2 of the lower row: cells x -2..0, y 0..1.
// floor0 fills the lower row; floor1 holds cell (-1, 1), half a cell right and down.
json ValidMap() {
    // The order of entries matters to the tests, which spoil the map by index: layers[0] is
    // floor0, layers[1] the object layer, layers[2] floor1, and properties[0] is
    // listItemDataOnMaps. With originX 2 and originY 1, a cell is (column - 2, 1 - row), so entry
    // 1 of floor1, at column 1 of row 0, becomes (-1, 1).
    json m = {
        {"type", "map"}, {"orientation", "orthogonal"}, {"infinite", false},
        {"width", 3}, {"height", 2}, {"tilewidth", 64}, {"tileheight", 64},
        {"tilesets", json::array({{{"firstgid", 1}, {"image", "tiles.png"}, {"imagewidth", 512}, {"imageheight", 64},
                                   {"tilewidth", 64}, {"tileheight", 64}, {"tilecount", 8}, {"columns", 8}, {"name", "floors"}}})},
        {"properties", json::array({Prop("listItemDataOnMaps", "string", "3, ITEM_7,12"), Prop("originX", "int", 2),
                                    Prop("originY", "int", 1), Prop("boardScale", "float", 0.95), Prop("boardX", "float", -0.5),
                                    Prop("boardY", "float", 1.25), Prop("timeA", "float", 7),
                                    Prop("listScrore_Stars", "string", "0,30,60,90"),
                                    Prop("listRewards_CoinValue", "string", "1,2,3,4")})},
        {"layers", json::array({
                       {{"type", "tilelayer"}, {"name", "floor0"}, {"width", 3}, {"height", 2}, {"data", {0, 0, 0, 1, 1, 1}}},
                       {{"type", "objectgroup"}, {"name", "notes"}, {"objects", json::array()}},
                       {{"type", "tilelayer"}, {"name", "floor1"}, {"width", 3}, {"height", 2}, {"offsetx", 32}, {"offsety", 32},
                        {"data", {0, 2, 0, 0, 0, 0}}},
                   })},
    };
    return m;
}

// Serialises the map first, so the loader works on text and its parsing and size checks run as
// well. The name stands in for a file path and comes back at the front of error messages.
LevelLoadResult Load(const json& m, const char* name = "Level42.tmj") { return LoadLevelAssetFromBytes(m.dump(), name); }

// Finds a property by name and returns a reference into the map, so that a case can change its
// value or replace the whole entry. Use the reference at once: adding another property may move
// the array's elements.
json& PropertyOf(json& m, const std::string& name) {
    for (json& p : m["properties"])
        if (p["name"] == name) return p;
    // A name that is absent gets an empty string property first, so the caller has an entry to
    // write to in either case.
    m["properties"].push_back(Prop(name, "string", ""));
    return m["properties"].back();
}

}  // namespace

TEST(LevelAsset, ReadsCellsFloorsOffsetsAndProperties) {
    const LevelLoadResult r = Load(ValidMap());
    // This has to be an ASSERT, because the next line dereferences the asset, which a refused map
    // does not provide.
    ASSERT_TRUE(r.IsValid()) << r.error;
    const LevelAsset& a = *r.asset;

    // Two floors in layer order; the object layer is not a floor.
    ASSERT_EQ(a.floors.size(), 2u);
    EXPECT_EQ(a.floors[0].name, "floor0");
    EXPECT_EQ(a.floors[1].name, "floor1");

    // Negative cells, y up: the lower map row is y = 0, the upper y = 1.
    const FloorGrid& g0 = a.floors[0].grid;
    // The bounds are half open. Columns 0..2 less originX 2 give x -2..0, so xMax is 1; rows 0..1
    // give y 1..0, so yMax is 2.
    EXPECT_EQ(g0.xMin, -2);
    EXPECT_EQ(g0.xMax, 1);
    EXPECT_EQ(g0.yMin, 0);
    EXPECT_EQ(g0.yMax, 2);
    for (int x = -2; x <= 0; ++x) {
        EXPECT_TRUE(g0.HasTile(x, 0)) << x;
        EXPECT_FALSE(g0.HasTile(x, 1)) << x;
    }
    // Asking for a cell beyond the bounds must answer false, so callers can probe neighbours
    // without a range check of their own.
    EXPECT_FALSE(g0.HasTile(1, 0));  // outside the bounds
    EXPECT_EQ(a.floors[1].grid.CountTiles(), 1);
    EXPECT_TRUE(a.floors[1].grid.HasTile(-1, 1));
    // Places are summed over the floors: three on floor0 and one on floor1.
    EXPECT_EQ(a.CountPlaces(), 4);

    // 32 pixels of a 64-pixel tile is half a cell; Tiled's y runs down, the board's up.
    EXPECT_FLOAT_EQ(a.floors[0].offset.x, 0.0f);
    // The offset is in board units, where a cell is 1.2 wide: 32 / 64 * 1.2 = 0.6. The same 32
    // pixels downwards give -0.6 in y.
    EXPECT_FLOAT_EQ(a.floors[1].offset.x, 0.6f);
    EXPECT_FLOAT_EQ(a.floors[1].offset.y, -0.6f);

    // The source string is "3, ITEM_7,12": plain numbers and ITEM_ names may be mixed, blanks
    // around an entry are dropped, and the listed order is kept.
    EXPECT_EQ(a.listItemDataOnMaps, (std::vector<ITEM_TYPE>{ITEM_3, ITEM_7, ITEM_12}));
    EXPECT_FLOAT_EQ(a.boardScale, 0.95f);
    EXPECT_FLOAT_EQ(a.boardPosition.x, -0.5f);
    EXPECT_FLOAT_EQ(a.boardPosition.y, 1.25f);
    EXPECT_FLOAT_EQ(a.configLevelGame.timeA, 7.0f);
    EXPECT_EQ(a.configLevelGame.listScrore_Stars, (std::vector<float>{0, 30, 60, 90}));
    EXPECT_EQ(a.configLevelGame.listRewards_CoinValue, (std::vector<int>{1, 2, 3, 4}));
    // Fields the map leaves out keep the record's defaults.
    EXPECT_EQ(a.configLevelGame.listXReward_Value, ConfigLevelGame{}.listXReward_Value);
    // Comparing with a default-constructed record, and not with literal numbers, keeps this test
    // valid when the defaults are changed.
    EXPECT_EQ(a.configLevelGame.listXReward_Percent, ConfigLevelGame{}.listXReward_Percent);
}

TEST(LevelAsset, OnlyThePresenceOfATileCounts) {
    json m = ValidMap();
    // Any tile id, flip bits included, is a tile.
    m["layers"][0]["data"] = {0, 0, 0, 7, 0x80000001u, 3};
    // The fifth entry has its top bit set and would be negative as a signed 32-bit number. It must
    // be read as unsigned, or it would be confused with the negative ids that the loader refuses.
    const LevelLoadResult r = Load(m);
    ASSERT_TRUE(r.IsValid()) << r.error;
    EXPECT_EQ(r.asset->floors[0].grid.CountTiles(), 3);
}

TEST(LevelAsset, Base64LayerDataReadsLikeCsv) {
    json m = ValidMap();
    // Tile ids 0,0,0,1,1,1 as little-endian 32-bit words.
    m["layers"][0]["encoding"] = "base64";
    // Six cells of 4 bytes make 24 bytes, which Base64 writes as exactly 32 characters with no
    // padding.
    m["layers"][0]["data"] = "AAAAAAAAAAAAAAAAAQAAAAEAAAABAAAA";
    const LevelLoadResult r = Load(m);
    ASSERT_TRUE(r.IsValid()) << r.error;
    // The plain array of the valid map is the reference, so both encodings must give equal grids,
    // bounds included.
    EXPECT_EQ(r.asset->floors[0].grid, Load(ValidMap()).asset->floors[0].grid);
}

TEST(LevelAsset, WrittenMapsReadBackTheSame) {
    // A round trip through the writer and the loader. A field that only one of the two handles, or
    // a number that loses precision in the text, shows up as an inequality here.
    for (int level : {1, 2, 57, 1000}) {
        const LevelAsset a = GenerateLevel(level);
        const LevelLoadResult r = LoadLevelAssetFromBytes(WriteLevelMap(a), "written");
        ASSERT_TRUE(r.IsValid()) << r.error;
        EXPECT_EQ(*r.asset, a) << "level " << level;
    }
}

TEST(LevelAsset, MissingFileIsRefusedWithItsPath) {
    // A file that cannot be opened is reported through the result, like a malformed one. The path
    // must be in the message so that the level at fault can be identified.
    const LevelLoadResult r = LoadLevelAssetFromFile("/nonexistent/NewLevel/Level7.tmj");
    EXPECT_FALSE(r.IsValid());
    EXPECT_NE(r.error.find("/nonexistent/NewLevel/Level7.tmj"), std::string::npos) << r.error;
}

TEST(LevelAsset, PathsOfLevels) {
    // The resource path has neither root folder nor extension; the file path adds both. Level
    // numbers are written without leading zeros.
    EXPECT_EQ(LevelResourcePath(7), "NewLevel/Level7");
    EXPECT_EQ(LevelFilePath("/a/assets", 1000), std::filesystem::path("/a/assets/NewLevel/Level1000.tmj"));
}

// One row of the table below. The message is matched as a substring, so it need only hold the part
// that identifies the problem.
struct MalformedCase {
    const char* what;
    std::function<void(json&)> spoil;  // turns the valid map into a bad one
    const char* message;               // part of the expected error
};

// Every case starts from a map that is known to load and spoils one aspect of it, which ties the
// refusal to that aspect. To cover a new check in the loader, add a row.
TEST(LevelAsset, MalformedMapsAreRefusedWithOneClearMessage) {
    const MalformedCase cases[] = {
        {"no tile layers", [](json& m) { m["layers"] = json::array({m["layers"][1]}); }, "no tile layers"},
        {"layers not an array", [](json& m) { m["layers"] = 5; }, "\"layers\" must be an array"},
        {"no layers at all", [](json& m) { m.erase("layers"); }, "no \"layers\""},
        {"unknown kind", [](json& m) { PropertyOf(m, "listItemDataOnMaps")["value"] = "3,21"; }, "unknown kind '21'"},
        {"kind zero", [](json& m) { PropertyOf(m, "listItemDataOnMaps")["value"] = "0,1,2"; }, "unknown kind '0'"},
        {"kind by a bad name", [](json& m) { PropertyOf(m, "listItemDataOnMaps")["value"] = "1,APPLE"; }, "unknown kind 'APPLE'"},
        {"duplicate kind", [](json& m) { PropertyOf(m, "listItemDataOnMaps")["value"] = "3,ITEM_3"; }, "kind 3 is listed twice"},
        {"no kinds", [](json& m) { PropertyOf(m, "listItemDataOnMaps")["value"] = " "; }, "lists no kind"},
        {"kinds missing", [](json& m) { m["properties"].erase(0); }, "'listItemDataOnMaps' is missing"},
        {"kinds of wrong type", [](json& m) { PropertyOf(m, "listItemDataOnMaps") = Prop("listItemDataOnMaps", "int", 3); },
         "'listItemDataOnMaps' must be a string"},
        {"float given as string", [](json& m) { PropertyOf(m, "timeA") = Prop("timeA", "string", "5"); }, "'timeA' must be a float"},
        {"int given as float", [](json& m) { PropertyOf(m, "originX") = Prop("originX", "float", 2.5); }, "'originX' must be an int"},
        {"negative scale", [](json& m) { PropertyOf(m, "boardScale")["value"] = -1; }, "'boardScale' is -1"},
        {"constant changed", [](json& m) { m["properties"].push_back(Prop("scoreInterval_Increase", "float", 4)); },
         "'scoreInterval_Increase' is 4 but the game fixes it at 3"},
        {"three star thresholds", [](json& m) { PropertyOf(m, "listScrore_Stars")["value"] = "0,25,50"; },
         "'listScrore_Stars' must list 4 numbers, found 3"},
        {"coin value not a number", [](json& m) { PropertyOf(m, "listRewards_CoinValue")["value"] = "1,2,x,4"; }, "'x' is not an integer"},
        {"property twice", [](json& m) { m["properties"].push_back(Prop("timeA", "float", 1)); }, "'timeA' is given twice"},
        {"property without value", [](json& m) { m["properties"].push_back({{"name", "boardX"}, {"type", "float"}}); }, "has no \"value\""},
        {"data too short", [](json& m) { m["layers"][0]["data"] = {0, 1, 1}; }, "data has 3 entries, expected 6 (3 x 2)"},
        {"data too long", [](json& m) { m["layers"][2]["data"].push_back(0); }, "layer 'floor1' data has 7 entries, expected 6"},
        {"data not ids", [](json& m) { m["layers"][0]["data"][2] = "1"; }, "data entry 2 must be a tile id"},
        {"negative id", [](json& m) { m["layers"][0]["data"][4] = -1; }, "data entry 4 is negative"},
        {"fractional id", [](json& m) { m["layers"][0]["data"][4] = 1.5; }, "data entry 4 must be a tile id"},
        {"bad base64", [](json& m) { m["layers"][0]["encoding"] = "base64"; m["layers"][0]["data"] = "AA*A"; }, "not valid Base64"},
        {"compressed data", [](json& m) { m["layers"][0]["encoding"] = "base64"; m["layers"][0]["compression"] = "zlib"; },
         "'zlib' compression"},
        {"layer size differs", [](json& m) { m["layers"][0]["width"] = 2; }, "layer 'floor0' is 2x2 but the map is 3x2"},
        {"absurd width", [](json& m) { m["width"] = 100000; }, "\"width\" is 100000, outside 1..256"},
        {"zero height", [](json& m) { m["height"] = 0; }, "\"height\" is 0, outside 1..256"},
        {"width not a number", [](json& m) { m["width"] = "3"; }, "\"width\" must be an integer"},
        {"huge offset", [](json& m) { m["layers"][2]["offsetx"] = 1e300; }, "\"offsetx\" is"},
        {"infinite map", [](json& m) { m["infinite"] = true; }, "infinite maps are not supported"},
        {"isometric", [](json& m) { m["orientation"] = "isometric"; }, "must be \"orthogonal\""},
        {"group layer", [](json& m) { m["layers"].push_back({{"type", "group"}, {"name", "more"}, {"layers", json::array()}}); },
         "layer 'more' is a group layer"},
        {"layer without type", [](json& m) { m["layers"][0].erase("type"); }, "layer #1 has no \"type\""},
        {"too many floors",
         [](json& m) {
             // The valid map already has two tile layers, so adding LEVEL_MAX_FLOORS copies takes
             // it past the limit. The copies are well formed and of the right size, which leaves
             // their number as the only fault.
             for (int i = 0; i < LEVEL_MAX_FLOORS; ++i) m["layers"].push_back(m["layers"][0]);
         },
         "more than 16 tile layers"},
        {"root not an object", [](json& m) { m = json::array({1, 2}); }, "must be a JSON object"},
    };
    for (const MalformedCase& c : cases) {
        // A fresh map for each case keeps one case's damage out of the next.
        json m = ValidMap();
        c.spoil(m);
        const LevelLoadResult r = Load(m, "NewLevel/Level42.tmj");
        EXPECT_FALSE(r.IsValid()) << c.what;
        // Searching backwards from position 0 can only match at the start, so this checks that the
        // message begins with the name passed in.
        EXPECT_EQ(r.error.rfind("NewLevel/Level42.tmj: ", 0), 0u) << c.what << ": " << r.error;
        EXPECT_NE(r.error.find(c.message), std::string::npos) << c.what << ": " << r.error;
        EXPECT_EQ(r.error.find('\n'), std::string::npos) << c.what << ": one line expected: " << r.error;
    }
}

TEST(LevelAsset, BytesThatAreNoMapAreRefused) {
    // Covers empty input, truncated and invalid JSON, bytes that are not UTF-8, and unclosed
    // nesting. Each must come back as an ordinary error result, not as an escaping exception.
    const char* inputs[] = {"", "{", "not json", "{\"layers\": [}", "\xff\xfe", "[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[["};
    for (const char* in : inputs) {
        const LevelLoadResult r = LoadLevelAssetFromBytes(in, "bad.tmj");
        EXPECT_FALSE(r.IsValid()) << in;
        EXPECT_EQ(r.error.rfind("bad.tmj: ", 0), 0u) << r.error;
    }
    // Deep nesting is refused before anything of it is built: printing or copying such a value
    // would recurse once per level.
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    // The brackets balance, so this is valid JSON and depth is what must be reported.
    EXPECT_NE(LoadLevelAssetFromBytes(deep, "deep.tmj").error.find("nested deeper than"), std::string::npos);
    // One byte over the limit, and all blanks. Blanks alone are also a syntax error, so expecting
    // "larger than" shows that the size is judged first.
    const std::string huge(LEVEL_MAX_FILE_BYTES + 1, ' ');
    EXPECT_NE(LoadLevelAssetFromBytes(huge, "big.tmj").error.find("larger than"), std::string::npos);
}

TEST(LevelAsset, ADeepValueAnywhereInAMapIsRefused) {
    json m = ValidMap();
    m["properties"].push_back(Prop("notes", "string", "x"));
    // The deep value is spliced into the text. Building it as a json value and dumping it would
    // recurse through all 50000 levels in the test itself.
    std::string text = m.dump();
    const std::string deep = std::string(50000, '[') + std::string(50000, ']');
    // The search includes the quotes, so the three characters replaced are the whole string value
    // and the text remains valid JSON.
    const size_t at = text.find("\"x\"");
    ASSERT_NE(at, std::string::npos);
    text.replace(at, 3, deep);
    const LevelLoadResult r = LoadLevelAssetFromBytes(text, "Level42.tmj");
    EXPECT_FALSE(r.IsValid());
    EXPECT_NE(r.error.find("nested deeper than 16 levels"), std::string::npos) << r.error;
}

// A board of tens of thousands of tiles would take seconds a frame: a level holds at most
// LEVEL_MAX_FLOOR_PLACES on a floor and LEVEL_MAX_PLACES in all.
TEST(LevelAsset, PlacesAreCappedPerFloorAndPerLevel) {
    struct Case {
        int side;    // a side x side map, every cell a place
        int floors;  // identical full floors
        const char* message;  // empty: accepted
    };
    // The last row uses the largest width, height and floor count the loader accepts, so only the
    // place cap can refuse it. Four floors of 400 make 1600, which passes each floor's cap but not
    // the level's.
    const Case cases[] = {
        {20, 1, ""},                                    // 400: a full floor at its cap
        {20, 3, ""},                                    // 1200: the level at its cap
        {21, 1, "has 441 tile places, more than the 400 a floor may hold"},
        {20, 4, "more than the 1200 a level may hold"},
        {256, 16, "has 65536 tile places, more than the 400 a floor may hold"},
    };
    // The sizes and messages above are written out for these caps. Changing a constant stops the
    // build here, as a reminder to update the table.
    static_assert(LEVEL_MAX_FLOOR_PLACES == 400 && LEVEL_MAX_PLACES == 1200);
    for (const Case& c : cases) {
        json m = ValidMap();
        m["width"] = c.side;
        m["height"] = c.side;
        json layer = {{"type", "tilelayer"}, {"name", "full"}, {"width", c.side}, {"height", c.side},
                      {"data", std::vector<int>(size_t(c.side) * size_t(c.side), 1)}};
        // The original 3 x 2 layers have to go, since they would be refused for not matching the
        // new map size.
        m["layers"] = json::array();
        for (int f = 0; f < c.floors; ++f) m["layers"].push_back(layer);
        const LevelLoadResult r = Load(m);
        const std::string what = std::to_string(c.side) + "x" + std::to_string(c.side) + " x " + std::to_string(c.floors);
        if (*c.message == 0) {
            EXPECT_TRUE(r.IsValid()) << what << ": " << r.error;
        } else {
            EXPECT_FALSE(r.IsValid()) << what;
            EXPECT_NE(r.error.find(c.message), std::string::npos) << what << ": " << r.error;
        }
    }
}

TEST(LevelAsset, AMapFileThatIsNoRegularFileIsRefusedWithoutWaiting) {
    // The process id in the folder name keeps test runs going on at the same time from removing
    // each other's files.
    const std::filesystem::path dir = std::filesystem::path(::testing::TempDir()) /
                                      ("tiletrio_fifo_level_" + std::to_string(::getpid()));
    // Clears what an aborted run may have left: mkfifo fails if the path already exists.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir / "Level2.tmj");  // a folder
    // Without the FIFO the load would fail as a missing file and prove nothing, so the test stops
    // here if it cannot be made.
    ASSERT_EQ(::mkfifo((dir / "Level1.tmj").c_str(), 0644), 0);
    for (const char* name : {"Level1.tmj", "Level2.tmj"}) {
        // Opening a FIFO for reading normally waits for a writer, and there is none. The loader
        // therefore has to find out the file's type without such a blocking open.
        const LevelLoadResult r = LoadLevelAssetFromFile(dir / name);  // a FIFO would block here
        EXPECT_FALSE(r.IsValid()) << name;
        EXPECT_NE(r.error.find("not a regular file"), std::string::npos) << r.error;
    }
    std::filesystem::remove_all(dir);
}
