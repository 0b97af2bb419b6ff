#include "rules/board_deal.h"

#include <algorithm>

namespace rules {

std::vector<int> DealItemKinds(int mapPlaces, int kindCount, bool tutorialTriple, const RangeDraw& draw) {
    std::vector<int> out;
    if (!PlacesClearInTriples(mapPlaces) || kindCount <= 0) return out;
    std::vector<int> kindOrder, placeOrder;
    DrawOrder(kindCount, draw, kindOrder);
    // The pool's entry i holds the kind of triple i / 3; drawing from it without replacement is the
    // same as drawing the entry's position.
    DrawOrder(mapPlaces, draw, placeOrder);
    out.reserve(size_t(mapPlaces) + (tutorialTriple ? 3 : 0));
    for (int entry : placeOrder) out.push_back(kindOrder[size_t((entry / MATCH_COUNT) % kindCount)]);
    if (tutorialTriple) {
        const int k = draw(0, kindCount);
        for (int i = 0; i < MATCH_COUNT; ++i) out.push_back(k);
    }
    return out;
}

std::vector<ITEM_TYPE> KindsOfDeal(const std::vector<int>& kindIndex, const std::vector<ITEM_TYPE>& levelKinds) {
    std::vector<ITEM_TYPE> out;
    out.reserve(kindIndex.size());
    // An index outside the level's list falls back to ITEM_1.
    for (int i : kindIndex) out.push_back(i >= 0 && size_t(i) < levelKinds.size() ? levelKinds[size_t(i)] : ITEM_1);
    return out;
}

std::vector<int> DealWinnableKinds(const BoardLayout& layout, int mapPlaces, int kindCount, bool tutorialTriple,
                                   const RangeDraw& draw) {
    std::vector<int> out;
    const int n = mapPlaces + (tutorialTriple ? MATCH_COUNT : 0);
    if (!PlacesClearInTriples(mapPlaces) || kindCount <= 0 || layout.Count() != n) return out;
    std::vector<int> kindOrder, tripleOrder;
    DrawOrder(kindCount, draw, kindOrder);
    DrawOrder(mapPlaces / MATCH_COUNT, draw, tripleOrder);
    const int tutorialKind = tutorialTriple ? std::clamp(draw(0, kindCount), 0, kindCount - 1) : 0;
    out.assign(size_t(n), 0);
    TileCover cover(layout, true);
    std::vector<int> free;
    for (int t = 0; t < n; ++t)
        if (!cover.IsCovered(t)) free.push_back(t);
    // Up to three triples are open at once (two beside the tutorial's), each with one or two tiles
    // taken: the tray then holds six at most after a landing, and a seventh take always finishes a
    // triple. Each take goes on with an open triple or opens the next, as a draw decides.
    const size_t maxOpen = tutorialTriple ? 2 : 3;
    struct Open {
        int kind, taken;
    };
    std::vector<Open> open;
    int taken = 0, opened = 0;
    const int triples = mapPlaces / MATCH_COUNT;
    while (!free.empty()) {
        const size_t i = size_t(std::clamp(draw(0, int(free.size())), 0, int(free.size()) - 1));
        const int t = free[i];
        free[i] = free.back();
        free.pop_back();
        ++taken;
        if (t >= mapPlaces) {
            out[size_t(t)] = tutorialKind;
        } else {
            const bool canOpen = opened < triples && open.size() < maxOpen;
            const int choices = int(open.size()) + (canOpen ? 1 : 0);
            const size_t pick = size_t(std::clamp(draw(0, choices), 0, choices - 1));
            if (pick == open.size()) open.push_back({kindOrder[size_t(tripleOrder[size_t(opened++)] % kindCount)], 0});
            Open& o = open[pick];
            out[size_t(t)] = o.kind;
            if (++o.taken == MATCH_COUNT) open.erase(open.begin() + std::ptrdiff_t(pick));
        }
        cover.Lift(t);
        for (int lo : cover.Below(t))
            if (!cover.IsCovered(lo)) free.push_back(lo);
    }
    if (taken != n) out.clear();  // a tile that never came free: not a board's cover relation
    return out;
}

FairDealResult DealFair(const BoardLayout& layout, const std::vector<ITEM_TYPE>& levelKinds, int mapPlaces, bool tutorialTriple,
                        const RangeDraw& draw, const FairDealOptions& options) {
    FairDealResult best;
    const bool check = options.fair && layout.Count() <= FAIR_DEAL_MAX_TILES;
    best.tooLarge = options.fair && !check;
    const double start = options.clock ? options.clock() : 0;
    auto elapsed = [&] { return options.clock ? options.clock() - start : 0.0; };
    const int limit = std::max(1, options.dealLimit);
    std::vector<int> last;
    for (;;) {
        std::vector<int> deal = DealItemKinds(mapPlaces, int(levelKinds.size()), tutorialTriple, draw);
        ++best.deals;
        if (deal.empty() || !check || int(deal.size()) != layout.Count()) {
            best.kindIndex = std::move(deal);
            return best;
        }
        const SolverResult r = SolveBoard(layout, KindsOfDeal(deal, levelKinds), options.solver);
        best.checked = true;
        best.mostCleared = std::max(best.mostCleared, r.mostCleared);
        if (r.won) {
            best.kindIndex = std::move(deal);
            best.winFound = true;
            best.seconds = elapsed();
            return best;
        }
        last = std::move(deal);
        best.seconds = elapsed();
        if (best.deals >= limit || best.seconds >= options.budgetSeconds) break;
    }
    // Out of time with no win found: every deal made may be lost, so none of them is handed out.
    best.kindIndex = DealWinnableKinds(layout, mapPlaces, int(levelKinds.size()), tutorialTriple, draw);
    best.built = !best.kindIndex.empty();
    if (!best.built) best.kindIndex = std::move(last);  // only a layout no board has: keep a deal that fits it
    return best;
}

}  // namespace rules
