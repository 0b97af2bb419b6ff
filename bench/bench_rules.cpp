// The rules model on the largest level.
// - The fair-deal check at a level's start: one deal dealt and searched by the solver. Each
//   iteration checks a deal of its own seed; the 95th percentile of the thread's processor time over
//   the iterations is reported as the "p95_ms" counter (the check must stay under 5 ms on one core).
// - The whole fair deal (deals again while no win is found).
// - One game of the level bot, with and without boosters ("games/s" on one core).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <vector>

#include "rules/level_asset.h"
#include "engine/resources.h"
#include "rules/board_deal.h"
#include "rules/board_solver.h"
#include "bot_player.h"

namespace {

struct Largest {
    LevelAsset asset;
    int level = 0;
    rules::BoardLayout layout;
};

const Largest& LargestLevel() {
    static const Largest largest = [] {
        Largest out;
        for (int level = 1; level <= LEVEL_COUNT; ++level) {
            LevelLoadResult r = LoadLevelAssetFromFile(LevelFilePath(engine::Resources().AssetDir(), level));
            if (r.IsValid() && r.asset->CountPlaces() > out.asset.CountPlaces()) {
                out.asset = *r.asset;
                out.level = level;
            }
        }
        out.layout = rules::MakeBoardLayout(out.asset, out.level == 1);
        return out;
    }();
    return largest;
}

// Milliseconds of this thread's processor time: one core's work, whatever else the machine runs.
double ThreadMs() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) * 1e-6;
}

struct Draws {
    uint64_t state;
    int operator()(int lo, int hi) {
        uint64_t z = (state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        z ^= z >> 31;
        return hi <= lo ? lo : lo + int(z % uint64_t(hi - lo));
    }
};

void Report(benchmark::State& state, std::vector<double>& ms, int wins, int checks) {
    std::sort(ms.begin(), ms.end());
    if (!ms.empty()) {
        state.counters["p95_ms"] = ms[std::min(ms.size() - 1, ms.size() * 95 / 100)];
        state.counters["max_ms"] = ms.back();
    }
    state.counters["places"] = LargestLevel().asset.CountPlaces();
    state.counters["level"] = LargestLevel().level;
    state.counters["win_found"] = checks ? double(wins) / checks : 0;
}

void BM_CheckDealOfLargestLevel(benchmark::State& state) {
    const Largest& l = LargestLevel();
    const int places = l.asset.CountPlaces();
    std::vector<double> ms;
    int wins = 0;
    uint64_t seed = 1;
    for (auto _ : state) {
        const double t0 = ThreadMs();
        Draws d{seed++};
        const std::vector<int> deal =
            rules::DealItemKinds(places, int(l.asset.listItemDataOnMaps.size()), l.level == 1, [&](int lo, int hi) { return d(lo, hi); });
        const rules::SolverResult r = rules::SolveBoard(l.layout, rules::KindsOfDeal(deal, l.asset.listItemDataOnMaps));
        benchmark::DoNotOptimize(r.nodes);
        ms.push_back(ThreadMs() - t0);
        wins += r.won;
    }
    Report(state, ms, wins, int(ms.size()));
}
BENCHMARK(BM_CheckDealOfLargestLevel)->Iterations(2000)->Unit(benchmark::kMicrosecond);

void BM_FairDealOfLargestLevel(benchmark::State& state) {
    const Largest& l = LargestLevel();
    std::vector<double> ms;
    int wins = 0;
    uint64_t seed = 1;
    for (auto _ : state) {
        const double t0 = ThreadMs();
        Draws d{seed++};
        const auto r = rules::DealFair(l.layout, l.asset.listItemDataOnMaps, l.asset.CountPlaces(), l.level == 1,
                                       [&](int lo, int hi) { return d(lo, hi); });
        benchmark::DoNotOptimize(r.deals);
        ms.push_back(ThreadMs() - t0);
        wins += r.winFound;
    }
    Report(state, ms, wins, int(ms.size()));
}
BENCHMARK(BM_FairDealOfLargestLevel)->Iterations(1000)->Unit(benchmark::kMicrosecond);

void BM_BotGameOfLargestLevel(benchmark::State& state) {
    const Largest& l = LargestLevel();
    const bool boosters = state.range(0) != 0;
    std::vector<std::vector<ITEM_TYPE>> deals;
    for (uint64_t seed = 1; seed <= 64; ++seed) {
        Draws d{seed};
        const auto r = rules::DealFair(l.layout, l.asset.listItemDataOnMaps, l.asset.CountPlaces(), l.level == 1,
                                       [&](int lo, int hi) { return d(lo, hi); });
        deals.push_back(rules::KindsOfDeal(r.kindIndex, l.asset.listItemDataOnMaps));
    }
    size_t i = 0;
    int wins = 0;
    for (auto _ : state) {
        rules::BoardRules board(l.layout, deals[i % deals.size()]);
        const auto g = level_bot::PlayBoard(board, boosters ? level_bot::BoosterStock{3, 4, 4} : level_bot::BoosterStock{}, i);
        wins += g.result == rules::BoardResult::WIN;
        ++i;
    }
    state.counters["games/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["won"] = state.iterations() ? double(wins) / double(state.iterations()) : 0;
    state.counters["places"] = l.asset.CountPlaces();
}
BENCHMARK(BM_BotGameOfLargestLevel)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
