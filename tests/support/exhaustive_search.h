#pragma once
// Every order of takes on a dealt board, with no booster and no rule of thumb: each free tile is
// tried at each position, and a position found lost (the same set of tiles taken: the tray follows
// from it) is not searched again. Its "no win" is a proof, unlike the game's solver, which gives
// up after a budget and skips takes it judges worse.
#include <array>
#include <cstdint>
#include <unordered_set>
#include <vector>

#include "rules/board_rules.h"

namespace test_support {

class ExhaustiveSearch {
public:
    ExhaustiveSearch(const rules::BoardLayout& layout, const std::vector<ITEM_TYPE>& kinds)
        : layout_(layout), kinds_(kinds), n_(layout.Count()), taken_((size_t(n_) + 63) / 64, 0), cover_(size_t(n_)) {
        for (int t = 0; t < n_; ++t) cover_[size_t(t)] = int(layout.coveredBy[size_t(t)].size());
    }

    /// True when some order of takes clears the board (then Moves() is one); false when none does,
    /// or when more than maxPositions positions would have to be searched (then GaveUp()).
    bool Solve(size_t maxPositions = 50'000'000) {
        maxPositions_ = maxPositions;
        return Search(0, 0);
    }
    bool GaveUp() const { return gaveUp_; }
    size_t Positions() const { return positions_; }
    const std::vector<int>& Moves() const { return moves_; }

private:
    struct KeyHash {
        size_t operator()(const std::vector<uint64_t>& k) const {
            uint64_t h = 0x9E3779B97F4A7C15ull;
            for (uint64_t w : k) h = (h ^ w) * 0xBF58476D1CE4E5B9ull;
            return size_t(h ^ (h >> 31));
        }
    };

    bool Search(int takenCount, int traySize) {
        if (takenCount == n_) return true;
        if (lost_.count(taken_)) return false;
        if (++positions_ > maxPositions_) {
            gaveUp_ = true;
            return false;
        }
        for (int t = 0; t < n_; ++t) {
            if (IsTaken(t) || cover_[size_t(t)] != 0) continue;
            const size_t k = size_t(kinds_[size_t(t)]);
            const int before = tray_[k];
            const bool triple = before == rules::MATCH_COUNT - 1;
            const int size = triple ? traySize - (rules::MATCH_COUNT - 1) : traySize + 1;
            if (size >= rules::SLOT_COUNT) continue;  // the tray fills without a triple: lost
            tray_[k] = triple ? 0 : before + 1;
            SetTaken(t, true);
            for (int lo : layout_.covers[size_t(t)]) --cover_[size_t(lo)];
            moves_.push_back(t);
            const bool won = Search(takenCount + 1, size);
            if (won) return true;
            moves_.pop_back();
            for (int lo : layout_.covers[size_t(t)]) ++cover_[size_t(lo)];
            SetTaken(t, false);
            tray_[k] = before;
            if (gaveUp_) return false;
        }
        lost_.insert(taken_);
        return false;
    }
    bool IsTaken(int t) const { return (taken_[size_t(t) / 64] >> (t % 64)) & 1; }
    void SetTaken(int t, bool on) {
        const uint64_t bit = uint64_t(1) << (t % 64);
        taken_[size_t(t) / 64] = on ? taken_[size_t(t) / 64] | bit : taken_[size_t(t) / 64] & ~bit;
    }

    const rules::BoardLayout& layout_;
    const std::vector<ITEM_TYPE>& kinds_;
    int n_;
    std::vector<uint64_t> taken_;
    std::vector<int> cover_;
    std::array<int, ITEM_TYPE_MAX + 1> tray_{};
    std::unordered_set<std::vector<uint64_t>, KeyHash> lost_;
    std::vector<int> moves_;
    size_t positions_ = 0, maxPositions_ = 0;
    bool gaveUp_ = false;
};

}  // namespace test_support
