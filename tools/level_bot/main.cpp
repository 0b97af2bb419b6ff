// The level bot: plays every level on the rules model, many deals each, and writes how often it
// wins with and without boosters, and how many of the plain random deals had no win before fair
// deals dealt them again.
// Usage: level_bot [--levels A-B] [--deals N] [--jobs J] [--root DIR] [--generate] [--budget N]
//                  [--csv FILE] [--md FILE] [--quiet]
//   --root: the source tree (levels are read from DIR/assets/NewLevel); default: the one built from.
//   --generate: play the levels the generator makes now instead of the files (for tuning its curve).
//   --budget: the solver's node budget for the deal checks.
//   With neither --csv nor --md the summary goes to standard output only.
#include <fmt/format.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "bot_player.h"
#include "level_bot_report.h"
#include "level_bot_run.h"
#include "level_mends.h"
#include "level_gen/level_generator.h"
#include "rules/level_validate.h"
#include "rules/level_asset.h"
#include "rules/board_deal.h"

namespace {

int gBudget = rules::SolverOptions{}.nodeBudget;

// The band the bot's win rate with boosters should fall in (without boosters for levels 1-20, which
// a new player wins in any case), by the level's place in the curve: the
// reliefs and the middle of each tooth stay easy, the hard level of each tooth and the boss levels
// dip, deeper as the levels go on.
struct Band {
    double lo, hi;
};
Band TargetBand(int level) {
    const LevelPlan plan = PlanLevel(level);
    const double x = std::clamp(double(level - 20) / double(LEVEL_COUNT - 20), 0.0, 1.0);
    if (level <= 20) return {0.97, 1.0};
    if (plan.boss) {
        const double t = 0.72 - 0.30 * x;  // 72 % at level 50 down to 42 % at level 1000
        return {t - 0.08, t + 0.08};
    }
    if (plan.toothPosition == LevelCurveParams::TOOTH_LENGTH - 1) {
        const double t = 0.90 - 0.22 * x;  // 90 % down to 68 %
        return {t - 0.08, t + 0.08};
    }
    if (plan.toothPosition == 0) return {0.95, 1.0};
    return {0.85, 1.0};
}

// The calibration step of one level: the step nearest to none whose measured rate falls in the
// level's band (the closest one when none does); steps that break a rule of the shipped levels
// are skipped.
int CalibrateLevel(int level, int deals, std::string& table, std::string& note) {
    const Band band = TargetBand(level);
    // A step is measured when its level keeps the rules; it counts only when at least half of its
    // plain random deals have a win, so fair dealing never has to hunt for one.
    auto measure = [&](int step, double& rate, bool& fair) {
        std::string mine = table;
        mine[size_t(level - 1)] = char(CALIBRATION_NONE + step);
        LevelCurveParams p;
        p.calibration = mine;
        const LevelAsset asset = GenerateLevel(level, p);
        if (!ValidateLevel(asset, level).empty()) return false;
        // The first levels are measured without boosters: a new player wins them either way.
        rate = level_bot::WinRate(asset, level, deals, 7919, level > 20, gBudget);
        fair = level_bot::WinnableShare(asset, level, deals, 7919, gBudget) >= level_bot::MIN_WINNABLE_SHARE;
        return true;
    };
    double r0 = 0;
    bool fair0 = true;
    if (!measure(0, r0, fair0)) return 0;
    int best = 0;
    double bestRate = r0;
    // Below the band counts double: a level a little too easy beats one a little too hard.
    auto missOf = [&](double r) { return r < band.lo ? 2 * (band.lo - r) : r > band.hi ? r - band.hi : 0; };
    double bestMiss = fair0 ? missOf(r0) : 1e9;
    // A level in its band that loses most deals as planned looks among the easier steps.
    const int dir = r0 < band.lo ? -1 : r0 > band.hi ? 1 : fair0 ? 0 : -1;
    const int limit = dir < 0 ? CALIBRATION_MIN_STEP : CALIBRATION_MAX_STEP;
    for (int step = dir; dir != 0 && bestMiss > 0; step += dir) {
        if ((dir < 0 && step < limit) || (dir > 0 && step > limit)) break;
        double r = 0;
        bool fair = true;
        if (!measure(step, r, fair) || !fair) continue;
        const double miss = missOf(r);
        if (miss < bestMiss) bestMiss = miss, best = step, bestRate = r;
        // Easier steps only add to the rate: past the band's top no further one helps.
        if (dir < 0 && r > band.hi) break;
    }
    note = fmt::format("level {:4}: {:3.0f} % as planned{}, band {:2.0f}-{:3.0f} %, step {:+d}: {:3.0f} %", level, 100 * r0,
                       fair0 ? "" : " (most plain deals lost)", 100 * band.lo,
                       100 * band.hi, best, 100 * bestRate);
    return best;
}

std::string CalibrationHeader(const std::string& table) {
    std::string out =
        "#pragma once\n"
        "// The level curve's calibration, one character per level (level 1 first), written by\n"
        "// `level_bot --calibrate`: 'e' leaves a level as planned, 'f'..'q' make it 1 to 12 steps harder,\n"
        "// 'd'..'a' 1 to 4 steps easier (see LevelCurveParams::calibration). Do not edit by hand.\n"
        "#include <string_view>\n\n"
        "inline constexpr std::string_view LEVEL_CALIBRATION =\n";
    for (size_t i = 0; i < table.size(); i += 50) out += "    \"" + table.substr(i, 50) + "\"" + (i + 50 >= table.size() ? ";\n" : "\n");
    return out;
}

bool WriteFile(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    out.close();
    if (!out) std::fprintf(stderr, "level_bot: cannot write %s\n", path.string().c_str());
    return bool(out);
}

}  // namespace

