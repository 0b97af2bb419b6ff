// A new player's way through the game, by taps only: the launch's splash and loading scene,
// the menu, its play button, level 1 won, back to the menu, and the level select showing
// level 1 won with its stars and level 2 open, which a tap then plays.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "board_play.h"
#include "engine/pref_store.h"
#include "game_process.h"

namespace e2e {
namespace {

using nlohmann::json;
using namespace board_play;

class MenuE2E : public ::testing::Test {
protected:
    void SetUp() override {
        dir = std::filesystem::path(::testing::TempDir()) / ("tiletrio_menu_e2e_" + std::to_string(::getpid()));
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    void LevelSelectAfterLevelOne(GameProcess& game, int stars);
    std::filesystem::path dir;
};

TEST_F(MenuE2E, AFreshInstallPlaysLevelOneFromTheMenuComesHomeAndFindsLevelTwoOpen) {
    {
        GameProcess game(dir, 7, {});
        ASSERT_TRUE(game.IsRunning());
        game.Send("until scene == \"LoadScene\" 0.1");
        game.Send("frames 1");
        json s = game.State();
        ASSERT_FALSE(s.is_discarded()) << "the loading scene never came";
        EXPECT_EQ(s["coins"], 100) << "the loading scene did not read the data";
        EXPECT_TRUE(s["audio"]["musicPlaying"].get<bool>());
        game.Send("wait 1.5");
        EXPECT_EQ(game.State()["scene"], "LoadScene") << "the menu came before 2 s";
        game.Send("until scene == \"Menu\" 1");
        game.Send("wait 1.2");
        s = game.State();
        ASSERT_EQ(s["scene"], "Menu");
        EXPECT_EQ(s["menu"]["levelText"], "Level: 1");
        EXPECT_EQ(s["menu"]["chest"]["text"], "0/15");

        game.Send("tap btnPlay");
        game.Send("until gameState == \"PLAYING\" 10");
        s = game.State();
        ASSERT_EQ(s["scene"], "Play");
        EXPECT_EQ(s["level"], 1);
        ASSERT_EQ(PlayLevelOneLesson(game), 3);
        std::vector<json> events;
        ASSERT_EQ(PlayOut(game, events), "WIN");
        const json* win = FindEvent(events, "LogLevelWin");
        ASSERT_NE(win, nullptr);
        s = game.State();
        const int starsWon = s["stars"]["currStar"].get<int>();
        EXPECT_GT(starsWon, 0);
        // Home from the win popup, which records the level's stars and fills the chest. The
        // plain claim comes about a second in; the action panel after the reward panel has
        // hidden, its home button 2 s after that.
        game.Send("wait 1.5");
        ASSERT_EQ(game.State()["popups"], json::array({"WinPopup2"}));
        game.Send("tap btnClaim");
        game.Send("wait 3.5");
        game.Send("tap btnHome");
        game.Send("until scene == \"Menu\" 5");
        game.Send("wait 1.2");
        LevelSelectAfterLevelOne(game, starsWon);
    }
}

// The menu after level 1 was won: the level text, the chest, and the level select with level 1
// won with its stars, level 2 open, level 3 locked; a tap plays level 2.
void MenuE2E::LevelSelectAfterLevelOne(GameProcess& game, int stars) {
    json s = game.State();
    ASSERT_FALSE(s.is_discarded());
    EXPECT_EQ(s["menu"]["levelText"], "Level: 2");
    EXPECT_EQ(s["menu"]["chest"]["text"], std::to_string(stars) + "/15");
    game.Send("tap btnLevel");
    game.Send("until levelSelect.built == true 2");
    game.Send("wait 0.3");
    s = game.State();
    const json& cells = s["levelSelect"]["cells"];
    ASSERT_GE(cells.size(), 3u);
    EXPECT_EQ(cells[0]["name"], "Level1");
    EXPECT_EQ(cells[0]["look"], "won");
    EXPECT_EQ(cells[0]["stars"], stars);
    EXPECT_EQ(cells[1]["look"], "current");
    EXPECT_EQ(cells[2]["look"], "locked");
    EXPECT_EQ(s["levelSelect"]["stars"], std::to_string(stars) + "/3000");
    // A locked level takes no tap; the open one plays.
    game.Send("tap Level3");
    game.Send("wait 1");
    EXPECT_EQ(game.State()["scene"], "Menu");
    game.Send("tap Level2");
    game.Send("until scene == \"Play\" 3");
    game.Send("until gameState == \"PLAYING\" 10");
    s = game.State();
    EXPECT_EQ(s["scene"], "Play");
    EXPECT_EQ(s["level"], 2);
}

TEST_F(MenuE2E, TheLevelSelectScrollsByDragAndByTheScrollCommand) {
    GameProcess game(dir, 7, {"--scene", "Menu"});
    game.Send("wait 1.2");
    game.Send("tap btnLevel");
    game.Send("until levelSelect.built == true 2");
    game.Send("wait 0.3");
    // A flick: moves a frame apart, then the release; the grid coasts on.
    game.Send("press 540 1400");
    for (int y = 1300; y >= 900; y -= 100) {
        game.Send("move 540 " + std::to_string(y));
        game.Send("frames 1");
    }
    game.Send("release 540 900");
    const double released = game.State()["levelSelect"]["position"].get<double>();
    EXPECT_NEAR(released, 500, 1);
    game.Send("wait 2");
    json s = game.State();
    EXPECT_GT(s["levelSelect"]["position"].get<double>(), released + 300);
    EXPECT_EQ(s["popups"], json::array({"LevelPopup"})) << "the drag tapped a cell";
    game.Send("scroll scrollLevels 1000000");
    s = game.State();
    EXPECT_EQ(s["levelSelect"]["last"], 1000);
    EXPECT_EQ(s["levelSelect"]["position"], s["levelSelect"]["maxPosition"]);
    EXPECT_LE(s["levelSelect"]["cellCount"].get<int>(), 28) << "seven rows of four at most";
    game.Send("scroll Level990 -100000");
    EXPECT_EQ(game.State()["levelSelect"]["first"], 1);
}

TEST_F(MenuE2E, WinsFillTheChestWhichPulsesOpensAndStaysFullWhenClosedWithoutCollecting) {
    {
        engine::PrefStore store;
        ASSERT_TRUE(store.Open(dir));
        store.SetInt("chest_countStar", 14);
        ASSERT_TRUE(store.SaveNow());
    }
    GameProcess game(dir, 7, {});
    game.Send("until scene == \"Menu\" 5");
    game.Send("wait 1.2");
    json s = game.State();
    EXPECT_EQ(s["menu"]["chest"]["text"], "14/15");
    EXPECT_FALSE(s["menu"]["chest"]["tappable"].get<bool>());
    EXPECT_FALSE(s["menu"]["chest"]["pulsing"].get<bool>());
    game.Send("tap btnPlay");
    game.Send("until gameState == \"PLAYING\" 10");
    ASSERT_EQ(PlayLevelOneLesson(game), 3);
    std::vector<json> events;
    ASSERT_EQ(PlayOut(game, events), "WIN");
    game.Send("wait 1.5");
    game.Send("tap btnClaim");
    game.Send("wait 3.5");
    game.Send("tap btnHome");
    game.Send("until scene == \"Menu\" 5");
    game.Send("wait 1.2");
    s = game.State();
    EXPECT_EQ(s["menu"]["chest"]["text"], "15/15") << "the win's stars fill the chest, capped at 15";
    EXPECT_TRUE(s["menu"]["chest"]["tappable"].get<bool>());
    EXPECT_TRUE(s["menu"]["chest"]["pulsing"].get<bool>());
    game.Send("tap btnChest");
    game.Send("until popups contains \"ChestPopup\" 1");
    game.Send("wait 6.6");
    game.Send("tap btnClose");
    game.Send("wait 1.5");
    s = game.State();
    EXPECT_EQ(s["popups"], json::array());
    EXPECT_EQ(s["menu"]["chest"]["text"], "15/15") << "closing without collecting spent the stars";
    EXPECT_TRUE(s["menu"]["chest"]["tappable"].get<bool>());
}

}  // namespace
}  // namespace e2e
