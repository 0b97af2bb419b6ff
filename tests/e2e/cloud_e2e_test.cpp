// Two devices and one cloud, each device a real game process with a data folder of its own,
// the cloud the real service: the first device switches the cloud save on, wins level 1 and makes
// a transfer code; the second claims the code and, once the player says yes, holds the first's
// level and coins. Both play on; the one that saves later meets the other's save and the player
// chooses which progress to keep.
#include <cstdlib>
#include <filesystem>

#include <gtest/gtest.h>

#include "e2e/board_play.h"
#include "e2e/game_process.h"
#include "support/service_process.h"

namespace {

using e2e::GameProcess;
using nlohmann::json;
namespace fs = std::filesystem;

void ToMenu(GameProcess& game) {
    game.Send("until scene == \"Menu\" 5");
    game.Send("wait 1.2");
}

void OpenCloudPopup(GameProcess& game) {
    game.Send("tap btnSetting");
    game.Send("wait 1");
    game.Send("tap btnCloud");
    game.Send("until popups contains \"CloudPopup\" 2");
    game.Send("wait 0.8");
}

// Waits for the choice popup asking `choice` ("LINK", "CONFLICT") to be open and at rest; the state.
json AwaitChoice(GameProcess& game, const std::string& choice, int seconds) {
    game.Send("until cloud.choice == \"" + choice + "\" " + std::to_string(seconds));
    game.Send("until popups contains \"CloudChoicePopup\" 2");
    game.Send("wait 0.6");
    return game.State();
}

void CloseCloudPopup(GameProcess& game) {
    game.Send("tap CloudPopup/popup/btnClose");
    game.Send("wait 1");
}

TEST(CloudE2E, ATransferCodeCarriesProgressToASecondDeviceAndALaterSaveAsksWhichToKeep) {
    const fs::path dir = fs::temp_directory_path() / ("tiletrio-cloud-e2e-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    {
        // The games and the service end (their destructors) before their folder goes.
        cloud_test::ServiceProcess service;
        std::string error;
        ASSERT_TRUE(service.Start(CLOUD_BINARY, {"--db", "sqlite:" + (dir / "cloud.db").string()}, error)) << error;
        setenv("TILETRIO_CLOUD_ADDRESS", ("http://127.0.0.1:" + std::to_string(service.Port())).c_str(), 1);

        GameProcess first(dir / "first", 7, {});
        ASSERT_TRUE(first.IsRunning());
        ToMenu(first);
        EXPECT_EQ(first.State()["cloud"]["status"], "OFF");
        OpenCloudPopup(first);
        first.Send("tap btnSwitch");
        first.Send("until cloud.status == \"SYNCED\" 3");
        EXPECT_EQ(first.State()["cloud"]["version"], 1);
        CloseCloudPopup(first);
        first.Send("wait 1");

        // Level 1 won and its coins claimed: the progress the second device must find.
        first.Send("tap btnPlay");
        first.Send("until gameState == \"PLAYING\" 10");
        ASSERT_EQ(e2e::board_play::PlayLevelOneLesson(first), 3);
        std::vector<json> events;
        ASSERT_EQ(e2e::board_play::PlayOut(first, events), "WIN");
        first.Send("wait 1.5");
        first.Send("tap btnClaim");
        first.Send("wait 3.5");
        first.Send("tap btnHome");
        ToMenu(first);
        // Uploads come at most every 10 s of the game's time.
        first.Send("until cloud.status == \"SYNCED\" 12");
        json s = first.State();
        ASSERT_EQ(s["cloud"]["status"], "SYNCED");
        const int coins = s["coins"];
        ASSERT_NE(coins, 100);
        ASSERT_EQ(s["menu"]["levelText"], "Level: 2");

        OpenCloudPopup(first);
        first.Send("tap btnGetCode");
        first.Send("until cloud.code != \"\" 2");
        const std::string code = first.State()["cloud"]["code"];
        ASSERT_EQ(code.size(), 9u) << code;
        CloseCloudPopup(first);

        GameProcess second(dir / "second", 8, {});
        ASSERT_TRUE(second.IsRunning());
        ToMenu(second);
        OpenCloudPopup(second);
        second.Send("tap btnEnterCode");
        second.Send("wait 0.3");
        second.Send("type " + code);
        second.Send("tap btnLink");
        s = AwaitChoice(second, "LINK", 2);
        ASSERT_EQ(s["cloud"]["choice"], "LINK");
        EXPECT_EQ(s["coins"], 100) << "nothing replaced before the player said yes";
        second.Send("tap btnUseCloud");
        second.Send("until cloud.status == \"SYNCED\" 3");
        ToMenu(second);
        s = second.State();
        EXPECT_EQ(s["coins"], coins);
        EXPECT_EQ(s["menu"]["levelText"], "Level: 2");
        EXPECT_TRUE(s["cloud"]["on"].get<bool>());
        const int linkedVersion = s["cloud"]["version"];

        // Both play on (a switch in the settings is a save like any other); the first saves first.
        first.Send("tap btnSetting");
        first.Send("wait 1");
        first.Send("tap btnMusic");
        first.Send("wait 0.5");
        first.Send("until cloud.version > " + std::to_string(linkedVersion) + " 12");
        EXPECT_EQ(first.State()["cloud"]["status"], "SYNCED");

        second.Send("tap btnSetting");
        second.Send("wait 1");
        second.Send("tap btnSound");
        second.Send("wait 0.5");
        second.Send("tap SettingPopup/popup/btnClose");
        s = AwaitChoice(second, "CONFLICT", 12);
        ASSERT_EQ(s["cloud"]["choice"], "CONFLICT");
        // Keeping this device's progress sends it over the cloud's.
        second.Send("tap btnKeep");
        second.Send("until cloud.status == \"SYNCED\" 3");
        s = second.State();
        EXPECT_EQ(s["cloud"]["version"], linkedVersion + 2);
        EXPECT_EQ(s["cloud"]["choice"], "NONE");
    }
    fs::remove_all(dir);
}

}  // namespace
