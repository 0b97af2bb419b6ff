#pragma once
// The enumerations and the reward record the whole game shares. They are also reachable as
// members of Config (Config::GAME_STATE::PLAYING), as the rest of the game names them.
#include <cstdint>
#include <optional>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

// Phase of the game screen, held in the screen's PlayState (board/play_state.h).
enum class GAME_STATE : int32_t { START = 0, PLAYING = 1, SHOP = 2, PAUSE = 3, END = 4, WIN = 5, LOSE = 6, REWARD = 7 };

// The three boosters.
enum class ITEMHELP_TYPE : int32_t { UNDO = 0, SUGGEST = 1, SHUFFLE = 2 };

// What a reward, a spin segment or a shop entry gives.
enum class SHOPITEM : int32_t { COIN = 0, UNDO = 1, SUGGEST = 2, SHUFFLE = 3 };

// One-off tutorials recorded under their own name.
enum class TUT : int32_t { TUT_NEXTLEVEL_LEVEL1 = 0, TUT_TOUCHSPIN_LEVEL5 = 1 };

// Item artwork set; the name is the folder of the item sprites.
enum class THEME_TYPE : int32_t { fruits = 0, test = 1 };

// Why a countdown finished.
enum class COUNTDOWN_TIME_TYPE : int32_t { END = 0 };

// The side the tiles of one floor fly in from.
enum class START_MOVE_TYPE : int32_t { TOP = 0, LEFT = 1, RIGHT = 2, BOTTOM = 3 };

// State of one tile of the board; only a FLOOR tile can be taken. HOVER is never entered.
enum class ITEMTILE_STATE : int32_t { START = 0, START_TO_FLOOR = 1, FLOOR = 2, HOVER = 3, MOVE_TO_SLOT = 4, SLOT = 5 };

// The enumerator's name exactly as declared ("UNDO", "TUT_TOUCHSPIN_LEVEL5", "fruits"); an
// out-of-range value gives "".
std::string_view EnumName(GAME_STATE v);
std::string_view EnumName(ITEMHELP_TYPE v);
std::string_view EnumName(SHOPITEM v);
std::string_view EnumName(TUT v);
std::string_view EnumName(THEME_TYPE v);
std::string_view EnumName(COUNTDOWN_TIME_TYPE v);
std::string_view EnumName(START_MOVE_TYPE v);
std::string_view EnumName(ITEMTILE_STATE v);

// Checked conversions from a raw number (editor data, saved values): nothing when the number
// names no enumerator.
std::optional<GAME_STATE> GameStateFromInt(int64_t v);
std::optional<ITEMHELP_TYPE> ItemHelpTypeFromInt(int64_t v);
std::optional<SHOPITEM> ShopItemFromInt(int64_t v);
std::optional<TUT> TutFromInt(int64_t v);
std::optional<THEME_TYPE> ThemeTypeFromInt(int64_t v);
std::optional<START_MOVE_TYPE> StartMoveTypeFromInt(int64_t v);
std::optional<ITEMTILE_STATE> ItemTileStateFromInt(int64_t v);

// The enumerator of that exact name ("COIN", "SUGGEST" ...), or nothing.
std::optional<SHOPITEM> ShopItemFromName(std::string_view name);

// One reward, spin segment or shop entry.
struct ConfigItemShopData {
    SHOPITEM shopItemType = SHOPITEM::COIN;
    int32_t countItem = 0;   // coins or boosters given
    int32_t price = 0;       // coins, where the entry is sold

    bool operator==(const ConfigItemShopData&) const = default;
};

// Reads one entry from screen data: {"shopItemType": 0..3 or "COIN".."SHUFFLE", "countItem": n,
// "price": n}; missing counts are 0. Nothing (with one log line naming where) when the kind is
// unknown or a field has the wrong type.
std::optional<ConfigItemShopData> ParseConfigItemShopData(const nlohmann::json& j, std::string_view where);
