// Drawing on demand: the loop presents a frame only when it would show something new. Counted
// with the loop's own present step after every frame, headless: a still menu presents nothing,
// a running tween presents every frame it moves, a popup presents while it opens and rests once
// open, and a frame asked for by the window (exposed, resized) is presented whatever it shows.
// The game steps the same either way.
#include <gtest/gtest.h>

#include "engine/node_tweens.h"
#include "menu_fixture.h"

namespace {

using menu_test::MenuFixture;

class DrawOnDemand : public MenuFixture {
protected:
    // Steps frames as the windowed loop does, each followed by its present step; returns how many
    // of them were presented.
    int StepAndPresent(int frames) {
        auto& app = engine::App::Get();
        const uint64_t before = app.PresentedFrames();
        for (int i = 0; i < frames; ++i) {
            Step();
            app.PresentFrame(false);
        }
        return int(app.PresentedFrames() - before);
    }
};

TEST_F(DrawOnDemand, StillScreensPresentNothingAndMovingOnesEveryFrame) {
    auto& app = engine::App::Get();
    OpenMenu();
    EXPECT_GE(StepAndPresent(60), 40) << "the menu's entrance is presented as it moves";
    StepAndPresent(240);  // everything on its way in has arrived; no touch for a while
    // Only the endless loops move, the logo's float and the daily button's breath while today's
    // board waits: they go on, at the idle rate.
    const int idle = StepAndPresent(120);
    EXPECT_GT(idle, 0) << "the logo still floats";
    EXPECT_LE(idle, 2 * engine::App::kIdlePresentRate + 1);
    engine::Node* logo = Find("logo");
    ASSERT_NE(logo, nullptr);
    engine::DOKill(logo);
    engine::Node* daily = Find("btnDaily");
    ASSERT_NE(daily, nullptr);
    engine::DOKill(daily);
    StepAndPresent(10);
    EXPECT_EQ(StepAndPresent(120), 0) << "a still menu";

    // A tween of one second moves something on every frame of it, then the screen rests again.
    const uint64_t frameBefore = engine::app_time::FrameCount();
    engine::DOScale(logo, 1.2f, 1.0f);
    EXPECT_GE(StepAndPresent(60), 58);
    EXPECT_EQ(engine::app_time::FrameCount(), frameBefore + 60) << "every frame still steps";
    StepAndPresent(5);
    EXPECT_EQ(StepAndPresent(60), 0);

    // The window asked for a frame: it is presented though nothing changed.
    EXPECT_TRUE(app.PresentFrame(true));

    // A popup animates in, then rests while open.
    Tap("btnSetting");
    EXPECT_GT(StepAndPresent(30), 10);
    StepAndPresent(180);
    EXPECT_EQ(StepAndPresent(120), 0) << "a still popup";
}

}  // namespace
