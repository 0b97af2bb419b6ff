/*
 * Deals kinds onto places as indices into the level's kind list and keeps the best of several
 * tries. DealFair drives it: DealItemKinds draws a deal, and KindsOfDeal turns it into kinds for
 * SolveBoard. No state outlives a call except in the caller's random source, so the order of draws
 * decides the deal.
 */
#include "rules/board_deal.h"

namespace rules {

std::vector<int> DealItemKinds(int mapPlaces, int kindCount, bool tutorialTriple, const RangeDraw& draw) {
    std::vector<int> out;
    if (mapPlaces < 0 || mapPlaces % MATCH_COUNT != 0 || kindCount <= 0) return out;
    std::vector<int> kindOrder, placeOrder;
    DrawOrder(kindCount, draw, kindOrder);
    // The pool's entry i holds the kind of triple i / 3; drawing from it without replacement is the
    // same as drawing the entry's position.
    DrawOrder(mapPlaces, draw, placeOrder);
    out.reserve(size_t(mapPlaces) + (tutorialTriple ? 3 : 0));
    // With 12 places and kindOrder {2, 0, 1}, entry 10 belongs to triple 3, and 3 % 3 = 0 gives
    // kind 2.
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

FairDealResult DealFair(const BoardLayout& layout, const std::vector<ITEM_TYPE>& levelKinds, int mapPlaces, bool tutorialTriple,
                        const RangeDraw& draw, const FairDealOptions& options) {
    FairDealResult best;
    const bool check = options.fair && layout.Count() <= FAIR_DEAL_MAX_TILES;
    best.tooLarge = options.fair && !check;
    const int tries = check ? std::max(1, options.maxDeals) : 1;
    for (int i = 0; i < tries; ++i) {
        std::vector<int> deal = DealItemKinds(mapPlaces, int(levelKinds.size()), tutorialTriple, draw);
        ++best.deals;
        // Nothing to compare here, so this deal stands unchecked.
        if (deal.empty() || !check || int(deal.size()) != layout.Count()) {
            best.kindIndex = std::move(deal);
            return best;
        }
        const SolverResult r = SolveBoard(layout, KindsOfDeal(deal, levelKinds), options.solver);
        // The first deal is always taken. The strict comparison keeps the earliest of equals: of
        // 30, 42 and 42 cleared, the second stays.
        if (i == 0 || r.won || r.mostCleared > best.mostCleared) {
            best.kindIndex = std::move(deal);
            best.winFound = r.won;
            best.checked = true;
            best.mostCleared = r.mostCleared;
        }
        if (r.won) break;
    }
    return best;
}

}  // namespace rules
