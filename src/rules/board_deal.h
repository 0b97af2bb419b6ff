#pragma once
// Dealing the kinds onto a level's places, and fair deals: a deal the solver finds no win for is
// dealt again with the next draws of the same random source, a bounded number of times.
//
// A deal: the level's kinds in a random order; triples taken round that order (T = places / 3
// triples: with T <= K kinds the first T kinds one triple each, else every kind, the first T mod K
// one triple more); each place in reading order draws its kind from what is left of that pool.
// Level 1 then draws the kind of its tutorial triple from the level's list.
#include <string>
#include <vector>

#include "rules/board_rules.h"
#include "rules/board_solver.h"
#include "rules/random_draw.h"

namespace rules {

// One deal: for each place, the index of its kind in the level's kind list; with tutorialTriple the
// three tutorial places follow the mapPlaces places. Draws K + mapPlaces (+ 1) numbers. Empty when
// mapPlaces is not a multiple of 3 or there is no kind.
std::vector<int> DealItemKinds(int mapPlaces, int kindCount, bool tutorialTriple, const RangeDraw& draw);

// Boards with more tiles than this are not checked (the first deal stands): far beyond any shipped
// level, they could only come from a damaged or hostile level file.
inline constexpr int FAIR_DEAL_MAX_TILES = 1200;

struct FairDealOptions {
    bool fair = true;      // check each deal with the solver
    int maxDeals = 8;      // deals tried at most (the first included)
    SolverOptions solver;  // the check of one deal
};

struct FairDealResult {
    std::vector<int> kindIndex;  // the deal kept (see DealItemKinds)
    int deals = 0;               // deals made
    bool winFound = false;       // the solver found a win for the deal kept (false when not checked)
    bool checked = false;        // the solver looked at the deal
    bool tooLarge = false;       // fair deals were on but the board has more than FAIR_DEAL_MAX_TILES tiles
    int mostCleared = 0;         // tiles the solver cleared on the deal kept
};

// Deals the places of the layout (the first mapPlaces of its places, then, with tutorialTriple,
// the three tutorial places) with the kinds of the level. With options.fair, a deal with no win
// found is dealt again, up to options.maxDeals deals; then the deal that came closest (most tiles
// cleared, the earliest of equals) is kept.
FairDealResult DealFair(const BoardLayout& layout, const std::vector<ITEM_TYPE>& levelKinds, int mapPlaces, bool tutorialTriple,
                        const RangeDraw& draw, const FairDealOptions& options = {});

// The kinds of a deal, by tile.
std::vector<ITEM_TYPE> KindsOfDeal(const std::vector<int>& kindIndex, const std::vector<ITEM_TYPE>& levelKinds);

}  // namespace rules
