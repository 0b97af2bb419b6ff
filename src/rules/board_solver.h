#pragma once
// A solver for a dealt board: it sees every tile's kind, covered or not, uses no booster, and
// searches depth first for a order of takes that clears the board, the way a careful player would:
//   - a tile that finishes a triple in the tray is taken first, and nothing else is tried there;
//   - a take that would fill the tray without a triple is never made (it loses);
//   - among free tiles of one kind that lie on nothing, one stands for all;
//   - a position met before (the same tiles taken, in any order) is not searched again.
// It gives up after a budget of positions, so the answer "no win found" is not a proof.
#include <cstdint>
#include <vector>

#include "rules/board_rules.h"

namespace rules {

struct SolverOptions {
    int nodeBudget = 20000;  // positions searched before giving up
};

struct SolverResult {
    bool won = false;
    bool gaveUp = false;    // the budget ran out before every line was tried
    int nodes = 0;          // positions searched
    int mostCleared = 0;    // tiles cleared in the best line met (every tile on a win)
    std::vector<int> moves;  // on a win: the tiles to take, in order
};

// Searches the board of this layout with these kinds (kinds[t] for tile t), all tiles on their floors.
SolverResult SolveBoard(const BoardLayout& layout, const std::vector<ITEM_TYPE>& kinds, const SolverOptions& options = {});

}  // namespace rules