int main(int argc, char** argv) {
    std::filesystem::path root = std::filesystem::path(TILETRIO_ASSET_DIR).parent_path();
    int first = 1, last = LEVEL_COUNT, deals = 50;
    int jobs = int(std::max(1u, std::min(8u, std::thread::hardware_concurrency())));
    std::string csvPath, mdPath;
    bool quiet = false, generate = false, calibrate = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        auto next = [&]() -> std::string { return i + 1 < argc ? argv[++i] : std::string(); };
        if (arg == "--levels") {
            const std::string v = next();
            if (std::sscanf(v.c_str(), "%d-%d", &first, &last) != 2 && std::sscanf(v.c_str(), "%d", &first) == 1) last = first;
        } else if (arg == "--deals") {
            deals = std::atoi(next().c_str());
        } else if (arg == "--budget") {
            gBudget = std::atoi(next().c_str());
        } else if (arg == "--jobs") {
            jobs = std::atoi(next().c_str());
        } else if (arg == "--root") {
            root = next();
        } else if (arg == "--csv") {
            csvPath = next();
        } else if (arg == "--md") {
            mdPath = next();
        } else if (arg == "--calibrate") {
            calibrate = true;
        } else if (arg == "--generate") {
            generate = true;
        } else if (arg == "--quiet") {
            quiet = true;
        } else {
            std::fprintf(stderr, "usage: level_bot [--levels A-B] [--deals N] [--jobs J] [--root DIR] [--generate] [--budget N] [--csv FILE] [--md FILE] [--quiet]\n");
            return 2;
        }
    }
    first = std::clamp(first, 1, LEVEL_COUNT);
    last = std::clamp(last, first, LEVEL_COUNT);
    deals = std::clamp(deals, 1, 100000);
    jobs = std::clamp(jobs, 1, 64);

    const int count = last - first + 1;
    if (calibrate) {
        // Every level's step is measured on its own; the table is written for the generator.
        std::string table(LEVEL_CALIBRATION);
        table.resize(size_t(LEVEL_COUNT), CALIBRATION_NONE);
        std::vector<int> steps(static_cast<size_t>(count), 0);
        std::atomic<int> next{0};
        const std::string base = std::string(size_t(LEVEL_COUNT), CALIBRATION_NONE);
        auto work = [&] {
            for (int i; (i = next.fetch_add(1)) < count;) {
                std::string own = base, note;
                steps[size_t(i)] = CalibrateLevel(first + i, deals, own, note);
                if (!quiet) std::fprintf(stderr, "%s\n", note.c_str());
            }
        };
        std::vector<std::thread> pool;
        for (int j = 0; j < jobs; ++j) pool.emplace_back(work);
        for (std::thread& t : pool) t.join();
        int changed = 0;
        for (int i = 0; i < count; ++i) {
            table[size_t(first + i - 1)] = char(CALIBRATION_NONE + steps[size_t(i)]);
            changed += steps[size_t(i)] != 0;
        }
        const auto path = root / "tools" / "level_gen" / "level_calibration.h";
        std::printf("level_bot: calibrated levels %d-%d: %d of %d levels stepped; wrote %s\n", first, last, changed, count,
                    path.string().c_str());
        return WriteFile(path, CalibrationHeader(table)) ? 0 : 1;
    }
    std::vector<level_bot::LevelRow> rows(static_cast<size_t>(count));
    std::vector<std::string> errors(static_cast<size_t>(count));
    std::atomic<int> nextLevel{0};
    const auto t0 = std::chrono::steady_clock::now();
    auto worker = [&] {
        for (int i; (i = nextLevel.fetch_add(1)) < count;) {
            const int level = first + i;
            LevelLoadResult r;
            if (generate)
                r.asset = GenerateLevel(level);
            else
                r = LoadLevelAssetFromFile(LevelFilePath(root / "assets", level));
            if (!r.IsValid()) {
                errors[size_t(i)] = r.error;
                continue;
            }
            rows[size_t(i)] = level_bot::PlayLevel(*r.asset, level, deals, gBudget);
            if (!quiet) std::fprintf(stderr, "%s\n", level_bot::RowLine(rows[size_t(i)]).c_str());
        }
    };
    std::vector<std::thread> threads;
    for (int j = 0; j < jobs; ++j) threads.emplace_back(worker);
    for (std::thread& t : threads) t.join();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    int broken = 0;
    for (const std::string& e : errors)
        if (!e.empty()) {
            std::fprintf(stderr, "level_bot: %s\n", e.c_str());
            ++broken;
        }
    if (broken) return 1;

    // Mended levels, as they were: generated with their old step and played on the same seeds.
    std::vector<level_bot::MendRows> mends;
    for (const level_bot::LevelMend& m : level_bot::LEVEL_MENDS) {
        if (m.level < first || m.level > last) continue;
        std::string table(LEVEL_CALIBRATION);
        table.resize(size_t(LEVEL_COUNT), CALIBRATION_NONE);
        table[size_t(m.level - 1)] = char(CALIBRATION_NONE + m.stepBefore);
        LevelCurveParams before;
        before.calibration = table;
        mends.push_back({level_bot::PlayLevel(GenerateLevel(m.level, before), m.level, deals, gBudget), rows[size_t(m.level - first)]});
    }

    const level_bot::RunInfo info{deals, seconds, jobs};
    std::printf("%s", level_bot::Summary(rows, info).c_str());
    bool ok = true;
    if (!csvPath.empty()) ok &= WriteFile(csvPath, level_bot::WriteCsv(rows));
    if (!mdPath.empty()) ok &= WriteFile(mdPath, level_bot::WriteMarkdown(rows, info, mends));
    return ok ? 0 : 1;
}
