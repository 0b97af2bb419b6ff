/*
 * Turns a Tiled map in JSON form into a LevelAsset, with one floor per tile layer, or into a
 * single error line that starts with the source's name. Loading from a path only reads the bytes
 * and hands them to the byte loader, which parses the JSON and runs a LevelParser over it. The
 * parser takes the map size first, then the map properties, then the layers, because each step
 * uses values stored by the one before. Its checks share a Reader that keeps the first problem,
 * and a false result travels straight up to the loader. A half-filled asset is dropped on failure,
 * so a caller gets a whole level or none.
 */
#include "rules/level_asset.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>
#include <nlohmann/json.hpp>
#include <set>

#include "engine/file_read.h"
#include "engine/json_limits.h"

using nlohmann::json;

// ---- FloorGrid ----

FloorGrid FloorGrid::Create(int32_t xMin_, int32_t xMax_, int32_t yMin_, int32_t yMax_) {
    FloorGrid g;
    g.xMin = xMin_;
    // A maximum below its minimum is raised to the minimum, so a reversed range cannot give a
    // negative side, which would turn into a huge size in the casts below.
    g.xMax = xMax_ > xMin_ ? xMax_ : xMin_;
    g.yMin = yMin_;
    g.yMax = yMax_ > yMin_ ? yMax_ : yMin_;
    // Each side is widened before the multiplication, so the product is not formed in 32 bits. The
    // cells start at 0, meaning no tile.
    g.cells.assign(size_t(g.Width()) * size_t(g.Height()), 0);
    return g;
}

// A cell outside the grid simply has no tile, so callers may probe neighbours without checking the
// bounds first.
bool FloorGrid::HasTile(int32_t x, int32_t y) const {
    if (!Contains(x, y)) return false;
    // Cells are stored row by row from yMin upwards. In a grid 8 wide with xMin -4 and yMin -2,
    // cell (-3, 0) has index 2 * 8 + 1 = 17. SetTile must use the same formula.
    const size_t i = size_t(y - yMin) * size_t(Width()) + size_t(x - xMin);
    return i < cells.size() && cells[i] != 0;
}

// A cell outside the grid is ignored without a report. ReadLayer sizes the grid from the same
// origin it uses for the cells, so none of its tiles are lost this way.
void FloorGrid::SetTile(int32_t x, int32_t y, bool on) {
    if (!Contains(x, y)) return;
    const size_t i = size_t(y - yMin) * size_t(Width()) + size_t(x - xMin);
    if (i < cells.size()) cells[i] = on ? 1 : 0;
}

// Counts by scanning the whole grid on each call; nothing is cached, so the result stays right
// after any SetTile.
int32_t FloorGrid::CountTiles() const {
    int32_t n = 0;
    for (uint8_t c : cells) n += c != 0;
    return n;
}

// Adds up the floors afresh from their grids, so it follows later changes to a grid, unlike the
// parser's running total, which serves only the limit check.
int32_t LevelAsset::CountPlaces() const {
    int32_t n = 0;
    for (const LevelFloor& f : floors) n += f.grid.CountTiles();
    return n;
}

// The number goes in without zero padding and without a range check: level 7 gives
// "NewLevel/Level7".
std::string LevelResourcePath(int level) { return "NewLevel/Level" + std::to_string(level); }

// Builds on the resource path, so level 7 is assetDir/NewLevel/Level7.tmj. Whether the file exists
// is found out only when it is loaded.
std::filesystem::path LevelFilePath(const std::filesystem::path& assetDir, int level) {
    return assetDir / (LevelResourcePath(level) + ".tmj");
}

// ---- Reading ----

