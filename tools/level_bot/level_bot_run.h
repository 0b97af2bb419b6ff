#pragma once
// The level bot's measurements of one level: deals made from seeds of their own (as the game deals
// them, fair deals on), each played by the bot with and without boosters.
#include <cstdint>

#include "bot_player.h"
#include "level_bot_report.h"
#include "rules/level_asset.h"

namespace level_bot {

// The boosters a fresh player has on this level (Undo from level 2, the hint from 3, Shuffle from 4).
BoosterStock StockFor(int level);

// Plays `deals` deals of the level (deal d from the seed of level and d): the plain random deal is
// checked by the solver (how many had no win before fair deals), the fair deal is played by the bot
// with a fresh stock of boosters and without.
LevelRow PlayLevel(const LevelAsset& asset, int level, int deals, int nodeBudget);

// Share of `deals` fair deals (seeds from seedBase) the bot wins, with a fresh stock or without.
double WinRate(const LevelAsset& asset, int level, int deals, uint64_t seedBase, bool boosters, int nodeBudget);

}  // namespace level_bot
