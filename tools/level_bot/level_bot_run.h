#pragma once
// The level bot's measurements of one level: deals made from seeds of their own (as the game deals
// them, fair deals on), each played by the bot with and without boosters.
#include <cstdint>
#include <vector>

#include "bot_player.h"
#include "level_bot_report.h"
#include "rules/board_deal.h"
#include "rules/level_asset.h"

namespace level_bot {

// The boosters a fresh player has on this level (Undo from level 2, the hint from 3, Shuffle from 4).
BoosterStock StockFor(int level);

// The seed of deal d of a level in the bot's runs.
uint64_t DealSeed(int level, int deal);

// The plain random deal of a seed, by tile, as the board dealt before fair deals.
std::vector<ITEM_TYPE> PlainDeal(const LevelAsset& asset, const rules::BoardLayout& layout, bool tutorial, uint64_t seed);

// The deals of a level the bot plays, deal d from DealSeed(level, d): each seed's plain random deal
// is checked by the solver (how many had no win before fair deals) and its fair deal is kept. The
// row holds the deal figures only.
struct LevelDeals {
    LevelRow row;
    rules::BoardLayout layout;
    std::vector<std::vector<ITEM_TYPE>> kept;  // the fair deal of each seed, by tile
};
LevelDeals DealLevel(const LevelAsset& asset, int level, int deals, int nodeBudget);

// Plays `deals` deals of the level (deal d from the seed of level and d): the plain random deal is
// checked by the solver (how many had no win before fair deals), the fair deal is played by the bot
// with a fresh stock of boosters and without.
LevelRow PlayLevel(const LevelAsset& asset, int level, int deals, int nodeBudget);

// Every level keeps at least this share of plain random deals with a win: a layout that loses
// most deals is mended, not left to fair dealing.
inline constexpr double MIN_WINNABLE_SHARE = 0.5;

// The fair deal options of the bot's runs: no time limit (deals until one has a win, on any machine
// the same), timed on the game's work clock.
rules::FairDealOptions BotFairDeal(int nodeBudget);

// Share of `deals` plain random deals (seeds from seedBase) the solver finds a win for.
double WinnableShare(const LevelAsset& asset, int level, int deals, uint64_t seedBase, int nodeBudget);

// Share of `deals` fair deals (seeds from seedBase) the bot wins, with a fresh stock or without.
double WinRate(const LevelAsset& asset, int level, int deals, uint64_t seedBase, bool boosters, int nodeBudget);

}  // namespace level_bot