namespace {

// Carries the first problem found; every check returns false once one is recorded.
struct Reader {
    std::string problem;
    // Returning false lets a check report and leave in one statement. A later message never
    // replaces the first, which is the one nearest the cause.
    bool Fail(std::string message) {
        if (problem.empty()) problem = std::move(message);
        return false;
    }
};

std::string Quote(std::string_view s) {
    // Names from the file end up in messages; keep them short and on one line.
    std::string out = "'";
    // Line breaks and tabs become spaces, and only the first 40 bytes are kept; the dots are added
    // when something was cut.
    for (char c : s.substr(0, 40)) out += (c == '\n' || c == '\r' || c == '\t') ? ' ' : c;
    if (s.size() > 40) out += "...";
    return out + "'";
}

// The article is part of the returned text, because the messages place it directly after "found".
const char* JsonTypeName(const json& j) {
    switch (j.type()) {
        case json::value_t::null: return "null";
        case json::value_t::boolean: return "a boolean";
        case json::value_t::number_integer:
        case json::value_t::number_unsigned: return "an integer";
        case json::value_t::number_float: return "a number";
        case json::value_t::string: return "a string";
        case json::value_t::array: return "an array";
        case json::value_t::object: return "an object";
        default: return "something else";
    }
}

// An integer member within [lo, hi]; absent members take the fallback when one is given.
bool ReadInt(Reader& r, const json& obj, const char* key, int64_t lo, int64_t hi, int64_t& out,
             std::string_view where, std::optional<int64_t> fallback = std::nullopt) {
    // On failure out keeps its old value. The fallback is taken as it is, without the range check,
    // so the caller must pass one that already fits.
    auto it = obj.find(key);
    if (it == obj.end()) {
        if (fallback) {
            out = *fallback;
            return true;
        }
        return r.Fail(fmt::format("{} has no \"{}\"", where, key));
    }
    // A number written with a decimal point, such as 8.0, is a float to the JSON library and is
    // refused here even though its value is whole.
    if (!it->is_number_integer())
        return r.Fail(fmt::format("{} \"{}\" must be an integer, found {}", where, key, JsonTypeName(*it)));
    int64_t v = 0;
    // The library holds non-negative integers as unsigned. They are compared with hi before the
    // cast, since a value above the signed 64-bit range would otherwise turn negative. This needs
    // hi to be zero or more.
    if (it->is_number_unsigned()) {
        const uint64_t u = it->get<uint64_t>();
        if (u > uint64_t(hi)) return r.Fail(fmt::format("{} \"{}\" is {}, outside {}..{}", where, key, u, lo, hi));
        v = int64_t(u);
    } else {
        v = it->get<int64_t>();
    }
    // For unsigned values only the lower bound can still fail here; negative values get their
    // whole check on this line.
    if (v < lo || v > hi) return r.Fail(fmt::format("{} \"{}\" is {}, outside {}..{}", where, key, v, lo, hi));
    out = v;
    return true;
}

// A number member (integer or not) within [lo, hi]; absent members read as 0.
bool ReadNumber(Reader& r, const json& obj, const char* key, double lo, double hi, double& out,
                std::string_view where) {
    auto it = obj.find(key);
    if (it == obj.end()) {
        out = 0;
        return true;
    }
    if (!it->is_number())
        return r.Fail(fmt::format("{} \"{}\" must be a number, found {}", where, key, JsonTypeName(*it)));
    const double v = it->get<double>();
    // The finite test comes first because NaN compares false with both bounds and would pass the
    // range check alone.
    if (!std::isfinite(v) || v < lo || v > hi)
        return r.Fail(fmt::format("{} \"{}\" is {}, outside {}..{}", where, key, v, lo, hi));
    out = v;
    return true;
}

// Splits "a, b,c" into trimmed tokens; an all-blank string gives none.
std::vector<std::string_view> SplitList(std::string_view s) {
    // The tokens are views into the caller's text and not copies, so that text must outlive them.
    std::vector<std::string_view> out;
    size_t start = 0;
    auto trim = [](std::string_view t) {
        while (!t.empty() && (t.front() == ' ' || t.front() == '\t')) t.remove_prefix(1);
        while (!t.empty() && (t.back() == ' ' || t.back() == '\t')) t.remove_suffix(1);
        return t;
    };
    // Without this test a blank text would give one empty token instead of an empty list.
    if (trim(s).empty()) return out;
    while (true) {
        const size_t comma = s.find(',', start);
        // Empty entries are kept: "3,,7" gives "3", "" and "7", and a trailing comma adds an empty
        // last token. The number parsers refuse an empty token, so a stray comma is reported and
        // not skipped.
        out.push_back(trim(s.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start)));
        if (comma == std::string_view::npos) break;
        start = comma + 1;
    }
    return out;
}

bool ParseIntToken(std::string_view t, int64_t& out) {
    // std::from_chars does not accept a leading plus sign, so "+5" needs it removed first.
    if (!t.empty() && t.front() == '+') t.remove_prefix(1);
    auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), out);
    // The whole token must be used up: "12x" stops at the x and fails. A number too large for 64
    // bits fails through the error code.
    return ec == std::errc() && p == t.data() + t.size() && !t.empty();
}

bool ParseFloatToken(std::string_view t, double& out) {
    if (!t.empty() && t.front() == '+') t.remove_prefix(1);
    auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), out);
    // std::from_chars reads "inf" and "nan" as valid numbers, so the finite test is what keeps
    // them out of the level.
    return ec == std::errc() && p == t.data() + t.size() && !t.empty() && std::isfinite(out);
}

