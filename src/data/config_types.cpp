/*
 * Converts the shared enumerations to names and from raw numbers, and reads one reward or shop
 * entry from JSON. Each enumeration has a name array indexed by its values; EnumName looks names
 * up there, and the number conversions take their upper limit from the array's size.
 * ParseConfigItemShopData settles the kind first, through those conversions, then the two counts,
 * and gives up with a log line at the first problem.
 */
#include "data/config_types.h"

#include <array>
#include <cstdint>
#include <nlohmann/json.hpp>

#include "engine/log.h"

namespace {

// The sign is tested before the cast, since a negative number would become a huge size_t. The
// views point at string literals, so callers may keep them.
template <size_t N>
std::string_view NameAt(const std::array<std::string_view, N>& names, int32_t v) {
    return v >= 0 && size_t(v) < N ? names[size_t(v)] : std::string_view{};
}

// Takes 64 bits so that the range test sees the full number: 4294967297 is refused here, where a
// cut to 32 bits would have made it 1.
template <class E, size_t N>
std::optional<E> FromInt(int64_t v) {
    if (v < 0 || v >= int64_t(N)) return std::nullopt;
    return static_cast<E>(v);
}

// The position in each array is the enumerator's value. A new enumerator needs its name at the
// same position, or EnumName gives "" and the number conversion refuses it.
constexpr std::array<std::string_view, 8> kGameState{"START", "PLAYING", "SHOP", "PAUSE",
                                                     "END",   "WIN",     "LOSE", "REWARD"};
constexpr std::array<std::string_view, 3> kItemHelp{"UNDO", "SUGGEST", "SHUFFLE"};
constexpr std::array<std::string_view, 4> kShopItem{"COIN", "UNDO", "SUGGEST", "SHUFFLE"};
constexpr std::array<std::string_view, 2> kTut{"TUT_NEXTLEVEL_LEVEL1", "TUT_TOUCHSPIN_LEVEL5"};
constexpr std::array<std::string_view, 2> kTheme{"fruits", "test"};
constexpr std::array<std::string_view, 1> kCountdown{"END"};
constexpr std::array<std::string_view, 4> kStartMove{"TOP", "LEFT", "RIGHT", "BOTTOM"};
constexpr std::array<std::string_view, 6> kTileState{"START", "START_TO_FLOOR", "FLOOR", "HOVER", "MOVE_TO_SLOT", "SLOT"};

// The integer held by j, or nothing for non-integers and unsigned values past int64.
std::optional<int64_t> JsonInt(const nlohmann::json& j) {
    // Unsigned numbers must be tested first, because is_number_integer is true for them too and
    // 18446744073709551615 would come out as -1.
    if (j.is_number_unsigned()) {
        const uint64_t u = j.get<uint64_t>();
        if (u > uint64_t(INT64_MAX)) return std::nullopt;
        return int64_t(u);
    }
    if (j.is_number_integer()) return j.get<int64_t>();
    return std::nullopt;
}

}  // namespace

std::string_view EnumName(GAME_STATE v) { return NameAt(kGameState, int32_t(v)); }
std::string_view EnumName(ITEMHELP_TYPE v) { return NameAt(kItemHelp, int32_t(v)); }
std::string_view EnumName(SHOPITEM v) { return NameAt(kShopItem, int32_t(v)); }
std::string_view EnumName(TUT v) { return NameAt(kTut, int32_t(v)); }
std::string_view EnumName(THEME_TYPE v) { return NameAt(kTheme, int32_t(v)); }
std::string_view EnumName(COUNTDOWN_TIME_TYPE v) { return NameAt(kCountdown, int32_t(v)); }
std::string_view EnumName(START_MOVE_TYPE v) { return NameAt(kStartMove, int32_t(v)); }
std::string_view EnumName(ITEMTILE_STATE v) { return NameAt(kTileState, int32_t(v)); }

std::optional<GAME_STATE> GameStateFromInt(int64_t v) { return FromInt<GAME_STATE, kGameState.size()>(v); }
std::optional<ITEMHELP_TYPE> ItemHelpTypeFromInt(int64_t v) { return FromInt<ITEMHELP_TYPE, kItemHelp.size()>(v); }
std::optional<SHOPITEM> ShopItemFromInt(int64_t v) { return FromInt<SHOPITEM, kShopItem.size()>(v); }
std::optional<TUT> TutFromInt(int64_t v) { return FromInt<TUT, kTut.size()>(v); }
std::optional<THEME_TYPE> ThemeTypeFromInt(int64_t v) { return FromInt<THEME_TYPE, kTheme.size()>(v); }
std::optional<START_MOVE_TYPE> StartMoveTypeFromInt(int64_t v) {
    return FromInt<START_MOVE_TYPE, kStartMove.size()>(v);
}
std::optional<ITEMTILE_STATE> ItemTileStateFromInt(int64_t v) {
    return FromInt<ITEMTILE_STATE, kTileState.size()>(v);
}

std::optional<SHOPITEM> ShopItemFromName(std::string_view name) {
    // The comparison is exact, so "coin" finds nothing.
    for (size_t i = 0; i < kShopItem.size(); ++i)
        if (kShopItem[i] == name) return static_cast<SHOPITEM>(i);
    return std::nullopt;
}

std::optional<ConfigItemShopData> ParseConfigItemShopData(const nlohmann::json& j, std::string_view where) {
    if (!j.is_object()) {
        engine::log::Err("Config", "{}: a shop entry must be an object; entry skipped", where);
        return std::nullopt;
    }
    ConfigItemShopData d;
    const auto kind = j.find("shopItemType");
    std::optional<SHOPITEM> type;
    // A float such as 1.0 is neither an integer nor a text here, so type stays empty and the entry
    // is skipped.
    if (kind != j.end() && kind->is_number_integer()) {
        if (const auto n = JsonInt(*kind)) type = ShopItemFromInt(*n);
    } else if (kind != j.end() && kind->is_string()) type = ShopItemFromName(kind->get_ref<const std::string&>());
    if (!type) {
        engine::log::Err("Config", "{}: shopItemType {} is not COIN, UNDO, SUGGEST or SHUFFLE; entry skipped", where,
                         kind == j.end() ? std::string("(missing)") : kind->dump());
        return std::nullopt;
    }
    d.shopItemType = *type;
    // A missing key keeps the field's 0. Signs are not checked: a count of -3 passes here, and
    // ParseEntry in the economy tables turns it away.
    for (auto [key, field] : {std::pair{"countItem", &d.countItem}, std::pair{"price", &d.price}}) {
        const auto it = j.find(key);
        if (it == j.end()) continue;
        const auto n = JsonInt(*it);
        // Compared as 64-bit before narrowing, so 2147483648 is refused instead of wrapping to a
        // negative count.
        if (!n || *n < INT32_MIN || *n > INT32_MAX) {
            engine::log::Err("Config", "{}: {} {} is not a 32-bit integer; entry skipped", where, key, it->dump());
            return std::nullopt;
        }
        *field = int32_t(*n);
    }
    return d;
}
