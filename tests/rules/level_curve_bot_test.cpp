// The shipped levels against the curve's difficulty bands, measured by the level bot over seeded
// deals: the first 20 levels are won, no level tried falls below 20 % with boosters, the hard level of each
// tooth is harder than the relief after it, boss levels are harder than their neighbours, and so
// are the levels mended for fair deals.
#include <gtest/gtest.h>

#include <vector>

#include "engine/resources.h"
#include "level_bot_run.h"
#include "level_mends.h"
#include "level_gen/level_generator.h"
#include "rules/board_solver.h"
#include "rules/level_asset.h"

namespace {

constexpr int kDeals = 20;

double Rate(int level, bool boosters) {
    const LevelLoadResult r = LoadLevelAssetFromFile(LevelFilePath(engine::Resources().AssetDir(), level));
    EXPECT_TRUE(r.IsValid()) << r.error;
    if (!r.IsValid()) return 0;
    return level_bot::WinRate(*r.asset, level, kDeals, 424242, boosters, rules::SolverOptions{}.nodeBudget);
}

TEST(LevelCurveByBot, TheFirstTwentyLevelsAreWon) {
    for (int level = 1; level <= 20; ++level) EXPECT_GE(Rate(level, true), 0.95) << "level " << level;
}

TEST(LevelCurveByBot, BossLevelsAreHarderThanTheirNeighboursAndStillWinnable) {
    for (int boss : {100, 500, 1000}) {
        SCOPED_TRACE(boss);
        ASSERT_TRUE(PlanLevel(boss).boss);
        const double r = Rate(boss, true);
        double around = 0;
        int n = 0;
        for (int level : {boss - 2, boss - 1, boss + 1, boss + 2})
            if (level <= LEVEL_COUNT) around += Rate(level, true), ++n;
        EXPECT_LT(r, around / n);
        EXPECT_GE(r, 0.2);
    }
}

TEST(LevelCurveByBot, MendedLevelsKeepTheirPlaceInTheCurve) {
    // A level whose layout was mended so that most deals have a win is still as much harder than
    // the levels either side as its place asks: a boss or a hard level is won less often with
    // boosters, and far less often without.
    for (const level_bot::LevelMend& m : level_bot::LEVEL_MENDS) {
        SCOPED_TRACE(m.level);
        const LevelPlan plan = PlanLevel(m.level);
        ASSERT_TRUE(plan.boss || plan.toothPosition == LevelCurveParams::TOOTH_LENGTH - 1);
        double withAround = 0, withoutAround = 0;
        int n = 0;
        for (int level : {m.level - 2, m.level - 1, m.level + 1, m.level + 2})
            if (level >= 1 && level <= LEVEL_COUNT) withAround += Rate(level, true), withoutAround += Rate(level, false), ++n;
        EXPECT_LT(Rate(m.level, true), withAround / n);
        EXPECT_LT(Rate(m.level, false) + 0.5, withoutAround / n);
    }
}

TEST(LevelCurveByBot, EachHardLevelIsFollowedByRelief) {
    // Levels 401-460: twelve teeth. Without boosters the hard level of a tooth is won less often than
    // the relief after it, and on average far less often.
    double hard = 0, relief = 0;
    int teeth = 0, dips = 0;
    for (int level = 405; level + 1 <= 460; level += LevelCurveParams::TOOTH_LENGTH) {
        ASSERT_EQ(PlanLevel(level).toothPosition, LevelCurveParams::TOOTH_LENGTH - 1);
        const double h = Rate(level, false), r = Rate(level + 1, false);
        EXPECT_GE(Rate(level, true), 0.2) << "level " << level;
        hard += h, relief += r, ++teeth;
        dips += h < r;
    }
    EXPECT_GE(dips, teeth - 1) << dips << " of " << teeth << " hard levels dip";
    EXPECT_LT(hard / teeth + 0.3, relief / teeth);
}

}  // namespace