// One entry of the map's "properties" array, checked for shape.
struct Property {
    std::string type;  // Tiled's type name: string, int, float, bool, ...
    // Points into the parsed JSON tree and owns nothing; the tree must stay alive and unchanged
    // while the property is in use.
    const json* value = nullptr;
};

// Bounds the lists that have no fixed length; a list with a required count is already held to that
// count.
constexpr size_t kMaxListEntries = 64;

// Reads one map and is then spent: the properties and the place total gather in its members and
// are not reset, so each map needs a new parser.
class LevelParser {
public:
    explicit LevelParser(Reader& r) : r_(r) {}

    // Fills out as it goes and does not undo anything on failure. It expects a fresh asset,
    // because kinds and floors are appended to what is there.
    bool Parse(const json& root, LevelAsset& out) {
        if (!root.is_object()) return r_.Fail(fmt::format("the map must be a JSON object, found {}", JsonTypeName(root)));
        // The members describing the map's form are optional, but once present they must hold the
        // supported value.
        if (auto t = root.find("type"); t != root.end() && !(t->is_string() && t->get<std::string>() == "map"))
            return r_.Fail("\"type\" must be \"map\"");
        if (auto o = root.find("orientation"); o != root.end() && !(o->is_string() && o->get<std::string>() == "orthogonal"))
            return r_.Fail("\"orientation\" must be \"orthogonal\"");
        if (auto inf = root.find("infinite"); inf != root.end()) {
            if (!inf->is_boolean()) return r_.Fail(fmt::format("\"infinite\" must be a boolean, found {}", JsonTypeName(*inf)));
            if (inf->get<bool>()) return r_.Fail("infinite maps are not supported; give the map a fixed size");
        }
        int64_t w = 0, h = 0, tw = 0, th = 0;
        if (!ReadInt(r_, root, "width", 1, LEVEL_MAX_MAP_SIDE, w, "the map")) return false;
        if (!ReadInt(r_, root, "height", 1, LEVEL_MAX_MAP_SIDE, h, "the map")) return false;
        // The tile size in pixels must be at least 1, since ReadLayer divides the layer offsets by
        // it.
        if (!ReadInt(r_, root, "tilewidth", 1, 4096, tw, "the map")) return false;
        if (!ReadInt(r_, root, "tileheight", 1, 4096, th, "the map")) return false;
        width_ = int32_t(w);
        height_ = int32_t(h);
        tileWidth_ = int32_t(tw);
        tileHeight_ = int32_t(th);

        // Both steps must come before the layers: they set originX_ and originY_, which decide the
        // cell that each map column and row lands on.
        if (!ReadProperties(root)) return false;
        if (!ApplyProperties(out)) return false;

        auto layers = root.find("layers");
        if (layers == root.end()) return r_.Fail("the map has no \"layers\"");
        if (!layers->is_array()) return r_.Fail(fmt::format("\"layers\" must be an array, found {}", JsonTypeName(*layers)));
        // Layers are read in file order, so the first tile layer becomes floor 0, the lowest.
        // Reordering this loop would change which tiles cover which.
        for (size_t i = 0; i < layers->size(); ++i) {
            if (!ReadLayer((*layers)[i], i, out)) return false;
        }
        // A map with only object or image layers gets this far without an error, because those
        // layers are skipped and not refused.
        if (out.floors.empty()) return r_.Fail("the map has no tile layers (one tile layer per floor is needed)");
        return true;
    }

private:
    bool ReadProperties(const json& root) {
        auto props = root.find("properties");
        if (props == root.end()) return true;
        if (!props->is_array()) return r_.Fail(fmt::format("\"properties\" must be an array, found {}", JsonTypeName(*props)));
        // Shape is checked for each entry, including ones the game does not know. An unknown name
        // is stored and never looked up, so a misspelt optional property leaves the default in
        // place.
        for (size_t i = 0; i < props->size(); ++i) {
            const json& p = (*props)[i];
            const std::string where = fmt::format("map property #{}", i + 1);
            if (!p.is_object()) return r_.Fail(fmt::format("{} must be an object, found {}", where, JsonTypeName(p)));
            auto name = p.find("name");
            if (name == p.end() || !name->is_string()) return r_.Fail(where + " has no \"name\" string");
            Property prop;
            prop.type = "string";  // Tiled leaves the type out for strings in some versions
            if (auto t = p.find("type"); t != p.end()) {
                if (!t->is_string()) return r_.Fail(fmt::format("map property {} \"type\" must be a string", Quote(name->get<std::string>())));
                prop.type = t->get<std::string>();
            }
            auto v = p.find("value");
            if (v == p.end()) return r_.Fail(fmt::format("map property {} has no \"value\"", Quote(name->get<std::string>())));
            prop.value = &*v;
            const std::string key = name->get<std::string>();
            // emplace does not overwrite, so a repeated name shows up as a failed insert and is
            // refused; otherwise one of the two values would be dropped without notice.
            if (!props_.emplace(key, prop).second)
                return r_.Fail(fmt::format("map property {} is given twice", Quote(key)));
        }
        return true;
    }

