#pragma once
// The economy's values that come with the screens: the spin wheel's eight rewards and
// eight stop weights, and the coin shop's offers. They are data files under the assets
// ("Config/spin_wheel", "Config/shop"), read and validated when a screen builds; a file that
// is missing or wrong gives one log line and the built-in values below, which are the same as
// the shipped files.
#include <string>
#include <string_view>
#include <vector>

#include "data/config_types.h"

struct SpinWheelTable {
    static constexpr size_t kSlots = 8;
    std::vector<ConfigItemShopData> listDatas;  // the rewards, one per slot of the wheel
    std::vector<float> listPercents;            // stop weight of each wheel position
};

// One offer of the coin shop.
struct ShopOffer {
    enum class Kind { Item, FreeCoin, VideoCoin };
    Kind kind = Kind::Item;
    ConfigItemShopData itemShopData;
    bool behindMoreOffers = false;  // hidden until the more-offers button is pressed
};

struct ShopTable {
    std::vector<ShopOffer> offers;  // in list order
};

/// The built-in tables.
SpinWheelTable DefaultSpinWheelTable();
ShopTable DefaultShopTable();

/// Parses and validates a spin wheel file's text: exactly eight rewards, each with a count of
/// at least 1 and a price of 0, and exactly eight finite, non-negative weights with a positive
/// sum. Returns false with a reason when the text does not hold.
bool ParseSpinWheelTable(std::string_view text, SpinWheelTable& out, std::string& error);
/// Parses and validates a shop file's text: one or more offers, each "item" (a coin-priced
/// booster or coin pack, price at least 1), "freeCoin" or "videoCoin" (coins, no price), counts
/// of at least 1; at most one daily free coin offer and one video coin offer.
bool ParseShopTable(std::string_view text, ShopTable& out, std::string& error);

/// The table of a resource path, or the built-in one (with one log line) when the file is
/// missing or does not validate.
SpinWheelTable LoadSpinWheelTable(std::string_view path = "Config/spin_wheel");
ShopTable LoadShopTable(std::string_view path = "Config/shop");
