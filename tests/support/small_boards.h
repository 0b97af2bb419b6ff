#pragma once
// Small boards built in code for the rules' tests, a seeded source of draws like the game's, and
// the check that a line of takes wins on the rules model.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "rules/board_rules.h"

namespace test_support {

// A column of tiles on one cell, floor 0 at the bottom.
inline rules::BoardLayout Stack(size_t height) {
    std::vector<ItemTileData> places;
    for (size_t f = 0; f < height; ++f) places.emplace_back(int32_t(f), int32_t(f + 1), CellPos{0, 0});
    return rules::MakeBoardLayout(places, std::vector<engine::Vec2>(height));
}
// The kinds of a stack listed from the top down, by tile.
inline std::vector<ITEM_TYPE> TopDown(const std::vector<int>& kinds) {
    std::vector<ITEM_TYPE> out(kinds.size());
    for (size_t i = 0; i < kinds.size(); ++i) out[kinds.size() - 1 - i] = ITEM_TYPE(kinds[i]);
    return out;
}

// Replays the moves as taps on the model; the board must end won.
inline void ExpectMovesWin(const rules::BoardLayout& layout, const std::vector<ITEM_TYPE>& kinds, const std::vector<int>& moves) {
    rules::BoardRules board(layout, kinds);
    for (int t : moves) ASSERT_TRUE(board.SetTouchItemTile(t)) << "move " << t << " is not a legal tap";
    EXPECT_EQ(board.Result(), rules::BoardResult::WIN);
}

// Random integers in [lo, hi) from a seed (SplitMix64).
struct Draws {
    uint64_t state;
    int operator()(int lo, int hi) {
        uint64_t z = (state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        z ^= z >> 31;
        return hi <= lo ? lo : lo + int(z % uint64_t(hi - lo));
    }
};

}  // namespace test_support