    // Returns null for an absent property, which the getters below treat as "keep the default"
    // unless the property is required.
    const Property* Find(const std::string& key) const {
        auto it = props_.find(key);
        return it == props_.end() ? nullptr : &it->second;
    }

    bool GetString(const std::string& key, std::string& out, bool required) {
        const Property* p = Find(key);
        if (!p) return required ? r_.Fail(fmt::format("map property '{}' is missing", key)) : true;
        // Both the declared type and the JSON value must be strings. A color or file property also
        // holds a JSON string but is refused for its declared type.
        if (p->type != "string" || !p->value->is_string())
            return r_.Fail(fmt::format("map property '{}' must be a string, found type '{}' with {}", key, p->type,
                                       JsonTypeName(*p->value)));
        out = p->value->get<std::string>();
        return true;
    }

    // An absent property succeeds and leaves out alone, so the default already in the asset
    // stands.
    bool GetFloat(const std::string& key, double lo, double hi, float& out) {
        const Property* p = Find(key);
        if (!p) return true;
        // An int property is accepted too, so a whole number such as 2 need not be declared as a
        // float.
        if ((p->type != "float" && p->type != "int") || !p->value->is_number())
            return r_.Fail(fmt::format("map property '{}' must be a float, found type '{}' with {}", key, p->type,
                                       JsonTypeName(*p->value)));
        const double v = p->value->get<double>();
        // The range is checked on the double, before it is narrowed to float.
        if (!std::isfinite(v) || v < lo || v > hi)
            return r_.Fail(fmt::format("map property '{}' is {}, outside {}..{}", key, v, lo, hi));
        out = float(v);
        return true;
    }

    // The value is cast to 32 bits at the end, so lo and hi must themselves fit in an int32_t.
    bool GetInt(const std::string& key, int64_t lo, int64_t hi, int32_t& out) {
        const Property* p = Find(key);
        if (!p) return true;
        if (p->type != "int" || !p->value->is_number_integer())
            return r_.Fail(fmt::format("map property '{}' must be an int, found type '{}' with {}", key, p->type,
                                       JsonTypeName(*p->value)));
        // A value above the signed 64-bit range is held at INT64_MAX. A plain cast could make it
        // negative and let it slip into the range; held at the maximum, it fails the check below.
        const int64_t v = p->value->is_number_unsigned()
                              ? int64_t(std::min<uint64_t>(p->value->get<uint64_t>(), uint64_t(INT64_MAX)))
                              : p->value->get<int64_t>();
        if (v < lo || v > hi) return r_.Fail(fmt::format("map property '{}' is {}, outside {}..{}", key, v, lo, hi));
        out = int32_t(v);
        return true;
    }

    // A comma-separated list of integers in [lo, hi]; count 0 means any count from 0 to kMaxListEntries.
    bool GetIntList(const std::string& key, int64_t lo, int64_t hi, size_t count, std::vector<int>& out) {
        std::string text;
        // An absent list keeps its default, while a present but blank one reaches the count check
        // with no tokens: it fails where four entries are needed and passes where the count is 0.
        if (!Find(key)) return true;
        if (!GetString(key, text, true)) return false;
        const auto tokens = SplitList(text);
        if (count != 0 && tokens.size() != count)
            return r_.Fail(fmt::format("map property '{}' must list {} integers, found {}", key, count, tokens.size()));
        if (tokens.size() > kMaxListEntries)
            return r_.Fail(fmt::format("map property '{}' lists {} entries, at most {} allowed", key, tokens.size(), kMaxListEntries));
        // The default entries are removed only once the count is right. An entry that fails later
        // leaves a partly filled list, which the loader discards with the asset.
        out.clear();
        for (std::string_view t : tokens) {
            int64_t v = 0;
            if (!ParseIntToken(t, v)) return r_.Fail(fmt::format("map property '{}': {} is not an integer", key, Quote(t)));
            if (v < lo || v > hi) return r_.Fail(fmt::format("map property '{}': {} is outside {}..{}", key, v, lo, hi));
            out.push_back(int(v));
        }
        return true;
    }

