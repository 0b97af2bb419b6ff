/*
 * Keeps star counts per level and converts them to and from a JSON array of "level_stars" texts.
 * The entries stay in the order they were added, while index_ maps a level to its position among
 * them, so both must change together. Encoding walks the entries in that order; decoding rebuilds
 * the map through AddOrKeepBest and reports what it had to skip.
 */
#include "data/level_stars.h"

#include <charconv>
#include <climits>
#include <nlohmann/json.hpp>

#include <fmt/format.h>

#include "engine/json_limits.h"

// Overwrites even a better count, unlike AddOrKeepBest; a known level keeps its place in the
// order.
void LevelStarMap::Set(int level, int stars) {
    const auto it = index_.find(level);
    if (it != index_.end()) {
        entries_[it->second].second = stars;
        return;
    }
    // The size is taken before the append, so it is the position the new entry is about to get.
    index_.emplace(level, entries_.size());
    entries_.emplace_back(level, stars);
}

// True only for a new level. For a known one the larger count stays: 2 then 3 leaves 3, and 3 then
// 1 leaves 3.
bool LevelStarMap::AddOrKeepBest(int level, int stars) {
    const auto it = index_.find(level);
    if (it == index_.end()) {
        index_.emplace(level, entries_.size());
        entries_.emplace_back(level, stars);
        return true;
    }
    int& kept = entries_[it->second].second;
    if (kept < stars) kept = stars;
    return false;
}

// Null tells an absent level from one stored with 0 stars, which StarsOf does not. The pointer
// leads into entries_ and must not be used after Clear.
const int* LevelStarMap::Find(int level) const {
    const auto it = index_.find(level);
    return it == index_.end() ? nullptr : &entries_[it->second].second;
}

int LevelStarMap::StarsOf(int level) const {
    const int* s = Find(level);
    return s ? *s : 0;
}

int LevelStarMap::Sum() const {
    int64_t sum = 0;
    for (const auto& [level, stars] : entries_) sum += stars;
    // Counts are not bounded above, so a thousand huge ones must not wrap.
    if (sum > INT_MAX) return INT_MAX;
    if (sum < INT_MIN) return INT_MIN;
    return int(sum);
}

void LevelStarMap::Clear() {
    entries_.clear();
    index_.clear();
}

std::string EncodeLevelStars(const LevelStarMap& map) {
    // Elements are digits and one underscore, so no JSON escaping is ever needed.
    std::string out;
    // Two brackets, plus 9 per element: quotes and comma take 3, leaving 6 for a text like 1234_3.
    // Longer ones just make the string grow.
    out.reserve(2 + map.Size() * 9);
    out.push_back('[');
    bool first = true;
    for (const auto& [level, stars] : map) {
        if (!first) out.push_back(',');
        first = false;
        fmt::format_to(std::back_inserter(out), "\"{}_{}\"", level, stars);
    }
    out.push_back(']');
    return out;
}

namespace {

// A non-negative decimal made of digits only, within int.
bool ParseDigits(std::string_view s, int& out) {
    if (s.empty()) return false;
    // from_chars would accept a leading minus, so the digits are checked first. It then catches
    // overflow: 2147483648 is refused.
    for (char c : s)
        if (c < '0' || c > '9') return false;
    const auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && ptr == s.data() + s.size();
}

// An element as JSON for a log line, cut short: a tampered file may hold anything.
std::string Quote(const nlohmann::json& element) {
    // The output is pure ASCII, so the cut below cannot split a character, and invalid UTF-8 is
    // replaced instead of throwing.
    std::string text = element.dump(-1, ' ', true, nlohmann::json::error_handler_t::replace);
    if (text.size() > 40) text = text.substr(0, 37) + "...";
    return text;
}

}  // namespace

// The map is emptied first, so a text that is no array leaves it empty. Bad elements are skipped
// one by one and the good ones kept.
LevelStarsDecodeReport DecodeLevelStars(std::string_view text, int maxLevel, LevelStarMap& map) {
    map.Clear();
    LevelStarsDecodeReport report;
    // A saved text is an array of strings: one level deep. A deeper one is refused unread.
    nlohmann::json j;
    std::string error;
    if (!engine::ParseJsonLimited(text, j, error, kLevelStarsMaxDepth)) {
        report.notArray = true;
        report.firstProblem = error.rfind("nested", 0) == 0 ? error : "not valid JSON";
        return report;
    }
    if (!j.is_array()) {
        report.notArray = true;
        report.firstProblem = "not a JSON array";
        return report;
    }
    auto skip = [&](std::string why) {
        // Every skip is counted, but only the first reason is kept.
        if (report.skipped++ == 0) report.firstProblem = std::move(why);
    };
    for (const auto& element : j) {
        if (!element.is_string()) {
            skip("element " + Quote(element) + " is not a text");
            continue;
        }
        const std::string& s = element.get_ref<const std::string&>();
        // Splits at the first underscore: "5_3_1" leaves "3_1" and "5_" leaves an empty text, both
        // refused by ParseDigits.
        const size_t underscore = s.find('_');
        int level = 0, stars = 0;
        if (underscore == std::string::npos || !ParseDigits(std::string_view(s).substr(0, underscore), level) ||
            !ParseDigits(std::string_view(s).substr(underscore + 1), stars)) {
            skip("element " + Quote(element) + " is not level_stars");
            continue;
        }
        if (level < 1 || level > maxLevel) {
            skip(fmt::format("element {} names no level 1..{}", Quote(element), maxLevel));
            continue;
        }
        // A repeat counts as skipped though its better count is still taken: "5_2" then "5_3"
        // gives level 5 three stars and one skip.
        if (!map.AddOrKeepBest(level, stars)) skip(fmt::format("level {} is repeated", level));
    }
    return report;
}
