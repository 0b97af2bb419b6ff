// Two devices and one cloud, each device a real game process with a data folder of its own,
// the cloud the real service: the first device switches the cloud save on, wins level 1 and makes
// a transfer code; the second claims the code and, once the player says yes, holds the first's
// level and coins. Both play on; the one that saves later meets the other's save and the player
// chooses which progress to keep. Then the edges of a save: the largest a player can have goes up
// whole, and one the cloud refuses is shown refused and waits for the next change.
#include <climits>
#include <cstdlib>
#include <fstream>
#include <filesystem>

#include <gtest/gtest.h>
#include <httplib.h>

#include "data/config.h"
#include "data/level_stars.h"
#include "e2e/board_play.h"
#include "e2e/game_process.h"
#include "engine/pref_store.h"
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

// A data folder holding a player's progress before the game first starts there.
void WriteProgress(const fs::path& dir, const std::function<void(engine::PrefStore&)>& fill) {
    engine::PrefStore store;
    ASSERT_TRUE(store.Open(dir));
    fill(store);
    store.Save();
    store.Close();
}

// The store's values of a data folder as the game left it.
json StoredValues(const fs::path& dir) {
    engine::PrefStore store;
    EXPECT_TRUE(store.Open(dir));
    json values = json::object();
    for (const auto& [key, value] : store.Values()) std::visit([&, &k = key](const auto& v) { values[k] = v; }, value);
    store.Close();
    return values;
}

json WithoutCloudKeys(const json& values) {
    json out = json::object();
    for (const auto& [key, value] : values.items())
        if (key.rfind("cloud", 0) != 0) out[key] = value;
    return out;
}

// Switches the cloud save on in the popup and waits until the status is the one given.
json SwitchOn(GameProcess& game, const std::string& status) {
    ToMenu(game);
    OpenCloudPopup(game);
    game.Send("tap btnSwitch");
    game.Send("until cloud.status == \"" + status + "\" 5");
    game.Send("wait 0.5");
    return game.State();
}

class CloudEdgesE2E : public testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("tiletrio-cloud-edges-" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        std::string error;
        ASSERT_TRUE(service_.Start(CLOUD_BINARY, {"--db", "sqlite:" + (dir_ / "cloud.db").string()}, error,
                                   (dir_ / "access.log").string()))
            << error;
        setenv("TILETRIO_CLOUD_ADDRESS", ("http://127.0.0.1:" + std::to_string(service_.Port())).c_str(), 1);
    }
    void TearDown() override {
        service_.Kill();
        fs::remove_all(dir_);
    }
    // Uploads the service has answered, by status, once its access log holds at least `atLeast`
    // of them: the service writes a request's line after its answer, so the game may have read
    // the answer first. Bounded by tries.
    std::map<int, int> Uploads(int atLeast) {
        std::map<int, int> byStatus;
        for (int attempt = 0; attempt < 200; ++attempt) {
            byStatus.clear();
            int total = 0;
            std::ifstream log(dir_ / "access.log");
            for (std::string line; std::getline(log, line);) {
                const json entry = json::parse(line, nullptr, false);
                if (entry.is_object() && entry["method"] == "PUT" && entry["path"] == "/v1/save") {
                    ++byStatus[entry["status"]];
                    ++total;
                }
            }
            if (total >= atLeast) break;
            usleep(10000);
        }
        return byStatus;
    }
    fs::path dir_;
    cloud_test::ServiceProcess service_;
};