    // Works as GetIntList does, except that count is always exact here: 0 would accept only a
    // blank list.
    bool GetFloatList(const std::string& key, double lo, double hi, size_t count, std::vector<float>& out) {
        std::string text;
        if (!Find(key)) return true;
        if (!GetString(key, text, true)) return false;
        const auto tokens = SplitList(text);
        if (tokens.size() != count)
            return r_.Fail(fmt::format("map property '{}' must list {} numbers, found {}", key, count, tokens.size()));
        out.clear();
        for (std::string_view t : tokens) {
            double v = 0;
            if (!ParseFloatToken(t, v)) return r_.Fail(fmt::format("map property '{}': {} is not a number", key, Quote(t)));
            if (v < lo || v > hi) return r_.Fail(fmt::format("map property '{}': {} is outside {}..{}", key, v, lo, hi));
            out.push_back(float(v));
        }
        return true;
    }

    bool GetConstant(const std::string& key, float constant) {
        // Starting from the constant makes an absent property pass the comparison.
        float v = constant;
        if (!GetFloat(key, -1e9, 1e9, v)) return false;
        // Exact comparison works because the value was narrowed to float like the constant, and 1
        // and 3 have exact float forms. A map that says 3 passes; one that says 2.5 is refused
        // instead of being ignored.
        if (v != constant)
            return r_.Fail(fmt::format("map property '{}' is {} but the game fixes it at {}", key, v, constant));
        return true;
    }

    bool ApplyProperties(LevelAsset& out) {
        // The kinds: "3, 7, 12" or "ITEM_3, ITEM_7, ITEM_12".
        std::string kinds;
        // This is the only property a map must have; the others fall back to the defaults in the
        // asset.
        if (!GetString("listItemDataOnMaps", kinds, true)) return false;
        const auto tokens = SplitList(kinds);
        if (tokens.empty()) return r_.Fail("map property 'listItemDataOnMaps' lists no kind");
        if (tokens.size() > size_t(ITEM_TYPE_COUNT))
            return r_.Fail(fmt::format("map property 'listItemDataOnMaps' lists {} kinds, there are only {}", tokens.size(), ITEM_TYPE_COUNT));
        std::set<int64_t> seen;
        for (std::string_view t : tokens) {
            std::string_view digits = t;
            // The prefix is judged for each token, so "3, ITEM_7" may mix both forms. "ITEM_"
            // alone leaves an empty number and is refused.
            if (digits.substr(0, 5) == "ITEM_") digits.remove_prefix(5);
            int64_t n = 0;
            if (!ParseIntToken(digits, n) || !IsItemTypeNumber(n))
                return r_.Fail(fmt::format("map property 'listItemDataOnMaps': unknown kind {} (kinds are 1 to {})", Quote(t), ITEM_TYPE_MAX));
            // Duplicates are found by number and not by text, so "3, ITEM_3" counts as the same
            // kind twice.
            if (!seen.insert(n).second)
                return r_.Fail(fmt::format("map property 'listItemDataOnMaps': kind {} is listed twice", n));
            // The kinds keep the order of the list; the set serves only to find duplicates.
            out.listItemDataOnMaps.push_back(static_cast<ITEM_TYPE>(n));
        }

        ConfigLevelGame& c = out.configLevelGame;
        if (!GetFloat("timeA", 0.0, 3600.0, c.timeA)) return false;
        if (!GetConstant("scoreInterval_Decrease", ConfigLevelGame::scoreInterval_Decrease)) return false;
        if (!GetConstant("scoreInterval_Increase", ConfigLevelGame::scoreInterval_Increase)) return false;
        // The star bar and the win reward index these by the stars kept, 0 to 3.
        if (!GetFloatList("listScrore_Stars", -1e6, 1e6, ConfigLevelGame::STAR_ENTRIES, c.listScrore_Stars)) return false;
        if (!GetIntList("listRewards_CoinValue", 0, 1000000, ConfigLevelGame::STAR_ENTRIES, c.listRewards_CoinValue)) return false;
        // Count 0 lets this list and the next have any length up to kMaxListEntries, each
        // independent of the other.
        if (!GetIntList("listXReward_Value", -1000000, 1000000, 0, c.listXReward_Value)) return false;
        if (!GetIntList("listXReward_Percent", -1000000, 1000000, 0, c.listXReward_Percent)) return false;

        if (!GetFloat("boardScale", 0.01, 100.0, out.boardScale)) return false;
        if (!GetFloat("boardX", -1000.0, 1000.0, out.boardPosition.x)) return false;
        if (!GetFloat("boardY", -1000.0, 1000.0, out.boardPosition.y)) return false;
        if (!GetInt("originX", -4096, 4096, originX_)) return false;
        if (!GetInt("originY", -4096, 4096, originY_)) return false;
        return true;
    }

