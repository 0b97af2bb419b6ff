#pragma once
// The item kinds of the board and the shared, read-only record of one kind.
#include <cstdint>
#include <optional>
#include <string_view>

// The item kinds; each value is the kind's number and names its icon picture ("Sprite/<theme>/<n>").
enum ITEM_TYPE : int32_t {
    ITEM_1 = 1, ITEM_2, ITEM_3, ITEM_4, ITEM_5, ITEM_6, ITEM_7, ITEM_8, ITEM_9, ITEM_10,
    ITEM_11, ITEM_12, ITEM_13, ITEM_14, ITEM_15, ITEM_16, ITEM_17, ITEM_18, ITEM_19, ITEM_20,
};

inline constexpr int32_t ITEM_TYPE_MIN = ITEM_1;
inline constexpr int32_t ITEM_TYPE_MAX = ITEM_20;
inline constexpr int32_t ITEM_TYPE_COUNT = ITEM_20;

// True when n is the number of a kind (1 to 20); there is no kind 0.
constexpr bool IsItemTypeNumber(int64_t n) { return n >= ITEM_TYPE_MIN && n <= ITEM_TYPE_MAX; }

// The kind with number n, or nothing when n names no kind.
constexpr std::optional<ITEM_TYPE> ItemTypeFromNumber(int64_t n) {
    if (!IsItemTypeNumber(n)) return std::nullopt;
    return static_cast<ITEM_TYPE>(n);
}

// One kind as the board refers to it. Tiles and places hold pointers to these and never own them;
// a level has exactly one ItemData per kind, so two pointers are the same kind when they are equal.
struct ItemData {
    ITEM_TYPE itemType = ITEM_1;
};
