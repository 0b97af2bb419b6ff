/*
 * Supplies the spin wheel and coin shop tables, either from a JSON resource or from built-in
 * values. LoadTable fetches the text and passes it to one of the two parsers; a missing text or a
 * failed parse ends in a log line and the built-in table. Both parsers go through ParseDoc for the
 * outer object and ParseEntry for each reward or item, and stop at the first problem with a reason
 * in error. They fill a local table and hand it over only once everything has passed.
 */
#include "data/economy_tables.h"

#include <cmath>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/json_limits.h"
#include "engine/log.h"
#include "engine/resources.h"

using nlohmann::json;

namespace {

constexpr std::string_view kTag = "Economy";

ConfigItemShopData Item(SHOPITEM kind, int count, int price = 0) { return ConfigItemShopData{kind, count, price}; }

bool ParseDoc(std::string_view text, json& doc, std::string& error) {
    if (!engine::ParseJsonLimited(text, doc, error)) return false;
    if (!doc.is_object()) {
        error = "the file must hold an object";
        return false;
    }
    return true;
}

// Adds the rule that an entry gives at least 1 of something. ParseConfigItemShopData has already
// logged the detail of a malformed entry, so the error only names the place. out is untouched on
// failure.
bool ParseEntry(const json& j, const std::string& where, ConfigItemShopData& out, std::string& error) {
    auto d = ParseConfigItemShopData(j, where);
    if (!d) {
        error = where + ": not a valid entry";
        return false;
    }
    if (d->countItem < 1) {
        error = fmt::format("{}: countItem {} must be at least 1", where, d->countItem);
        return false;
    }
    out = *d;
    return true;
}

}  // namespace

// These values do not pass through the parser, so its rules must be kept by hand: eight rewards
// without a price and eight weights. The weights add up to 100, which makes each one a percentage,
// though the parser only asks for a positive sum.
SpinWheelTable DefaultSpinWheelTable() {
    return SpinWheelTable{
        {Item(SHOPITEM::COIN, 50), Item(SHOPITEM::UNDO, 1), Item(SHOPITEM::COIN, 100), Item(SHOPITEM::SUGGEST, 1),
         Item(SHOPITEM::COIN, 150), Item(SHOPITEM::SHUFFLE, 1), Item(SHOPITEM::COIN, 300), Item(SHOPITEM::SUGGEST, 2)},
        {10, 20, 10, 15, 10, 15, 5, 15},
    };
}

// The larger packs are cheaper per booster: 750 for 10 is 75 each, against about 83 each at 250
// for 3. As in a parsed table, there may be one FreeCoin and one VideoCoin offer at most.
ShopTable DefaultShopTable() {
    using K = ShopOffer::Kind;
    return ShopTable{{
        {K::FreeCoin, Item(SHOPITEM::COIN, 50), false},
        {K::VideoCoin, Item(SHOPITEM::COIN, 40), false},
        {K::Item, Item(SHOPITEM::UNDO, 3, 250), false},
        {K::Item, Item(SHOPITEM::SUGGEST, 3, 250), false},
        {K::Item, Item(SHOPITEM::SHUFFLE, 3, 250), false},
        {K::Item, Item(SHOPITEM::UNDO, 10, 750), true},
        {K::Item, Item(SHOPITEM::SUGGEST, 10, 750), true},
        {K::Item, Item(SHOPITEM::SHUFFLE, 10, 750), true},
    }};
}

bool ParseSpinWheelTable(std::string_view text, SpinWheelTable& out, std::string& error) {
    json doc;
    if (!ParseDoc(text, doc, error)) return false;
    const auto rewards = doc.find("rewards");
    const auto weights = doc.find("weights");
    if (rewards == doc.end() || !rewards->is_array() || rewards->size() != SpinWheelTable::kSlots) {
        error = "'rewards' must be an array of 8 entries";
        return false;
    }
    if (weights == doc.end() || !weights->is_array() || weights->size() != SpinWheelTable::kSlots) {
        error = "'weights' must be an array of 8 numbers";
        return false;
    }
    SpinWheelTable t;
    for (size_t i = 0; i < rewards->size(); ++i) {
        ConfigItemShopData d;
        if (!ParseEntry((*rewards)[i], fmt::format("rewards[{}]", i), d, error)) return false;
        // ParseEntry allows a price because shop items need one, so the wheel has to refuse it
        // separately. A missing price reads as 0 and passes.
        if (d.price != 0) {
            error = fmt::format("rewards[{}]: a reward has no price", i);
            return false;
        }
        t.listDatas.push_back(d);
    }
    double sum = 0;
    for (size_t i = 0; i < weights->size(); ++i) {
        const json& w = (*weights)[i];
        // is_number comes first because get<double> throws on other types, and isfinite is needed
        // because NaN would slip through both comparisons.
        if (!w.is_number() || !std::isfinite(w.get<double>()) || w.get<double>() < 0 || w.get<double>() > 1e6) {
            error = fmt::format("weights[{}] must be a number from 0 to 1000000", i);
            return false;
        }
        t.listPercents.push_back(w.get<float>());
        sum += w.get<double>();
    }
    // No weight is negative, so the sum is 0 only when every weight is 0, which would leave the
    // wheel no stop to favour.
    if (sum <= 0) {
        error = "the weights must not all be 0";
        return false;
    }
    // The only write to out; a failed parse leaves the caller's table as it was.
    out = std::move(t);
    return true;
}