    bool ReadLayer(const json& layer, size_t index, LevelAsset& out) {
        const std::string where0 = fmt::format("layer #{}", index + 1);
        if (!layer.is_object()) return r_.Fail(fmt::format("{} must be an object, found {}", where0, JsonTypeName(layer)));
        auto type = layer.find("type");
        if (type == layer.end() || !type->is_string()) return r_.Fail(where0 + " has no \"type\" string");
        std::string name;
        if (auto n = layer.find("name"); n != layer.end()) {
            if (!n->is_string()) return r_.Fail(fmt::format("{} \"name\" must be a string", where0));
            name = n->get<std::string>();
        }
        // Messages name the layer once its name is known and fall back to its position, counted
        // from 1, when the name is absent or empty.
        const std::string where = name.empty() ? where0 : "layer " + Quote(name);
        const std::string t = type->get<std::string>();
        // Skipped layers take no floor number: in tile, object, tile order the second tile layer
        // is floor 1, not 2.
        if (t == "objectgroup" || t == "imagelayer") return true;  // decoration; not a floor
        if (t == "group") return r_.Fail(fmt::format("{} is a group layer; floors must be top-level tile layers", where));
        if (t != "tilelayer") return r_.Fail(fmt::format("{} has unknown type {}", where, Quote(t)));

        // The limit is tested before the layer's data is read, so one layer too many costs no
        // decoding.
        if (out.floors.size() >= size_t(LEVEL_MAX_FLOORS))
            return r_.Fail(fmt::format("the map has more than {} tile layers", LEVEL_MAX_FLOORS));
        if (layer.contains("chunks")) return r_.Fail(fmt::format("{} is stored in chunks (infinite map); not supported", where));

        int64_t lw = 0, lh = 0;
        // A layer may leave out its size and then takes the map's. When given, it must equal the
        // map's, since the data is indexed by the map's width.
        if (!ReadInt(r_, layer, "width", 1, LEVEL_MAX_MAP_SIDE, lw, where, width_)) return false;
        if (!ReadInt(r_, layer, "height", 1, LEVEL_MAX_MAP_SIDE, lh, where, height_)) return false;
        if (lw != width_ || lh != height_)
            return r_.Fail(fmt::format("{} is {}x{} but the map is {}x{}", where, lw, lh, width_, height_));
        double ox = 0, oy = 0;
        // Offsets are in pixels, so the limit scales with the tile size and comes to 1000 cells in
        // each direction.
        const double maxOffsetX = 1000.0 * tileWidth_, maxOffsetY = 1000.0 * tileHeight_;
        if (!ReadNumber(r_, layer, "offsetx", -maxOffsetX, maxOffsetX, ox, where)) return false;
        if (!ReadNumber(r_, layer, "offsety", -maxOffsetY, maxOffsetY, oy, where)) return false;

        std::vector<uint32_t> gids;
        if (!ReadLayerData(layer, where, gids)) return false;
        const size_t expected = size_t(width_) * size_t(height_);
        if (gids.size() != expected)
            return r_.Fail(fmt::format("{} data has {} entries, expected {} ({} x {})", where, gids.size(), expected, width_, height_));

        LevelFloor floor;
        floor.name = name;
        // Tiled offsets are pixels with y down; one tile of pixels is one cell of 1.2 board units.
        floor.offset = engine::Vec2(float(ox / tileWidth_ * LEVEL_CELL_SIZE), float(-oy / tileHeight_ * LEVEL_CELL_SIZE));
        // Column c, row r of the map is cell (c - originX, originY - r).
        floor.grid = FloorGrid::Create(-originX_, width_ - originX_, originY_ - height_ + 1, originY_ + 1);
        // With origin (4, 3) and a map of 8 x 6, column 0 of row 0 is cell (-4, 3) and column 7 of
        // row 5 is cell (3, -2). Only zero or not zero matters: the tile id itself is dropped, so
        // any picture marks a place.
        for (int32_t row = 0; row < height_; ++row)
            for (int32_t col = 0; col < width_; ++col)
                if (gids[size_t(row) * size_t(width_) + size_t(col)] != 0) floor.grid.SetTile(col - originX_, originY_ - row, true);
        // A layer without tiles passes with 0 places and still becomes a floor, so the floors
        // after it keep their numbers.
        const int32_t places = floor.grid.CountTiles();
        if (places > LEVEL_MAX_FLOOR_PLACES)
            return r_.Fail(fmt::format("{} has {} tile places, more than the {} a floor may hold", where, places,
                                       LEVEL_MAX_FLOOR_PLACES));
        // Added after the floor's own limit has passed, so each step is small and the total is
        // checked again at every layer.
        places_ += places;
        if (places_ > LEVEL_MAX_PLACES)
            return r_.Fail(fmt::format("the map holds {} tile places up to {}, more than the {} a level may hold",
                                       places_, where, LEVEL_MAX_PLACES));
        // The floor joins the asset only after all its checks, so out.floors never holds a refused
        // layer.
        out.floors.push_back(std::move(floor));
        return true;
    }

