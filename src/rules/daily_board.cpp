/*
 * Maps a calendar date to a pool level and a deal seed, then deals that level from the seed,
 * keeping no state between calls.
 */
#include "rules/daily_board.h"

#include <array>

#include "rules/daily_pool.h"
#include "rules/split_mix.h"

namespace rules {
namespace {

constexpr uint64_t kOrderSalt = 0xDA11'7B0A'2D5E'ED01ull;
constexpr uint64_t kDealSalt = 0x5EED'DA11'C0FF'EE77ull;

// Rounds down where C++ division truncates toward zero: with 219 levels, day -1 gives cycle -1 and
// position 218, not a negative index.
int64_t FloorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0); }

}  // namespace

DailyBoard DailyBoardFor(const engine::CivilDate& date) {
    constexpr int64_t n = int64_t(kDailyPool.size());
    const int64_t days = engine::DaysFromCivil(date);
    const int64_t cycle = FloorDiv(days, n);
    const int64_t position = days - cycle * n;
    // The cycle's order: a Fisher-Yates shuffle of the pool from the cycle's number.
    std::array<int, kDailyPool.size()> order = kDailyPool;
    // Seeded by the cycle alone, so its days all rebuild one order and differ only in position.
    SplitMix64 shuffle(uint64_t(cycle) ^ kOrderSalt);
    for (int64_t i = n - 1; i > 0; --i) std::swap(order[size_t(i)], order[size_t(shuffle.Range(0, int(i + 1)))]);
    SplitMix64 deal(uint64_t(days) ^ kDealSalt);
    return DailyBoard{date, order[size_t(position)], deal.Next()};
}

FairDealResult DealDaily(const DailyBoard& board, const LevelAsset& asset, const FairDealOptions& options) {
    // Leaves out the tutorial places, as the CountPlaces total passed below does.
    const BoardLayout layout = MakeBoardLayout(asset, false);
    SplitMix64 own(board.seed);
    const RangeDraw draw = [&own](int lo, int hi) { return own.Range(lo, hi); };
    return DealFair(layout, asset.listItemDataOnMaps, asset.CountPlaces(), false, draw, options);
}

}  // namespace rules
