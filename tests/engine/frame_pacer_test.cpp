// The windowed loop's pacing: frames that come slower than the game's step are caught up, so game
// time follows real time down to four frames a second; a long gap (a hidden tab, a stall) costs
// at most a quarter of a second of game time.
#include <gtest/gtest.h>

#include "engine/frame_pacer.h"

namespace engine {
namespace {

constexpr double kStep = 1.0 / 60.0;

struct PaceCase {
    const char* what;
    double frameSeconds;  // real time between loop passes
    int frames;           // loop passes
    double gameShare;     // game time expected as a share of the real time, within one step
};

class FramePacerTable : public ::testing::TestWithParam<PaceCase> {};

TEST_P(FramePacerTable, GameTimeFollowsRealTime) {
    const PaceCase& c = GetParam();
    FramePacer pacer(kStep);
    int steps = 0;
    for (int i = 0; i < c.frames; ++i) steps += pacer.Take(c.frameSeconds);
    EXPECT_NEAR(steps * kStep, c.frames * c.frameSeconds * c.gameShare, kStep + 1e-9) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Frames, FramePacerTable,
                         ::testing::Values(PaceCase{"60 fps", 1.0 / 60, 492, 1},
                                           PaceCase{"144 fps, several passes a step", 1.0 / 144, 1181, 1},
                                           PaceCase{"12 fps, a busy browser tab", 1.0 / 12, 98, 1},
                                           PaceCase{"8 fps", 1.0 / 8, 66, 1},
                                           PaceCase{"4 fps, the limit", 0.25, 32, 1},
                                           PaceCase{"2 fps, slower than the limit", 0.5, 16, 0.5}));

TEST(FramePacer, AHiddenTabComesBackWithAQuarterSecondAtMost) {
    FramePacer pacer(kStep);
    EXPECT_EQ(pacer.Take(kStep), 1);
    EXPECT_EQ(pacer.Take(600.0), 15);  // ten minutes away: 0.25 s of game time
    EXPECT_EQ(pacer.Take(kStep), 1);
    EXPECT_EQ(pacer.Take(-1.0), 0);    // a clock that went back steps nothing
    EXPECT_NEAR(pacer.UntilNextStep(), kStep, 1e-9);
}

}  // namespace
}  // namespace engine