    // Both encodings end in the same form: one 32-bit id per cell, row by row from the top,
    // exactly width times height of them.
    bool ReadLayerData(const json& layer, const std::string& where, std::vector<uint32_t>& gids) {
        auto data = layer.find("data");
        if (data == layer.end()) return r_.Fail(where + " has no \"data\"");
        std::string encoding = "csv";
        if (auto e = layer.find("encoding"); e != layer.end()) {
            if (!e->is_string()) return r_.Fail(where + " \"encoding\" must be a string");
            encoding = e->get<std::string>();
        }
        if (auto c = layer.find("compression"); c != layer.end()) {
            if (!c->is_string()) return r_.Fail(where + " \"compression\" must be a string");
            // An empty compression string is accepted and means uncompressed data.
            if (!c->get<std::string>().empty())
                return r_.Fail(fmt::format("{} uses {} compression; save the map with CSV or uncompressed Base64 layer data",
                                           where, Quote(c->get<std::string>())));
        }
        const size_t expected = size_t(width_) * size_t(height_);
        if (encoding == "csv") {
            if (!data->is_array()) return r_.Fail(fmt::format("{} \"data\" must be an array, found {}", where, JsonTypeName(*data)));
            // The count is compared before anything is reserved or read, so a wrong size gives one
            // clear message and not an error about some entry.
            if (data->size() != expected)
                return r_.Fail(fmt::format("{} data has {} entries, expected {} ({} x {})", where, data->size(), expected, width_, height_));
            gids.reserve(expected);
            for (size_t i = 0; i < data->size(); ++i) {
                const json& g = (*data)[i];
                if (!g.is_number_integer())
                    return r_.Fail(fmt::format("{} data entry {} must be a tile id (integer), found {}", where, i, JsonTypeName(g)));
                // Negative entries must be refused before the unsigned read below, which would
                // turn -1 into a huge positive number.
                if (!g.is_number_unsigned() && g.get<int64_t>() < 0)
                    return r_.Fail(fmt::format("{} data entry {} is negative", where, i));
                const uint64_t v = g.get<uint64_t>();
                // An id fills 32 bits at most. Tiled keeps its flip flags in the top bits, so very
                // large ids are normal and the full range has to pass.
                if (v > 0xFFFFFFFFull) return r_.Fail(fmt::format("{} data entry {} is larger than a tile id", where, i));
                gids.push_back(uint32_t(v));
            }
            return true;
        }
        if (encoding == "base64") {
            if (!data->is_string()) return r_.Fail(fmt::format("{} \"data\" must be a Base64 string, found {}", where, JsonTypeName(*data)));
            std::vector<uint8_t> bytes;
            if (!DecodeBase64(data->get<std::string>(), bytes)) return r_.Fail(where + " data is not valid Base64");
            // Both tests are needed: with 48 cells, 194 bytes divided by 4 also gives 48, and only
            // the remainder shows the extra bytes.
            if (bytes.size() % 4 != 0 || bytes.size() / 4 != expected)
                return r_.Fail(fmt::format("{} data has {} bytes, expected {} ({} x {} tile ids of 4 bytes)", where, bytes.size(),
                                           expected * 4, width_, height_));
            gids.reserve(expected);
            // Tiled stores each id with its lowest byte first, so the bytes 5, 1, 0, 0 give 5 +
            // 256 = 261. Building it by shifts gives the same result on any machine.
            for (size_t i = 0; i + 3 < bytes.size(); i += 4)
                gids.push_back(uint32_t(bytes[i]) | uint32_t(bytes[i + 1]) << 8 | uint32_t(bytes[i + 2]) << 16 | uint32_t(bytes[i + 3]) << 24);
            return true;
        }
        return r_.Fail(fmt::format("{} has unknown encoding {}", where, Quote(encoding)));
    }

