// The frame-time line: hidden unless asked for, switched by its key, and drawing the smoothed
// frame time of the frames that ran.
#include <gtest/gtest.h>

#include "engine/text_label.h"
#include "menu_fixture.h"

namespace {

using menu_test::MenuFixture;

class FpsLine : public MenuFixture {};

TEST_F(FpsLine, HiddenByDefaultSwitchedByItsKeyAndShowingTheFrameTime) {
    ASSERT_NE(FpsOverlay::Find(), nullptr);
    EXPECT_FALSE(FpsOverlay::Find()->IsShown());
    OpenMenu();
    hooks.onKey(FpsOverlay::ToggleKey());
    EXPECT_TRUE(FpsOverlay::Find()->IsShown());
    Step(120);
    // Frames of 1/60 s: the smoothed time settles on 16.7 ms; nothing presented them.
    EXPECT_EQ(FpsOverlay::Find()->label->Text(), "16.7 ms (60 fps), drawn 0/s");
    // It renders (a label without a usable font draws nothing), inside the top strip.
    const engine::Vec2 size = FpsOverlay::Find()->label->PreferredSize();
    EXPECT_GT(size.x, 100);
    EXPECT_LE(size.y, 0.02f * 1920 + 8);
    // It lives across scene loads.
    Load("Play");
    Step();
    EXPECT_TRUE(FpsOverlay::Find()->IsShown());
    hooks.onKey(FpsOverlay::ToggleKey());
    EXPECT_FALSE(FpsOverlay::Find()->IsShown());
    hooks.onKey('a');
    EXPECT_FALSE(FpsOverlay::Find()->IsShown());
}

}  // namespace
