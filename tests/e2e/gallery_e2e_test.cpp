// The interface gallery played through the real binary: taps act only after the press, a
// disabled button and a blocked button do nothing, the popup opens behind its blocker and
// closes in its hide listener, and every toast shows up in the state's "toasts".
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

#include "game_process.h"

namespace e2e {
namespace {

using nlohmann::json;

class GalleryE2E : public ::testing::Test {
protected:
    void SetUp() override {
        dir = std::filesystem::path(::testing::TempDir()) / ("tiletrio_gallery_" + std::to_string(::getpid()));
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    // The node named `name` in the tree answer, or null.
    static const json* FindNode(const json& n, const std::string& name) {
        if (n.is_object() && n.value("name", "") == name) return &n;
        const json* kids = nullptr;
        if (n.is_object() && n.contains("children")) kids = &n["children"];
        else if (n.is_array()) kids = &n;
        if (kids)
            for (const json& c : *kids)
                if (const json* f = FindNode(c, name)) return f;
        return nullptr;
    }

    std::filesystem::path dir;
};

TEST_F(GalleryE2E, ButtonsPopupAndToasts) {
    GameProcess game(dir, 1, {"--scene", "Gallery"});
    ASSERT_TRUE(game.IsRunning());
    game.Send("wait 1");
    json s = game.State();
    ASSERT_EQ(s.value("scene", ""), "Gallery");

    game.Send("tap btnDisabled");
    game.Send("wait 0.5");
    s = game.State();
    EXPECT_TRUE(s["toasts"].empty());
    EXPECT_TRUE(s["sounds"].empty()) << s["sounds"];

    game.Send("tap btnNormal");
    game.Send("wait 0.1");
    s = game.State();
    EXPECT_TRUE(s["toasts"].empty()) << "acts only after the press animation";
    EXPECT_EQ(s["sounds"], json::array({"click2"}));
    game.Send("wait 0.3");
    EXPECT_EQ(game.State()["toasts"], json::array({"Button tapped!"}));

    // The popup; a tap on another button during the press is refused, and once the popup is
    // up its dim layer keeps the screen below from being tapped.
    game.Send("tap btnPopup");
    game.Send("tap btnToasts");
    game.Send("wait 1");
    game.Send("tap btnToasts");
    game.Send("wait 1");
    s = game.State();
    EXPECT_EQ(s["toasts"], json::array({"Popup opened"}));
    const json tree = json::parse(game.Ask("tree"), nullptr, false);
    const json* popup = FindNode(tree, "GalleryPopup");
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(popup->value("active", false));
    const json* lock = FindNode(tree, "lockGroup");
    ASSERT_NE(lock, nullptr);
    EXPECT_FALSE(lock->value("active", true)) << "the blocker drops once the panel has shown";

    game.Send("tap btnClose");
    game.Send("wait 1");
    EXPECT_EQ(game.State()["toasts"], json::array({"Popup closed"}));
    const json after = json::parse(game.Ask("tree"), nullptr, false);
    ASSERT_NE(FindNode(after, "GalleryPopup"), nullptr);
    EXPECT_FALSE(FindNode(after, "GalleryPopup")->value("active", true));

    game.Send("tap btnToasts");
    game.Send("wait 0.4");
    EXPECT_EQ(game.State()["toasts"], json::array({"Not enough Coin!", "Buy Success!"}));
}

}  // namespace
}  // namespace e2e