    // Adds the decoded bytes to out and returns false on a foreign character. Text that yields too
    // few bytes still returns true; the caller's byte count turns it down.
    static bool DecodeBase64(const std::string& in, std::vector<uint8_t>& out) {
        auto value = [](char c) -> int {
            if (c >= 'A' && c <= 'Z') return c - 'A';
            if (c >= 'a' && c <= 'z') return c - 'a' + 26;
            if (c >= '0' && c <= '9') return c - '0' + 52;
            if (c == '+') return 62;
            if (c == '/') return 63;
            // No Base64 digit is negative, so -1 can stand for a character outside the alphabet.
            return -1;
        };
        uint32_t acc = 0;
        int bits = 0;
        bool padding = false;
        out.reserve(in.size() * 3 / 4);
        for (char c : in) {
            // Blanks and line breaks are skipped because Tiled writes the data with space around
            // it.
            if (c == ' ' || c == '\n' || c == '\r' || c == '\t') continue;
            if (c == '=') {
                padding = true;
                continue;
            }
            const int v = value(c);
            // Once a '=' was seen, only more '=' or blanks may follow; a further digit means
            // broken data.
            if (v < 0 || padding) return false;
            // Each digit adds 6 bits, and a byte is taken out as soon as 8 are waiting. "AQ=="
            // gives 0 and 16: after 12 bits acc is 16, 4 bits stay behind, and 16 >> 4 yields the
            // byte 1. Bits already used drift upwards and are masked off by 0xFF.
            acc = (acc << 6) | uint32_t(v);
            bits += 6;
            if (bits >= 8) {
                bits -= 8;
                out.push_back(uint8_t((acc >> bits) & 0xFF));
            }
        }
        return true;
    }

    // Held by reference, so the Reader must outlive the parser; the caller reads the message from
    // it after Parse returns false.
    Reader& r_;
    int32_t width_ = 0, height_ = 0, tileWidth_ = 1, tileHeight_ = 1;
    int32_t originX_ = 0, originY_ = 0;
    int32_t places_ = 0;  // tile places of the floors read so far
    // The values point into the JSON root given to Parse.
    std::map<std::string, Property> props_;
};

}  // namespace

LevelLoadResult LoadLevelAssetFromBytes(std::string_view bytes, std::string_view sourceName) {
    LevelLoadResult result;
    // Every failure leaves through here, so a failed result has no asset and its message begins
    // with the source's name.
    auto fail = [&](std::string_view problem) {
        result.asset.reset();
        result.error = fmt::format("{}: {}", sourceName, problem);
        return result;
    };
    // Checked before parsing, so bytes that did not come through the file loader meet the same
    // size limit.
    if (bytes.size() > LEVEL_MAX_FILE_BYTES)
        return fail(fmt::format("file is {} bytes, larger than the {} bytes a level may have", bytes.size(), LEVEL_MAX_FILE_BYTES));
    try {
        json root;
        std::string error;
        // A message that begins with "nested" is passed on, as it tells of the depth limit; any
        // other parse error becomes the short general text. The test depends on the wording used
        // by ParseJsonLimited.
        if (!engine::ParseJsonLimited(bytes, root, error, LEVEL_MAX_JSON_DEPTH))
            return fail(error.rfind("nested", 0) == 0 ? error : "not valid JSON");
        Reader reader;
        LevelAsset asset;
        // The parser refers to both reader and root, so they are declared before it and live until
        // the result has been built.
        LevelParser parser(reader);
        if (!parser.Parse(root, asset)) return fail(reader.problem);
        result.asset = std::move(asset);
        return result;
    } catch (const std::exception& e) {
        // The parser checks every type before reading it; this is the last line of defence.
        return fail(fmt::format("could not be read ({})", e.what()));
    } catch (...) {
        return fail("could not be read");
    }
}

LevelLoadResult LoadLevelAssetFromFile(const std::filesystem::path& path) {
    const std::string name = path.string();
    std::string bytes;
    // The size limit goes along with the read, so an oversized file is turned down by its own
    // status and never reaches the parser.
    const engine::FileReadResult read = engine::ReadRegularFile(path, LEVEL_MAX_FILE_BYTES, bytes);
    switch (read.status) {
        case engine::FileReadStatus::Ok: break;
        case engine::FileReadStatus::TooLarge:
            return {std::nullopt, fmt::format("{}: {}, larger than a level may have", name, read.error)};
        // Any other status counts as a failed open, so a status added later is refused by default.
        default: return {std::nullopt, fmt::format("{}: cannot be opened ({})", name, read.error)};
    }
    // The path serves as the source name, so errors inside the map name the file just as read
    // errors do.
    return LoadLevelAssetFromBytes(bytes, name);
}
