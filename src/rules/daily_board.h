#pragma once
// The daily puzzle's board: one board for each calendar date, the same on every device and in
// every run. The date alone chooses the level from the daily pool (rules/daily_pool.h) and gives
// the seed its kinds are dealt from; the deal is then made fair as a level's is.
//
// The pool is walked in cycles of its own length, each cycle in an order shuffled from the
// cycle's number, so a level comes back only after every other level of the pool has had its day.
#include <cstdint>

#include "engine/civil_date.h"
#include "rules/board_deal.h"
#include "rules/level_asset.h"

namespace rules {

struct DailyBoard {
    engine::CivilDate date;
    int level = 0;      // the level whose layout and kinds the day plays
    uint64_t seed = 0;  // the seed of the day's deal
};

DailyBoard DailyBoardFor(const engine::CivilDate& date);

/// The day's deal of its level's asset, as the board deals it: the level's kinds onto its places,
/// drawn from the day's seed alone, made fair as every deal is.
FairDealResult DealDaily(const DailyBoard& board, const LevelAsset& asset, const FairDealOptions& options = {});

}  // namespace rules