TEST_F(CloudEdgesE2E, APlayerWithEveryLevelWonAndEveryCounterFullSyncsWhole) {
    LevelStarMap all;
    for (int level = 1; level <= Config::MAX_LEVEL; ++level) all.Set(level, 3);
    const std::string levelStar = EncodeLevelStars(all);
    const fs::path device = dir_ / "device";
    WriteProgress(device, [&](engine::PrefStore& store) {
        store.SetString(Config::LEVEL_STAR, levelStar);
        store.SetInt(Config::CURR_LEVEL, Config::MAX_LEVEL + 1);
        for (std::string_view key : {Config::COIN, Config::DAILY_VIDEOCOIN_COUNT, Config::DAILY_FREECOIN,
                                     Config::DAILY_VIDEOCOIN, Config::DAILY_FREEREVIVE})
            store.SetInt(key, INT_MAX);
        for (std::string_view key : {"UNDO", "SUGGEST", "SHUFFLE"}) store.SetInt(key, INT_MAX);
        for (std::string_view key : {Config::TUT_1, Config::TUT_2, Config::TUT_3, Config::TUT_4, Config::RATE,
                                     std::string_view("TUT_NEXTLEVEL_LEVEL1"), std::string_view("TUT_TOUCHSPIN_LEVEL5")})
            store.SetInt(key, 1);
        store.SetInt(Config::CHEST_STAR, Config::CHEST_STAR_MAX);
        store.SetString(Config::CHEST_REWARDS, "UNDO_2147483647,SUGGEST_2147483647,SHUFFLE_2147483647");
        store.SetString(Config::SPIN_LASTTIME, "2147483647");
    });
    json shown;
    {
        GameProcess game(device, 9, {});
        ASSERT_TRUE(game.IsRunning());
        shown = SwitchOn(game, "SYNCED");
        ASSERT_EQ(shown["cloud"]["status"], "SYNCED") << shown["cloud"].dump();
        EXPECT_EQ(shown["cloud"]["version"], 1);
    }
    // The cloud holds exactly what the device holds, the whole "levelStar" of 7 894 bytes with it.
    const json stored = StoredValues(device);
    httplib::Client client("127.0.0.1", service_.Port());
    auto res = client.Get("/v1/save", {{"Authorization", "Bearer " + stored["cloudToken"].get<std::string>()}});
    ASSERT_TRUE(res);
    ASSERT_EQ(res->status, 200) << res->body;
    const json cloud = json::parse(res->body);
    EXPECT_EQ(cloud["version"], 1);
    EXPECT_EQ(cloud["save"]["levelStar"], levelStar);
    EXPECT_EQ(levelStar.size(), 7894u);
    EXPECT_EQ(cloud["save"]["coin"], INT_MAX);
    EXPECT_EQ(cloud["save"], WithoutCloudKeys(stored));
    EXPECT_EQ(Uploads(1), (std::map<int, int>{{200, 1}}));
}

TEST_F(CloudEdgesE2E, ASaveTheCloudRefusesShowsTheReasonAndGoesUpAgainOnlyWhenTheProgressChanges) {
    // A key of 65 characters (130 bytes of UTF-8) found in the device's store.
    std::string longKey;
    for (int i = 0; i < 65; ++i) longKey += "\u00e9";
    const fs::path device = dir_ / "device";
    WriteProgress(device, [&](engine::PrefStore& store) {
        store.SetInt(longKey, 1);
        store.SetInt(Config::COIN, 250);
    });
    GameProcess game(device, 10, {});
    ASSERT_TRUE(game.IsRunning());
    json s = SwitchOn(game, "REFUSED");
    ASSERT_EQ(s["cloud"]["status"], "REFUSED") << s["cloud"].dump();
    EXPECT_EQ(s["cloud"]["reason"], "keys are 1 to 64 characters");
    EXPECT_EQ(s["cloud"]["message"], "The cloud refused this save: keys are 1 to 64 characters");
    EXPECT_EQ(Uploads(1), (std::map<int, int>{{400, 1}}));

    // Half a minute of the game's time: nothing goes up, and the status never says synced.
    for (int second = 0; second < 30; ++second) {
        game.Send("wait 1");
        ASSERT_EQ(game.State()["cloud"]["status"], "REFUSED") << "second " << second;
    }
    EXPECT_EQ(Uploads(1), (std::map<int, int>{{400, 1}}));

    // A switch in the settings is a save like any other: it goes up, and is refused again.
    CloseCloudPopup(game);
    game.Send("tap btnSetting");
    game.Send("wait 1");
    game.Send("tap btnMusic");
    for (int step = 0; step < 24; ++step) {
        game.Send("wait 0.5");
        ASSERT_NE(game.State()["cloud"]["status"], "SYNCED") << "after " << (step + 1) * 0.5 << " s";
    }
    s = game.State();
    EXPECT_EQ(s["cloud"]["status"], "REFUSED");
    EXPECT_EQ(Uploads(2), (std::map<int, int>{{400, 2}}));
    EXPECT_EQ(s["cloud"]["version"], 0) << "nothing recorded as synced";
}

}  // namespace
