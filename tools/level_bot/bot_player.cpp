/*
 * Plays one dealt board to a result by repeating a single turn: list the free tiles, spend a
 * booster if the tray is nearly full with no triple to finish, otherwise score the free tiles and
 * tap the best one. The board is changed in place and holds the game state, while the loop keeps
 * only the remaining stock, the random stream and the tile to avoid. Tie breaks and Shuffle draw
 * from that one stream, so an extra or reordered draw changes the rest of the game for a given
 * seed.
 */
#include "bot_player.h"

#include <array>
#include <vector>

#include "rules/split_mix.h"

namespace level_bot {

namespace {

using Rng = rules::SplitMix64;

// Tiles that taking t would free: what a player sees of the tiles below (their places, not kinds).
int Frees(const rules::BoardRules& b, int t) {
    int c = 0;
    // A cover count of 1 means t is the last tile on top; a tile under t and one other stays
    // covered and adds nothing.
    for (int lo : b.Layout().covers[size_t(t)]) c += b.Where(lo) == rules::TileWhere::FLOOR && b.CoverCount(lo) == 1;
    return c;
}

// The move of steps 1 and 3 to 5; -1 when there is no free tile.
int ChooseTile(const rules::BoardRules& b, const std::vector<int>& free, int avoid, Rng& rng) {
    std::array<int, ITEM_TYPE_MAX + 1> inTray{}, freeOfKind{};
    for (int t : b.listItemSlots()) ++inTray[size_t(b.Kind(t))];
    for (int t : free) ++freeOfKind[size_t(b.Kind(t))];
    const int tray = int(b.listItemSlots().size());
    int best = -1;
    long bestScore = -1;
    int ties = 0;
    for (int t : free) {
        if (t == avoid && free.size() > 1) continue;
        const int k = int(b.Kind(t));
        long score = 0;
        if (inTray[size_t(k)] == 2) score = 1'000'000;                                   // 1: finishes a triple
        else if (inTray[size_t(k)] == 1 && freeOfKind[size_t(k)] >= 2 && tray <= 5) score = 500'000;  // 3: pair up, then finish
        else if (inTray[size_t(k)] == 0 && freeOfKind[size_t(k)] >= 3 && tray <= 4) score = 200'000;  // 4: a free triple
        else if (inTray[size_t(k)] == 1) score = 100'000;                                // 5: a kind already in the tray
        // Breaks ties inside a tier without crossing into the next while fewer than 100 tiles are
        // freed: a pair that frees 3 scores 503000, still under 1000000.
        score += 1000 * Frees(b, t);
        if (score > bestScore) {
            bestScore = score;
            best = t;
            ties = 1;
        } else if (score == bestScore && rng.Range(0, ++ties) == 0) {
            // One pass is enough: each equal tile may replace the held one, with a chance that
            // shrinks as ties grows.
            best = t;
        }
    }
    return best;
}

bool FinishesTriple(const rules::BoardRules& b, const std::vector<int>& free) {
    for (int t : free)
        if (b.CountItemTileSlot_Have_ItemData(b.Kind(t)) == rules::MATCH_COUNT - 1) return true;
    return false;
}

}  // namespace

GameOutcome PlayBoard(rules::BoardRules& board, BoosterStock stock, uint64_t seed) {
    GameOutcome out;
    out.takes.reserve(size_t(board.Count()));
    Rng rng{seed};
    const rules::RangeDraw draw = [&rng](int lo, int hi) { return rng.Range(lo, hi); };
    std::vector<int> free;
    int avoid = -1;  // the tile an Undo just put back is not taken again at once
    // Booster turns count too, so 30 tiles allow 140 turns; running out leaves the result at
    // PLAYING.
    const int limit = 4 * board.Count() + 20;
    for (int move = 0; move < limit && board.Result() == rules::BoardResult::PLAYING; ++move) {
        board.FreeTiles(free);
        const bool nearlyFull = int(board.listItemSlots().size()) >= rules::SLOT_COUNT - 1;
        if (nearlyFull && !FinishesTriple(board, free)) {
            if (stock.suggest > 0 && board.CheckSuggestAvaiable()) {
                board.SetSuggest();
                --stock.suggest;
                ++out.suggest;
                continue;
            }
            if (stock.shuffle > 0 && board.TilesOnFloors() > 1) {
                board.SetShuffle(draw);
                --stock.shuffle;
                ++out.shuffle;
                board.FreeTiles(free);
                // Without a triple to finish, control falls through to Undo or a tap, which is why
                // free was refilled after the shuffle.
                if (FinishesTriple(board, free)) continue;
            }
            if (stock.undo > 0 && board.CheckUndoAvaiable()) {
                // Read before SetUndo changes the history; it outlasts the continue and is cleared
                // only after the next ChooseTile.
                avoid = board.listCheckUndo_ItemTileSlots().back();
                board.SetUndo();
                --stock.undo;
                ++out.undo;
                continue;
            }
        }
        const int t = ChooseTile(board, free, avoid, rng);
        avoid = -1;
        if (t < 0) break;
        board.SetTouchItemTile(t);
        ++out.taps;
        out.takes.push_back(t);
    }
    out.result = board.Result();
    return out;
}

}  // namespace level_bot
