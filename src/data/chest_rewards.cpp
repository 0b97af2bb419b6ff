/*
 * Draws the rewards of a chest and turns such a list into text and back. The decoder accepts only
 * what a draw can give: coins first, later kinds in rising SHOPITEM order, counts within kBounds.
 * The ranges in the draw and in kBounds must therefore change together, or a drawn list no longer
 * reads back.
 */
#include "data/chest_rewards.h"

#include <algorithm>
#include <charconv>
#include <optional>

#include <fmt/format.h>

#include "engine/random.h"

namespace {

struct Bounds {
    int min, max;
};

// What one draw of the chest can give of each kind (SHOPITEM order).
constexpr Bounds kBounds[] = {{50, 99}, {1, 1}, {1, 2}, {1, 1}};

}  // namespace

std::string EncodeChestRewards(const std::vector<ConfigItemShopData>& rewards) {
    std::string text;
    for (const ConfigItemShopData& r : rewards) {
        if (!text.empty()) text += ',';
        text += fmt::format("{}_{}", EnumName(r.shopItemType), r.countItem);
    }
    return text;
}

// An empty list means failure, and only then is problem written; one bad entry drops the whole
// list.
std::vector<ConfigItemShopData> DecodeChestRewards(std::string_view text, std::string& problem) {
    std::vector<ConfigItemShopData> rewards;
    int lastKind = -1;
    size_t start = 0;
    // The <= gives a trailing comma, or an empty text, one last empty entry, which is refused
    // below.
    while (start <= text.size()) {
        const size_t comma = std::min(text.find(',', start), text.size());
        const std::string_view entry = text.substr(start, comma - start);
        start = comma + 1;
        const size_t cut = entry.find('_');
        const std::optional<SHOPITEM> kind =
            cut == std::string_view::npos ? std::nullopt : ShopItemFromName(entry.substr(0, cut));
        int count = 0;
        const std::string_view digits = cut == std::string_view::npos ? std::string_view{} : entry.substr(cut + 1);
        const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), count);
        // Parsing stops at the first non-digit, so "5x" is caught by the end check and an
        // overflowing number by ec.
        if (!kind || digits.empty() || ec != std::errc() || end != digits.data() + digits.size()) {
            problem = fmt::format("entry \"{}\" is no reward", entry.substr(0, 32));
            return {};
        }
        const int k = int(*kind);
        // Strictly rising kinds also rule out duplicates.
        if (k <= lastKind || (rewards.empty() && *kind != SHOPITEM::COIN)) {
            problem = fmt::format("entry \"{}\" is out of the draw's order", entry);
            return {};
        }
        if (count < kBounds[k].min || count > kBounds[k].max) {
            problem = fmt::format("{} {} is more or less than a chest gives", count, EnumName(*kind));
            return {};
        }
        lastKind = k;
        rewards.push_back({*kind, count, 0});
    }
    return rewards;
}

std::vector<ConfigItemShopData> RollChestRewards(bool isFullStar) {
    std::vector<ConfigItemShopData> list;
    // Each range includes both ends.
    auto roll = [](int lo, int hi) { return engine::random::Range(lo, hi + 1); };
    list.push_back({SHOPITEM::COIN, roll(50, 99), 0});
    if (int n = roll(0, 1); n >= 1) list.push_back({SHOPITEM::UNDO, n, 0});
    // A full-star chest holds one or two of these for certain; a zero roll adds no entry, as the
    // decoder refuses zero counts.
    if (int n = isFullStar ? roll(1, 2) : roll(0, 1); n >= 1) list.push_back({SHOPITEM::SUGGEST, n, 0});
    if (int n = roll(0, 1); n >= 1) list.push_back({SHOPITEM::SHUFFLE, n, 0});
    return list;
}