bool ParseShopTable(std::string_view text, ShopTable& out, std::string& error) {
    json doc;
    if (!ParseDoc(text, doc, error)) return false;
    const auto offers = doc.find("offers");
    if (offers == doc.end() || !offers->is_array() || offers->empty() || offers->size() > 64) {
        error = "'offers' must be an array of 1 to 64 offers";
        return false;
    }
    ShopTable t;
    // Counted in the loop but judged after it, so a malformed later offer is reported before a
    // duplicate gift.
    int freeCoins = 0, videoCoins = 0;
    for (size_t i = 0; i < offers->size(); ++i) {
        const json& o = (*offers)[i];
        const std::string where = fmt::format("offers[{}]", i);
        // The contains tests must precede the lookups: operator[] on a const object requires the
        // key to exist.
        if (!o.is_object() || !o.contains("kind") || !o["kind"].is_string() || !o.contains("item")) {
            error = where + ": an offer needs a 'kind' text and an 'item'";
            return false;
        }
        ShopOffer offer;
        const std::string kind = o["kind"].get<std::string>();
        // In the gift branches the comma joins the count to the assignment, so both belong to the
        // same unbraced branch.
        if (kind == "item") offer.kind = ShopOffer::Kind::Item;
        else if (kind == "freeCoin") offer.kind = ShopOffer::Kind::FreeCoin, ++freeCoins;
        else if (kind == "videoCoin") offer.kind = ShopOffer::Kind::VideoCoin, ++videoCoins;
        else {
            error = fmt::format("{}: kind '{}' is not item, freeCoin or videoCoin", where, kind);
            return false;
        }
        if (!ParseEntry(o["item"], where + ".item", offer.itemShopData, error)) return false;
        const ConfigItemShopData& d = offer.itemShopData;
        // Only the price is checked for this kind, so an item offer may also sell coins.
        if (offer.kind == ShopOffer::Kind::Item && d.price < 1) {
            error = where + ": an item offer needs a price of at least 1";
            return false;
        }
        if (offer.kind != ShopOffer::Kind::Item && (d.shopItemType != SHOPITEM::COIN || d.price != 0)) {
            error = where + ": a coin gift gives coins and has no price";
            return false;
        }
        // Optional: without the key the offer keeps false and is shown from the start.
        if (const auto more = o.find("behindMoreOffers"); more != o.end()) {
            if (!more->is_boolean()) {
                error = where + ": behindMoreOffers must be true or false";
                return false;
            }
            offer.behindMoreOffers = more->get<bool>();
        }
        t.offers.push_back(offer);
    }
    if (freeCoins > 1 || videoCoins > 1) {
        error = "at most one freeCoin and one videoCoin offer";
        return false;
    }
    out = std::move(t);
    return true;
}

namespace {
// Table is named by the caller, while parse and fallback are deduced from the functions passed in.
// The fallback runs only on failure.
template <class Table, class Parse, class Default>
Table LoadTable(std::string_view path, Parse parse, Default fallback) {
    // Asked for only when present, so that a missing file gives this one line.
    const bool present = engine::Resources().FindFile(path, {".json"}).has_value();
    const auto text = present ? engine::Resources().LoadText(path) : std::nullopt;
    // Also reached when the file is present but LoadText gives nothing.
    if (!text) {
        engine::log::Err(kTag, "{}: file missing; the built-in values are used", path);
        return fallback();
    }
    Table t;
    std::string error;
    if (!parse(*text, t, error)) {
        engine::log::Err(kTag, "{}: {}; the built-in values are used", path, error);
        return fallback();
    }
    return t;
}
}  // namespace

SpinWheelTable LoadSpinWheelTable(std::string_view path) {
    return LoadTable<SpinWheelTable>(path, ParseSpinWheelTable, DefaultSpinWheelTable);
}

ShopTable LoadShopTable(std::string_view path) {
    return LoadTable<ShopTable>(path, ParseShopTable, DefaultShopTable);
}
