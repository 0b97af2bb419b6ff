// The desktop window's size: most of the display's height at 9:16 on a first launch, the size
// the player gave it on the next ones, a damaged or impossible remembered size ignored.
#include "engine/window_size.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

#include "engine/window.h"

namespace {

namespace fs = std::filesystem;
using engine::WindowSize;

TEST(WindowSize, TheFirstWindowTakesMostOfTheDisplaysHeightAtNineBySixteen) {
    struct Case {
        const char* what;
        int usableW, usableH;
        WindowSize expected;
    };
    const Case cases[] = {
        {"a full HD monitor under its task bar", 1920, 1040, {526, 936}},
        {"a 4K monitor", 3840, 2112, {1068, 1900}},
        {"a laptop", 1366, 728, {368, 655}},
        {"a portrait monitor: the width decides", 600, 1900, {600, 1066}},
        {"a tiny display keeps the smallest window", 200, 300, {180, 320}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const WindowSize s = engine::DefaultWindowSize(c.usableW, c.usableH);
        EXPECT_EQ(s, c.expected);
        if (s.width > engine::kMinWindowSize.width) {
            EXPECT_NEAR(float(s.width) / float(s.height), 9.0f / 16.0f, 0.005f);
            EXPECT_LE(s.height, c.usableH);
            EXPECT_LE(s.width, c.usableW);
        }
    }
}

TEST(WindowSize, ARememberedSizeIsUsedOnlyWhenItIsWholeAndFitsTheDisplay) {
    struct Case {
        const char* text;
        std::optional<WindowSize> expected;
    };
    const Case cases[] = {
        {"600 1000\n", WindowSize{600, 1000}},
        {"600 1000", WindowSize{600, 1000}},
        {"1000 600\r\n", WindowSize{1000, 600}},  // the player's shape, bars beside the game
        {"1920 1040", WindowSize{1920, 1040}},
        {"1921 1040", std::nullopt},               // larger than the display
        {"179 500", std::nullopt},                 // below the smallest window
        {"600", std::nullopt},
        {"600 x", std::nullopt},
        {"-600 1000", std::nullopt},
        {"600  1000", std::nullopt},
        {"6000000000 1000", std::nullopt},
        {"", std::nullopt},
        {"\xff\xfe", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(engine::ParseWindowSize(c.text, 1920, 1040), c.expected);
    }
}

class RememberedWindow : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::path(::testing::TempDir()) / ("tiletrio_window_" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    fs::path dir;
};

TEST_F(RememberedWindow, ASizeWrittenIsReadBackAndNothingIsReadWhenNoneWasWritten) {
    EXPECT_EQ(engine::ReadRememberedWindowSize(dir), "");
    engine::RememberWindowSize(dir, {612, 1088});
    EXPECT_EQ(engine::ReadRememberedWindowSize(dir), "612 1088\n");
    EXPECT_EQ(engine::ParseWindowSize(engine::ReadRememberedWindowSize(dir), 1920, 1200), (WindowSize{612, 1088}));
    // A folder in the file's place is refused, not read.
    fs::remove(engine::WindowSizeFile(dir));
    fs::create_directories(engine::WindowSizeFile(dir));
    EXPECT_EQ(engine::ReadRememberedWindowSize(dir), "");
}

TEST_F(RememberedWindow, TheDesktopWindowOpensAtTheRememberedSizeAndHeadlessIgnoresIt) {
    // The off-screen video driver (asked for by name) stands in for a display; drawing in
    // software keeps the GPU drivers (and what they keep for the process) out of the test.
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_RENDER_DRIVER", "software", 1);
    setenv("SDL_FRAMEBUFFER_ACCELERATION", "0", 1);
    auto made = engine::Window::Create(false, "300 500\n");
    if (!made.window) GTEST_SKIP() << "no off-screen display: " << made.error;
    auto size = made.window->RestorableSize();
    ASSERT_TRUE(size.has_value());
    EXPECT_EQ(*size, (WindowSize{300, 500}));
    made.window.reset();

    auto headless = engine::Window::Create(true, "300 500\n");
    ASSERT_TRUE(headless.window) << headless.error;
    EXPECT_EQ(headless.window->Width(), 1080);
    EXPECT_EQ(headless.window->Height(), 1920);
    EXPECT_FALSE(headless.window->RestorableSize().has_value());
}

}  // namespace
