#pragma once
// The level bot's player: plays a dealt board on the rules model the way a player does who sees
// the kinds of the free tiles only (a covered tile shows its place, not its kind), with or without
// the boosters of a fresh player's stock.
//
// Its choice each move, first that applies:
//   1. a free tile that finishes a triple in the tray;
//   2. with the tray one short of full and no triple to finish: a booster if it has one (the hint,
//      then Shuffle, then Undo), else it takes the best tile anyway and loses;
//   3. a kind in the tray that the free tiles can finish (a pair first, then a single with two free);
//   4. a kind with three free tiles, the one whose tiles free the most tiles below;
//   5. a single free tile: the one that frees the most below, a kind already in the tray first;
//      ties broken at random.
#include <cstdint>
#include <vector>

#include "rules/board_rules.h"

namespace level_bot {

struct BoosterStock {
    int undo = 0;
    int suggest = 0;
    int shuffle = 0;
};

struct GameOutcome {
    rules::BoardResult result = rules::BoardResult::PLAYING;
    int taps = 0;
    int undo = 0, suggest = 0, shuffle = 0;  // boosters used
    std::vector<int> takes;                  // the tiles tapped, in order
};

// Plays the board to its end (win, loss, or 4 x tiles moves). seed drives the ties and Shuffle.
GameOutcome PlayBoard(rules::BoardRules& board, BoosterStock stock, uint64_t seed);

}  // namespace level_bot
