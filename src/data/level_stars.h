#pragma once
// The best stars of every level won, in the order the levels were first recorded, and the
// saved text form of it: a JSON array of "level_stars" strings, e.g. ["1_3","2_2","5_1"].
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

class LevelStarMap {
public:
    using Entry = std::pair<int, int>;  // level, stars

    // Records stars for level: a new level goes to the end; a known level keeps its place.
    void Set(int level, int stars);
    // Adds (level, stars) when the level is new; for a known level keeps the larger count.
    // Returns false when the level was already there.
    bool AddOrKeepBest(int level, int stars);
    // The stars of level, or nullptr when it has none.
    const int* Find(int level) const;
    bool Contains(int level) const { return Find(level) != nullptr; }
    // Stars of level, 0 when it has none.
    int StarsOf(int level) const;
    // Sum of all stars (saturating at INT32_MAX).
    int Sum() const;
    void Clear();
    size_t Size() const { return entries_.size(); }
    bool Empty() const { return entries_.empty(); }
    // Entries in the order their levels were first recorded.
    const std::vector<Entry>& Entries() const { return entries_; }
    auto begin() const { return entries_.begin(); }
    auto end() const { return entries_.end(); }

private:
    std::vector<Entry> entries_;
    std::unordered_map<int, size_t> index_;
};

// The saved text: ["1_3","2_2","5_1"], no whitespace, entries in map order.
std::string EncodeLevelStars(const LevelStarMap& map);

// The length of the saved text of levels 1..levels, each with stars: the size the cloud save's
// limits are held against.
constexpr std::size_t LevelStarsTextBytes(int levels, int stars) {
    auto digits = [](long long n) {
        std::size_t d = 1;
        for (; n >= 10; n /= 10) ++d;
        return d;
    };
    std::size_t bytes = 2;  // the brackets
    for (int level = 1; level <= levels; ++level) bytes += digits(level) + digits(stars) + 3;  // "L_S"
    return levels > 0 ? bytes + std::size_t(levels - 1) : bytes;                                 // commas
}

// What decoding found wrong with a saved text.
struct LevelStarsDecodeReport {
    bool notArray = false;        // the whole text was not a JSON array: nothing read
    int skipped = 0;              // elements ignored
    std::string firstProblem;     // the first problem, for the log line
    bool Clean() const { return !notArray && skipped == 0; }
};

// Nesting a saved text may have: the array and, in a damaged one, arrays inside it.
inline constexpr int kLevelStarsMaxDepth = 8;

// Reads a saved text into map (emptied first). A text nested deeper than kLevelStarsMaxDepth is
// refused as a whole (notArray). Each element must be a JSON string of a level
// 1..maxLevel in decimal, "_", and a star count >= 0 in decimal, digits only. Anything else is
// skipped; a repeated level keeps its first place and the larger count.
LevelStarsDecodeReport DecodeLevelStars(std::string_view text, int maxLevel, LevelStarMap& map);
