// The renderer chosen for a display, remembered in the data folder: used again only on the same
// display, asked again when the display changed or the file is damaged.
#include "engine/render_choice.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <optional>

namespace {

namespace fs = std::filesystem;
using engine::RenderChoice;

// The key is one line of driver, server, name and mode. An empty server or name becomes a dash,
// and each line break inside a name becomes a space, so "bad\nname\r" leaves two spaces before
// 800x600.
TEST(RenderChoice, ADisplaysKeyNamesItsDriverServerNameAndMode) {
    EXPECT_EQ(engine::DisplayKey("x11", ":0", "DP-1", 2560, 1440, 144), "x11 :0 DP-1 2560x1440@144");
    EXPECT_EQ(engine::DisplayKey("wayland", "", "", 1920, 1080, 60), "wayland - - 1920x1080@60");
    // A name cannot break the file's lines.
    EXPECT_EQ(engine::DisplayKey("x11", ":1", "bad\nname\r", 800, 600, 0), "x11 :1 bad name  800x600@0");
}

// The text holds the key on its first line and the choice on its second. Both must match in full,
// otherwise the answer is nullopt.
TEST(RenderChoice, AChoiceIsReadBackOnlyForTheDisplayItWasMadeOn) {
    const std::string key = engine::DisplayKey("x11", ":0", "DP-1", 2560, 1440, 144);
    struct Case {
        const char* what;
        std::string text;
        std::optional<RenderChoice> expected;
    };
    // The key cut short ends in @14 instead of @144, so a comparison by prefix would wrongly
    // accept it. The binary text is given an explicit length because a plain C string would end at
    // its zero byte.
    const Case cases[] = {
        {"software, as written", engine::FormatRenderChoice(key, RenderChoice::Software), RenderChoice::Software},
        {"accelerated, as written", engine::FormatRenderChoice(key, RenderChoice::Accelerated),
         RenderChoice::Accelerated},
        {"written on Windows", key + "\r\nsoftware\r\n", RenderChoice::Software},
        {"without the last line end", key + "\nsoftware", RenderChoice::Software},
        {"another mode of the monitor", engine::FormatRenderChoice(engine::DisplayKey("x11", ":0", "DP-1", 1920, 1080, 60),
                                                                   RenderChoice::Software), std::nullopt},
        {"another X server", engine::FormatRenderChoice(engine::DisplayKey("x11", ":1", "DP-1", 2560, 1440, 144),
                                                        RenderChoice::Software), std::nullopt},
        {"another video driver", engine::FormatRenderChoice(engine::DisplayKey("wayland", ":0", "DP-1", 2560, 1440, 144),
                                                            RenderChoice::Accelerated), std::nullopt},
        {"an unknown choice", key + "\nvulkan\n", std::nullopt},
        {"the choice cut off", key + "\nsoft", std::nullopt},
        {"the key alone", key + "\n", std::nullopt},
        {"the key without its line end", key, std::nullopt},
        {"a key cut short", key.substr(0, key.size() - 1) + "\nsoftware\n", std::nullopt},
        {"empty", "", std::nullopt},
        {"binary", std::string("\xff\x00\nsoftware", 10), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(engine::ParseRenderChoice(c.text, key), c.expected);
    }
}

class RememberedRenderChoice : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test runs going on at the same time out of each other's folder.
        // Removing the folder first clears what an earlier run with the same id may have left.
        dir = fs::path(::testing::TempDir()) / ("tiletrio_render_choice_" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    fs::path dir;
};

TEST_F(RememberedRenderChoice, AChoiceWrittenIsReadBackWholeAndAnotherReplacesIt) {
    const std::string key = engine::DisplayKey("x11", ":0", "HDMI-1", 1920, 1080, 60);
    // The folder exists but holds no file yet. The empty text read back is one that
    // ParseRenderChoice answers with nullopt, so a first start needs no case of its own.
    EXPECT_EQ(engine::ReadRememberedRenderChoice(dir), "");
    engine::RememberRenderChoice(dir, key, RenderChoice::Software);
    EXPECT_EQ(engine::ParseRenderChoice(engine::ReadRememberedRenderChoice(dir), key), RenderChoice::Software);
    // The key stays the same, so only the choice read back can show that the second write took the
    // first one's place.
    engine::RememberRenderChoice(dir, key, RenderChoice::Accelerated);
    EXPECT_EQ(engine::ParseRenderChoice(engine::ReadRememberedRenderChoice(dir), key), RenderChoice::Accelerated);
    // Nothing is left beside it: the file was replaced in one rename.
    int files = 0;
    // Every entry counts, so a temporary file left by either write would make this 2.
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir)) ++files;
    EXPECT_EQ(files, 1);
    // A folder in the file's place is neither read nor written over.
    fs::remove(engine::RenderChoiceFile(dir));
    // The file had to be removed first, since a directory cannot be created where a regular file
    // stands.
    fs::create_directories(engine::RenderChoiceFile(dir));
    EXPECT_EQ(engine::ReadRememberedRenderChoice(dir), "");
    // This write cannot succeed, and it must return without throwing, as an exception here would
    // fail the test.
    engine::RememberRenderChoice(dir, key, RenderChoice::Software);
    EXPECT_TRUE(fs::is_directory(engine::RenderChoiceFile(dir)));
}

}  // namespace
