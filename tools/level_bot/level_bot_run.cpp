/*
 * Measures a level by dealing it many times from seeds computed from the level and deal numbers.
 * Each seed feeds a small generator that drives the dealing, then the solver or the bot judges the
 * board and the results are added up. PlayLevel builds on DealLevel, which deals and checks, and
 * then plays every kept deal twice. WinnableShare and WinRate take the same path with shifted
 * seeds and return only a share. No state is kept here between calls, so main can run levels on
 * several threads.
 */
#include "level_bot_run.h"

#include <algorithm>
#include <limits>

#include "engine/work_clock.h"
#include "level_gen/level_generator.h"

namespace level_bot {

namespace {

// The shifts and odd multipliers can all be undone, so for one a, two different b never give the
// same seed. Overflow wraps, as unsigned arithmetic does.
uint64_t Mix(uint64_t a, uint64_t b) {
    uint64_t z = a * 0x9E3779B97F4A7C15ull + b + 0x632BE59BD9B4E019ull;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

struct DrawSource {
    uint64_t state;
    int Range(int lo, int hi) {
        // An empty range returns lo without advancing state, so it uses up no draw.
        if (hi <= lo) return lo;
        uint64_t z = (state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        z ^= z >> 31;
        // hi is exclusive: with lo 3 and hi 7 the remainder is 0 to 3, so the result is 3 to 6.
        return lo + int(z % uint64_t(hi - lo));
    }
};

// False means the solver found no win within nodeBudget, which does not prove that the deal has
// none.
bool PlainDealHasWin(const LevelAsset& asset, const rules::BoardLayout& layout, bool tutorial, uint64_t seed, int nodeBudget) {
    rules::SolverOptions solver;
    solver.nodeBudget = nodeBudget;
    return rules::SolveBoard(layout, PlainDeal(asset, layout, tutorial, seed), solver).won;
}

}  // namespace

std::vector<ITEM_TYPE> PlainDeal(const LevelAsset& asset, const rules::BoardLayout& layout, bool tutorial, uint64_t seed) {
    DrawSource source{seed};
    rules::FairDealOptions plain;
    plain.fair = false;
    const auto deal = rules::DealFair(layout, asset.listItemDataOnMaps, asset.CountPlaces(), tutorial,
                                      [&](int lo, int hi) { return source.Range(lo, hi); }, plain);
    return rules::KindsOfDeal(deal.kindIndex, asset.listItemDataOnMaps);
}

uint64_t DealSeed(int level, int deal) { return Mix(uint64_t(level), uint64_t(deal)); }

rules::FairDealOptions BotFairDeal(int nodeBudget) {
    rules::FairDealOptions fair;
    fair.solver.nodeBudget = nodeBudget;
    fair.budgetSeconds = std::numeric_limits<double>::infinity();
    // Needed even without a time limit, because DealLevel reports the seconds of the slowest deal.
    fair.clock = engine::work_clock::Seconds;
    return fair;
}

double WinnableShare(const LevelAsset& asset, int level, int deals, uint64_t seedBase, int nodeBudget) {
    const bool tutorial = level == 1;
    const rules::BoardLayout layout = rules::MakeBoardLayout(asset, tutorial);
    int wins = 0;
    // seedBase shifts the level before mixing: level 50 with base 7919 uses the seeds of
    // DealSeed(7969, d), apart from those PlayLevel plays. WinRate mixes the same way, so equal
    // bases look at the same first deals.
    for (int d = 0; d < deals; ++d) wins += PlainDealHasWin(asset, layout, tutorial, Mix(uint64_t(level) + seedBase, uint64_t(d)), nodeBudget);
    return deals > 0 ? double(wins) / deals : 0;
}

// The tests add up: level 3 gets undo and suggest but no shuffle, level 1 nothing.
BoosterStock StockFor(int level) {
    BoosterStock s;
    if (level >= 2) s.undo = 3;
    if (level >= 3) s.suggest = 4;
    if (level >= 4) s.shuffle = 4;
    return s;
}

LevelDeals DealLevel(const LevelAsset& asset, int level, int deals, int nodeBudget) {
    LevelDeals out;
    LevelRow& row = out.row;
    row.level = level;
    row.places = asset.CountPlaces();
    row.floors = int(asset.floors.size());
    row.kinds = int(asset.listItemDataOnMaps.size());
    row.deals = deals;
    const LevelPlan plan = PlanLevel(level);
    row.toothPosition = plan.toothPosition;
    row.boss = plan.boss;
    const bool tutorial = level == 1;
    out.layout = rules::MakeBoardLayout(asset, tutorial);
    const rules::FairDealOptions fair = BotFairDeal(nodeBudget);
    for (int d = 0; d < deals; ++d) {
        const uint64_t seed = DealSeed(level, d);
        if (!PlainDealHasWin(asset, out.layout, tutorial, seed, nodeBudget)) ++row.plainNoWin;
        // The fair deal from the same seed: the same first deal, dealt again until one has a win.
        DrawSource source{seed};
        // The source is captured by reference, so a further deal continues the sequence instead of
        // repeating the one without a win.
        const auto deal = rules::DealFair(out.layout, asset.listItemDataOnMaps, row.places, tutorial,
                                          [&](int lo, int hi) { return source.Range(lo, hi); }, fair);
        row.dealsMade += deal.deals;
        row.dealsMost = std::max(row.dealsMost, deal.deals);
        row.slowestDealSeconds = std::max(row.slowestDealSeconds, deal.seconds);
        if (!deal.winFound) ++row.fairNoWin;
        // Kept even when no win was found, so that kept[d] stays the deal of DealSeed(level, d),
        // as PlayLevel expects.
        out.kept.push_back(rules::KindsOfDeal(deal.kindIndex, asset.listItemDataOnMaps));
    }
    return out;
}

LevelRow PlayLevel(const LevelAsset& asset, int level, int deals, int nodeBudget) {
    LevelDeals dealt = DealLevel(asset, level, deals, nodeBudget);
    LevelRow& row = dealt.row;
    for (int d = 0; d < deals; ++d) {
        const uint64_t seed = DealSeed(level, d);
        const auto& kinds = dealt.kept[size_t(d)];
        {
            // Playing changes the board, so each of the two games starts on a new one with the
            // same kinds.
            rules::BoardRules board(dealt.layout, kinds);
            // The flipped bit gives the bot a seed other than the deal's; the game without
            // boosters flips another bit.
            const auto g = PlayBoard(board, StockFor(level), seed ^ 1);
            row.winsBoosters += g.result == rules::BoardResult::WIN;
            row.boostersUsed += g.undo + g.suggest + g.shuffle;
        }
        {
            rules::BoardRules board(dealt.layout, kinds);
            const auto g = PlayBoard(board, {}, seed ^ 2);
            row.winsPlain += g.result == rules::BoardResult::WIN;
        }
    }
    return row;
}

// The boosters flag changes only the stock, not the deals or the bot's seed, so both settings can
// be compared deal by deal. Expects at least one deal, which main ensures by clamping.
double WinRate(const LevelAsset& asset, int level, int deals, uint64_t seedBase, bool boosters, int nodeBudget) {
    const bool tutorial = level == 1;
    const rules::BoardLayout layout = rules::MakeBoardLayout(asset, tutorial);
    const rules::FairDealOptions fair = BotFairDeal(nodeBudget);
    int wins = 0;
    for (int d = 0; d < deals; ++d) {
        const uint64_t seed = Mix(uint64_t(level) + seedBase, uint64_t(d));
        DrawSource source{seed};
        const auto deal = rules::DealFair(layout, asset.listItemDataOnMaps, asset.CountPlaces(), tutorial,
                                          [&](int lo, int hi) { return source.Range(lo, hi); }, fair);
        rules::BoardRules board(layout, rules::KindsOfDeal(deal.kindIndex, asset.listItemDataOnMaps));
        wins += PlayBoard(board, boosters ? StockFor(level) : BoosterStock{}, seed ^ 1).result == rules::BoardResult::WIN;
    }
    return double(wins) / deals;
}

}  // namespace level_bot
