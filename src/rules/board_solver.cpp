/*
 * Searches depth first for an order of takes that clears the whole board, within a budget of
 * positions. Search picks a tile, Try takes it and searches on, and Untake restores the state when
 * that branch fails, so one set of arrays serves every depth. SeenSet cuts off a set of taken
 * tiles met before. The order of takes does not matter to it: the tray holds, for each kind, the
 * number taken modulo three, so equal sets mean equal positions. On a win path_ holds the moves.
 */
#include "rules/board_solver.h"

#include <algorithm>
#include <array>

namespace rules {

namespace {

// Advances state on each call, so tiles get different keys; a fixed start value makes the keys,
// and so the search, the same in every run.
uint64_t SplitMix(uint64_t& state) {
    uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// Positions already searched, by the hash of the set of tiles taken. Open addressing, no deletes.
class SeenSet {
public:
    // The size stays a power of two, so that masking can replace a modulo: 512 expected keys
    // double the 64 up to 1024 slots.
    explicit SeenSet(int expected) {
        size_t cap = 64;
        while (cap < size_t(expected) * 2) cap *= 2;
        keys_.assign(cap, 0);
        mask_ = cap - 1;
    }
    // True when the key was new (and is now in).
    bool Insert(uint64_t key) {
        key |= 1;  // 0 marks an empty slot
        // At most half the slots are ever full, so the probe below always meets an empty one and
        // ends.
        if (used_ * 2 >= keys_.size()) Grow();
        for (size_t i = size_t(key) & mask_;; i = (i + 1) & mask_) {
            if (keys_[i] == key) return false;
            if (keys_[i] == 0) {
                keys_[i] = key;
                ++used_;
                return true;
            }
        }
    }

private:
    void Grow() {
        std::vector<uint64_t> old = std::move(keys_);
        keys_.assign(old.size() * 2, 0);
        mask_ = keys_.size() - 1;
        used_ = 0;
        for (uint64_t k : old)
            if (k) Insert(k);
    }
    std::vector<uint64_t> keys_;
    size_t mask_ = 0;
    size_t used_ = 0;
};

class Solver {
public:
    Solver(const BoardLayout& layout, const std::vector<ITEM_TYPE>& kinds, const SolverOptions& options)
        : layout_(layout), budget_(options.nodeBudget), seen_(512) {
        n_ = layout.Count();
        kind_.resize(size_t(n_));
        onFloor_.assign(size_t(n_), 1);
        cover_.resize(size_t(n_));
        freePos_.assign(size_t(n_), -1);
        zobrist_.resize(size_t(n_));
        uint64_t z = 0x5EEDF00Dull;
        for (int t = 0; t < n_; ++t) {
            const int k = t < int(kinds.size()) ? int(kinds[size_t(t)]) : 0;
            // Clamped because kinds index trayCount_ and the other per-kind arrays; a tile without
            // a kind counts as 0.
            kind_[size_t(t)] = uint8_t(std::clamp(k, 0, ITEM_TYPE_MAX));
            cover_[size_t(t)] = int16_t(layout.coveredBy[size_t(t)].size());
            zobrist_[size_t(t)] = SplitMix(z);
            if (cover_[size_t(t)] == 0) AddFree(t);
        }
        path_.reserve(size_t(n_));
        cands_.reserve(size_t(n_) * 4);
        // How much a tile holds up: the tiles below it, directly or through others (a little each).
        weight_.assign(size_t(n_), 0);
        std::vector<int> mark(size_t(n_), -1), stack;
        for (int t = 0; t < n_; ++t) {
            int below = 0;
            stack.assign(layout.covers[size_t(t)].begin(), layout.covers[size_t(t)].end());
            while (!stack.empty()) {
                const int u = stack.back();
                stack.pop_back();
                // mark holds the last t that reached u, so a tile found by two routes counts once
                // and nothing needs a reset between tiles. Three tiles below give a weight of 600;
                // the cap of 200 tiles limits it to 40000.
                if (mark[size_t(u)] == t) continue;
                mark[size_t(u)] = t;
                ++below;
                for (int v : layout.covers[size_t(u)]) stack.push_back(v);
            }
            weight_[size_t(t)] = std::min(below, 200) * 200;
        }
    }

    SolverResult Run() {
        SolverResult r;
        r.won = Search();
        r.gaveUp = !r.won && nodes_ > budget_;
        r.nodes = nodes_;
        r.mostCleared = r.won ? n_ : mostCleared_;
        if (r.won) r.moves = path_;
        return r;
    }

private:
    struct Undo {
        uint8_t trayCount;
        uint8_t traySize;
    };
    struct Candidate {
        int score;
        int tile;
    };

    void AddFree(int t) {
        freePos_[size_t(t)] = int(free_.size());
        free_.push_back(t);
    }
    // Fills the gap with the last entry, so removal takes constant time but disturbs the order.
    // Clearing freePos_[t] comes last, since t may itself be the last entry.
    void RemoveFree(int t) {
        const int i = freePos_[size_t(t)];
        const int last = free_.back();
        free_[size_t(i)] = last;
        freePos_[size_t(last)] = i;
        free_.pop_back();
        freePos_[size_t(t)] = -1;
    }

    Undo Take(int t) {
        const int k = kind_[size_t(t)];
        Undo u{trayCount_[size_t(k)], traySize_};
        onFloor_[size_t(t)] = 0;
        RemoveFree(t);
        for (int lo : layout_.covers[size_t(t)])
            if (onFloor_[size_t(lo)] && --cover_[size_t(lo)] == 0) AddFree(lo);
        hash_ ^= zobrist_[size_t(t)];
        if (++trayCount_[size_t(k)] == MATCH_COUNT) {
            trayCount_[size_t(k)] = 0;
            // The third tile was not counted in yet, so only the two already there leave: a tray
            // of six drops to four.
            traySize_ = uint8_t(traySize_ - (MATCH_COUNT - 1));
            cleared_ += MATCH_COUNT;
        } else {
            ++traySize_;
        }
        return u;
    }
    // Reverts the latest Take with its saved counts, so takes must be undone in reverse order.
    // free_ regains its members but not always their order.
    void Untake(int t, Undo u) {
        const int k = kind_[size_t(t)];
        if (u.trayCount == MATCH_COUNT - 1) cleared_ -= MATCH_COUNT;
        trayCount_[size_t(k)] = u.trayCount;
        traySize_ = u.traySize;
        hash_ ^= zobrist_[size_t(t)];
        const auto& covers = layout_.covers[size_t(t)];
        for (size_t i = covers.size(); i-- > 0;) {
            const int lo = covers[i];
            if (!onFloor_[size_t(lo)]) continue;
            if (cover_[size_t(lo)]++ == 0) RemoveFree(lo);
        }
        onFloor_[size_t(t)] = 1;
        AddFree(t);
    }
    // Tiles that taking t would free.
    int Uncovers(int t) const {
        int c = 0;
        for (int lo : layout_.covers[size_t(t)]) c += onFloor_[size_t(lo)] && cover_[size_t(lo)] == 1;
        return c;
    }
    bool LiesOnSomething(int t) const {
        for (int lo : layout_.covers[size_t(t)])
            if (onFloor_[size_t(lo)]) return true;
        return false;
    }

    bool Search() {
        if (cleared_ == n_) return true;
        if (++nodes_ > budget_) return false;
        if (!seen_.Insert(hash_)) return false;
        mostCleared_ = std::max(mostCleared_, cleared_);

        // Finishing a triple is never worse than anything else here: take it and try nothing else.
        int finish = -1;
        for (int t : free_)
            if (trayCount_[kind_[size_t(t)]] == MATCH_COUNT - 1 && (finish < 0 || Uncovers(t) > Uncovers(finish))) finish = t;
        if (finish >= 0) return Try(finish);
        // With six in the tray any other take fills it without a triple.
        if (traySize_ >= SLOT_COUNT - 1) return false;

        std::array<uint8_t, ITEM_TYPE_MAX + 1> freeOfKind{};
        for (int t : free_) ++freeOfKind[kind_[size_t(t)]];
        // Candidates live on one shared stack, not in the frame: deep boards recurse deeply.
        const size_t base = cands_.size();
        std::array<uint8_t, ITEM_TYPE_MAX + 1> idleTaken{};
        for (int t : free_) {
            const int k = kind_[size_t(t)];
            const bool idle = !LiesOnSomething(t);
            // Free tiles of one kind that lie on nothing are interchangeable.
            if (idle && idleTaken[size_t(k)]++) continue;
            // Here c is 0 or 1, because a free tile of a kind with two in the tray has already led
            // to a return above.
            const int c = trayCount_[size_t(k)];
            int score = 0;
            if (c == 1) score += 100;
            if (c + freeOfKind[size_t(k)] >= MATCH_COUNT) score += 60;
            if (c == 0) score -= 10 * traySize_;
            // What taking it frees, and whether the freed tiles fit the tray (the solver sees them).
            for (int lo : layout_.covers[size_t(t)]) {
                if (!onFloor_[size_t(lo)] || cover_[size_t(lo)] != 1) continue;
                const int kl = kind_[size_t(lo)];
                // Counts the tray as it will be after the take. A freed tile of t's own kind with
                // c at 1 gives 2, so it adds 12 + 40 = 52.
                const int cl = trayCount_[size_t(kl)] + (kl == k ? 1 : 0);
                score += 12 + (cl == 2 ? 40 : cl == 1 ? 20 : 0);
            }
            score += weight_[size_t(t)];
            cands_.push_back({score, t});
        }
        // Equal scores fall back to the tile index, because the order of free_ varies with the
        // undos.
        std::sort(cands_.begin() + std::ptrdiff_t(base), cands_.end(), [](const Candidate& a, const Candidate& b) {
            return a.score != b.score ? a.score > b.score : a.tile < b.tile;
        });
        // The candidates are copied: the free list changes under the search.
        const size_t end = cands_.size();
        // Entries are reached by index because deeper calls push onto cands_ and may move its
        // memory; each failed call shrinks it back to its own base. A win returns without that
        // cleanup, as Run then reads only path_ and the counters.
        for (size_t i = base; i < end; ++i) {
            if (Try(cands_[i].tile)) return true;
            if (nodes_ > budget_) break;
        }
        cands_.resize(base);
        return false;
    }

    // A take that leads to a win stays on path_ and is not undone, so path_ ends up as the full
    // move list and a Solver serves one Run.
    bool Try(int t) {
        const Undo u = Take(t);
        path_.push_back(t);
        if (Search()) return true;
        path_.pop_back();
        Untake(t, u);
        return false;
    }

    const BoardLayout& layout_;
    int n_ = 0;
    int budget_;
    std::vector<uint8_t> kind_;
    std::vector<uint8_t> onFloor_;
    std::vector<int16_t> cover_;
    std::vector<int> free_;
    std::vector<int> freePos_;
    std::vector<uint64_t> zobrist_;
    std::vector<int> weight_;
    // Between takes each count is 0 to 2, since a third tile clears the kind.
    std::array<uint8_t, ITEM_TYPE_MAX + 1> trayCount_{};
    uint8_t traySize_ = 0;
    int cleared_ = 0;
    int mostCleared_ = 0;
    int nodes_ = 0;
    uint64_t hash_ = 0;
    SeenSet seen_;
    std::vector<int> path_;
    std::vector<Candidate> cands_;
};

}  // namespace

SolverResult SolveBoard(const BoardLayout& layout, const std::vector<ITEM_TYPE>& kinds, const SolverOptions& options) {
    Solver solver(layout, kinds, options);
    return solver.Run();
}

}  // namespace rules
