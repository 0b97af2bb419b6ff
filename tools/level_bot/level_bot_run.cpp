/*
 * Measures how often the bot wins a level. Each deal number is mixed with the level into a seed,
 * the seed drives the draws that deal the board, and the bot then plays that board to a result.
 * The full measurement also runs the solver on the plain deal and plays the fair one twice, while
 * the short one returns just a win share for calibration. The random state is local to each call,
 * so a level's seeds do not depend on the thread or order in which it is run.
 */
#include "level_bot_run.h"


#include "level_gen/level_generator.h"
#include "rules/board_deal.h"

namespace level_bot {

namespace {

uint64_t Mix(uint64_t a, uint64_t b) {
    uint64_t z = a * 0x9E3779B97F4A7C15ull + b + 0x632BE59BD9B4E019ull;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

struct DrawSource {
    uint64_t state;
    // Draws from lo up to but not including hi: Range(0, 5) gives 0 to 4. An empty range returns
    // lo without advancing the state, so it uses up no draw.
    int Range(int lo, int hi) {
        if (hi <= lo) return lo;
        uint64_t z = (state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        z ^= z >> 31;
        return lo + int(z % uint64_t(hi - lo));
    }
};

}  // namespace

BoosterStock StockFor(int level) {
    BoosterStock s;
    if (level >= 2) s.undo = 3;
    if (level >= 3) s.suggest = 4;
    if (level >= 4) s.shuffle = 4;
    return s;
}

LevelRow PlayLevel(const LevelAsset& asset, int level, int deals, int nodeBudget) {
    LevelRow row;
    row.level = level;
    row.places = asset.CountPlaces();
    row.floors = int(asset.floors.size());
    row.kinds = int(asset.listItemDataOnMaps.size());
    row.deals = deals;
    // The plan supplies just the tooth position and boss flag; the sizes above are counted from
    // the asset itself.
    const LevelPlan plan = PlanLevel(level);
    row.toothPosition = plan.toothPosition;
    row.boss = plan.boss;
    const bool tutorial = level == 1;
    const rules::BoardLayout layout = rules::MakeBoardLayout(asset, tutorial);
    rules::FairDealOptions fair;
    fair.solver.nodeBudget = nodeBudget;
    // Copied after the budget is set, so both kinds of deal run under the same solver limit.
    rules::FairDealOptions plain = fair;
    plain.fair = false;
    for (int d = 0; d < deals; ++d) {
        const uint64_t seed = Mix(uint64_t(level), uint64_t(d));
        // The plain random deal, as the board dealt before fair deals.
        DrawSource first{seed};
        const auto firstDeal = rules::DealFair(layout, asset.listItemDataOnMaps, row.places, tutorial,
                                               [&](int lo, int hi) { return first.Range(lo, hi); }, plain);
        const auto firstKinds = rules::KindsOfDeal(firstDeal.kindIndex, asset.listItemDataOnMaps);
        const rules::SolverResult solved = rules::SolveBoard(layout, firstKinds, fair.solver);
        if (!solved.won) ++row.plainNoWin;
        // The fair deal from the same seed: the same first deal, dealt again when it has no win.
        DrawSource source{seed};
        const auto deal = rules::DealFair(layout, asset.listItemDataOnMaps, row.places, tutorial,
                                          [&](int lo, int hi) { return source.Range(lo, hi); }, fair);
        // Counts redeals too, so the sum can exceed row.deals.
        row.dealsMade += deal.deals;
        if (!deal.winFound) ++row.fairNoWin;
        const auto kinds = rules::KindsOfDeal(deal.kindIndex, asset.listItemDataOnMaps);
        {
            rules::BoardRules board(layout, kinds);
            // Both games get a new board with the same kinds, so the two win counts compare like
            // with like; ^ 1 and ^ 2 give the bot a different seed in each.
            const auto g = PlayBoard(board, StockFor(level), seed ^ 1);
            row.winsBoosters += g.result == rules::BoardResult::WIN;
            row.boostersUsed += g.undo + g.suggest + g.shuffle;
        }
        {
            rules::BoardRules board(layout, kinds);
            const auto g = PlayBoard(board, {}, seed ^ 2);
            row.winsPlain += g.result == rules::BoardResult::WIN;
        }
    }
    return row;
}

double WinRate(const LevelAsset& asset, int level, int deals, uint64_t seedBase, bool boosters, int nodeBudget) {
    const bool tutorial = level == 1;
    const rules::BoardLayout layout = rules::MakeBoardLayout(asset, tutorial);
    rules::FairDealOptions fair;
    fair.solver.nodeBudget = nodeBudget;
    int wins = 0;
    for (int d = 0; d < deals; ++d) {
        // With seedBase 0 these are PlayLevel's seeds; a base of 7919 makes level 30 mix 7949
        // instead.
        const uint64_t seed = Mix(uint64_t(level) + seedBase, uint64_t(d));
        DrawSource source{seed};
        const auto deal = rules::DealFair(layout, asset.listItemDataOnMaps, asset.CountPlaces(), tutorial,
                                          [&](int lo, int hi) { return source.Range(lo, hi); }, fair);
        rules::BoardRules board(layout, rules::KindsOfDeal(deal.kindIndex, asset.listItemDataOnMaps));
        wins += PlayBoard(board, boosters ? StockFor(level) : BoosterStock{}, seed ^ 1).result == rules::BoardResult::WIN;
    }
    // Needs deals of at least 1, which main's clamp ensures.
    return double(wins) / deals;
}

}  // namespace level_bot
