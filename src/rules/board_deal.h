#pragma once
// Dealing the kinds onto a level's places, and fair deals: a deal the solver finds no win for is
// dealt again with the next draws of the same random source, until one has a win or the time the
// level's start may spend on it runs out.
//
// A deal: the level's kinds in a random order; triples taken round that order (T = places / 3
// triples: with T <= K kinds the first T kinds one triple each, else every kind, the first T mod K
// one triple more); each place in reading order draws its kind from what is left of that pool.
// Level 1 then draws the kind of its tutorial triple from the level's list.
#include <functional>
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

// A deal with a win by its making, in the same form and with the same pool of kinds as
// DealItemKinds: the tiles are taken in a random order that only ever takes a free tile, and each
// take goes to one of at most three open triples of the pool (two beside the tutorial triple, which
// keeps its own kind). Taken in that order the tray holds six tiles at most after a landing, and
// the seventh take finishes a triple, so it never fills. Empty when DealItemKinds would be, or when
// the layout does not hold the places.
std::vector<int> DealWinnableKinds(const BoardLayout& layout, int mapPlaces, int kindCount, bool tutorialTriple,
                                   const RangeDraw& draw);

// Boards with more tiles than this are not checked (the first deal stands): far beyond any shipped
// level, they could only come from a damaged or hostile level file.
inline constexpr int FAIR_DEAL_MAX_TILES = 1200;

// The time a level's start may spend looking for a deal with a win: the check of one deal takes
// about 2.5 ms at the 95th percentile on the largest level, so this is invisible and leaves room
// for dozens of deals.
inline constexpr double FAIR_DEAL_BUDGET_SECONDS = 0.1;

// Seconds, from any origin, never going back: what the fair deal's time budget is measured on.
using WorkClock = std::function<double()>;

struct FairDealOptions {
    bool fair = true;  // check each deal with the solver
    // Time the checks may take, measured on clock; the first deal is always checked.
    double budgetSeconds = FAIR_DEAL_BUDGET_SECONDS;
    WorkClock clock;        // empty: no time limit (deals until one has a win, dealLimit at most)
    int dealLimit = 4096;   // deals checked at most, whatever the clock says (a clock that stands still)
    SolverOptions solver;   // the check of one deal
};

struct FairDealResult {
    std::vector<int> kindIndex;  // the deal kept (see DealItemKinds)
    int deals = 0;               // deals made from the random sequence (a built deal not counted)
    bool winFound = false;       // the solver found a win for the deal kept (false when not checked or built)
    bool checked = false;        // the solver looked at the deals
    bool tooLarge = false;       // fair deals were on but the board has more than FAIR_DEAL_MAX_TILES tiles
    bool built = false;          // no deal with a win came in time: the deal kept is DealWinnableKinds's
    int mostCleared = 0;         // tiles the solver cleared on its best deal (every tile on a win)
    double seconds = 0;          // time the checks took, by the clock (0 without one)
};

// Deals the places of the layout (the first mapPlaces of its places, then, with tutorialTriple,
// the three tutorial places) with the kinds of the level. With options.fair, deal k + 1 is made
// from the draws that follow deal k until the solver finds a win for one, so the deal kept is the
// first with a found win in the seed's sequence, on any machine that finds it within the budget.
// When the budget (or the deal limit) runs out first, no deal known to come short is handed out:
// the deal kept is one built to have a win (DealWinnableKinds, from the draws that follow).
FairDealResult DealFair(const BoardLayout& layout, const std::vector<ITEM_TYPE>& levelKinds, int mapPlaces, bool tutorialTriple,
                        const RangeDraw& draw, const FairDealOptions& options = {});

// The kinds of a deal, by tile.
std::vector<ITEM_TYPE> KindsOfDeal(const std::vector<int>& kindIndex, const std::vector<ITEM_TYPE>& levelKinds);

}  // namespace rules
