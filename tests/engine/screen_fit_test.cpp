// Screen fitting: the canvas match, the board camera's size and the background scale for the
// reference 9:16 screen, a taller phone and a tablet.
#include <gtest/gtest.h>

#include "engine/screen_fit.h"

namespace engine {
namespace {

struct FitCase {
    const char* name;
    float width, height;
    float match;
    float cameraSize;
    float backgroundScale;
};

class ScreenFitTest : public ::testing::TestWithParam<FitCase> {};

TEST_P(ScreenFitTest, MatchesTheWorkedExamples) {
    const FitCase& c = GetParam();
    const float aspect = c.width / c.height;
    EXPECT_EQ(screen_fit::CanvasMatchForScreen(c.width, c.height), c.match);
    EXPECT_NEAR(screen_fit::CameraSizeForAspect(aspect), c.cameraSize, 1e-3f);
    EXPECT_NEAR(screen_fit::BackgroundScaleForAspect(aspect), c.backgroundScale, 1e-3f);
}

INSTANTIATE_TEST_SUITE_P(Screens, ScreenFitTest,
                         ::testing::Values(FitCase{"Reference", 1080, 1920, 0, 11.04f, 1.f},
                                           FitCase{"TallPhone", 1080, 2340, 0, 13.455f, 1.f},
                                           FitCase{"Tablet", 1536, 2048, 1, 8.28f, 1.38333f}),
                         [](const auto& tc) { return std::string(tc.param.name); });

TEST(ScreenFit, CanvasKeepsTheMatchedSideOfTheReference) {
    const Vec2 ref = screen_fit::kReferenceResolution;
    // Narrow screen, match width: 1080 wide, taller than 1920.
    Vec2 tall = screen_fit::CanvasSize({1080, 2340}, ref, 0);
    EXPECT_NEAR(tall.x, 1080, 1e-2f);
    EXPECT_NEAR(tall.y, 2340, 1e-2f);
    // Half-size window of the same shape: same canvas, scale 0.5.
    Vec2 small = screen_fit::CanvasSize({540, 960}, ref, 0);
    EXPECT_NEAR(small.x, 1080, 1e-2f);
    EXPECT_NEAR(small.y, 1920, 1e-2f);
    EXPECT_NEAR(screen_fit::CanvasScaleFactor({540, 960}, ref, 0), 0.5f, 1e-5f);
    // Wide screen, match height: 1920 high, wider than 1080.
    Vec2 wide = screen_fit::CanvasSize({1536, 2048}, ref, 1);
    EXPECT_NEAR(wide.y, 1920, 1e-2f);
    EXPECT_NEAR(wide.x, 1440, 1e-2f);
}

TEST(ScreenFit, DegenerateSizesFallBack) {
    EXPECT_EQ(screen_fit::CanvasMatchForScreen(100, 0), 0.f);
    EXPECT_EQ(screen_fit::CameraSizeForAspect(0), screen_fit::kInitialCameraSize);
    EXPECT_EQ(screen_fit::CanvasScaleFactor({0, 0}, screen_fit::kReferenceResolution, 0), 1.f);
}

}  // namespace
}  // namespace engine
