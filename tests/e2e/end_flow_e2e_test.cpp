// The level's end played through the automation interface from a fresh data folder, the way a
// player goes: win a level, claim, go on to the next; lose, revive for coins, lose again,
// restart; pause, switch the sound off (and find it still off after a restart), continue.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>

#include "game_process.h"

namespace e2e {
namespace {

using nlohmann::json;

class EndFlowE2E : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir = std::filesystem::path(::testing::TempDir()) /
              ("tiletrio_endflow_" + std::to_string(::getpid()) + "_" + info->name());
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    static std::vector<json> FreeTiles(const json& s) {
        std::vector<json> out;
        for (const json& t : s["board"]["tiles"])
            if (t["touchable"].get<bool>() && !t["covered"].get<bool>()) out.push_back(t);
        return out;
    }
    static std::map<int, int> TrayKinds(const json& s) {
        std::map<int, int> n;
        for (const json& t : s["tray"]) ++n[t["kind"].get<int>()];
        return n;
    }
    // To win: the free tile that best completes a triple. To lose: a free tile of a kind the
    // tray holds least of, so that no triple forms.
    static std::string Pick(const json& s, bool toWin) {
        const auto tray = TrayKinds(s);
        std::map<int, int> free;
        const auto tiles = FreeTiles(s);
        for (const json& t : tiles) ++free[t["kind"].get<int>()];
        std::string best;
        int bestScore = -1 << 30;
        for (const json& t : tiles) {
            const int k = t["kind"].get<int>();
            const int inTray = tray.count(k) ? tray.at(k) : 0;
            const int score = toWin ? inTray * 100 + (inTray + free[k] >= 3 ? 50 : 0) + free[k] : -inTray * 100 - free[k];
            if (score > bestScore) {
                bestScore = score;
                best = t["name"].get<std::string>();
            }
        }
        return best;
    }
    // Plays until the level ends; returns "WIN" or "LOSE".
    static std::string PlayUntilEnd(GameProcess& game, bool toWin, json* last = nullptr, int maxTaps = 400) {
        for (int i = 0; i < maxTaps; ++i) {
            json s = game.State();
            if (last) *last = s;
            if (s.is_discarded()) return "<no answer>";
            const std::string state = s["gameState"];
            if (state == "WIN" || state == "LOSE") return state;
            if (state != "PLAYING") {
                game.Send("wait 0.5");
                continue;
            }
            const std::string tile = Pick(s, toWin);
            if (tile.empty()) {
                game.Send("wait 0.5");
                continue;
            }
            game.Send("tap " + tile);
            game.Send(toWin ? "wait 0.6" : "wait 0.4");
        }
        return "<too many taps>";
    }
    static bool Contains(const json& list, const std::string& value) {
        for (const json& v : list)
            if (v == value) return true;
        return false;
    }

    std::filesystem::path dir;
};

TEST_F(EndFlowE2E, WinClaimAndGoOnToTheNextLevel) {
    GameProcess game(dir, 11, {"--scene", "Play", "--level", "7"});
    ASSERT_TRUE(game.IsRunning());
    game.Send("until gameState == \"PLAYING\" 10");
    ASSERT_EQ(PlayUntilEnd(game, true), "WIN");
    json s = game.State();
    EXPECT_EQ(s["popups"], json::array({"WinPopup2"}));
    const int stars = s["stars"]["currStar"];
    const int reward = stars == 3 ? 5 : stars == 2 ? 3 : stars == 1 ? 2 : 0;
    const int coins = s["coins"];
    // The stars pop in with their sound, then the claims come.
    game.Send("wait 1.2");
    s = game.State();
    int pops = 0;
    for (const json& snd : s["sounds"]) pops += snd == "winstarPop";
    EXPECT_EQ(pops, stars);
    EXPECT_FALSE(Contains(s["sounds"], "win"));
    // No video network: the x-reward says so and pays nothing.
    game.Send("tap btnClaimxReward");
    game.Send("wait 0.5");
    s = game.State();
    EXPECT_TRUE(Contains(s["toasts"], "No Video Available!"));
    EXPECT_EQ(s["coins"], coins);
    game.Send("tap btnClaim");
    game.Send("wait 0.3");
    game.Send("tap btnClaim");  // a second tap lands on the blocker
    game.Send("wait 1");
    s = game.State();
    EXPECT_EQ(s["coins"], coins + reward);
    game.Send("tap btnNextLevel");
    game.Send("until gameState == \"PLAYING\" 10");
    s = game.State();
    EXPECT_EQ(s["scene"], "Play");
    EXPECT_EQ(s["level"], 8);
    EXPECT_EQ(s["popups"], json::array());
    EXPECT_EQ(s["coins"], coins + reward);
}

TEST_F(EndFlowE2E, LoseReviveWithCoinsLoseAgainAndRestart) {
    GameProcess game(dir, 5, {"--scene", "Play", "--level", "9"});
    ASSERT_TRUE(game.IsRunning());
    game.Send("until gameState == \"PLAYING\" 10");
    ASSERT_EQ(PlayUntilEnd(game, false), "LOSE");
    json s = game.State();
    EXPECT_EQ(s["popups"], json::array({"LosePopup2"}));
    EXPECT_EQ(s["coins"], 100);  // a fresh player
    EXPECT_EQ(s["tray"].size(), 7u);
    game.Send("wait 0.5");
    game.Send("tap btnContinue_Coin");
    game.Send("wait 0.3");
    game.Send("tap btnContinue_Coin");  // again while the panel hides: charged and revived once
    game.Send("wait 1.5");
    s = game.State();
    EXPECT_EQ(s["coins"], 0);
    EXPECT_EQ(s["gameState"], "PLAYING");
    EXPECT_EQ(s["tray"].size(), 0u);
    EXPECT_EQ(s["popups"], json::array());
    ASSERT_EQ(PlayUntilEnd(game, false, &s), "LOSE");
    EXPECT_TRUE(Contains(s["sounds"], "game_over"));
    game.Send("wait 0.3");
    s = game.State();
    EXPECT_EQ(s["popups"], json::array({"LosePopup2"}));
    // No second revive: restart at once. Restart chooses its level as every start does: the
    // stored current level, which for this fresh player is still the first.
    game.Send("tap btnRestart");
    game.Send("until gameState == \"PLAYING\" 10");
    s = game.State();
    EXPECT_EQ(s["level"], 1);
    EXPECT_EQ(s["gameState"], "PLAYING") << s.dump();
    EXPECT_EQ(s["tray"].size(), 0u);
    EXPECT_EQ(s["popups"], json::array());
    EXPECT_EQ(s["coins"], 0);
}

TEST_F(EndFlowE2E, PauseSwitchSoundOffContinueAndItStaysOff) {
    {
        GameProcess game(dir, 3, {"--scene", "Play", "--level", "8"});
        ASSERT_TRUE(game.IsRunning());
        game.Send("until gameState == \"PLAYING\" 10");
        game.State();
        game.Send("tap btnPause");
        game.Send("wait 1");
        json s = game.State();
        EXPECT_EQ(s["gameState"], "PAUSE");
        EXPECT_EQ(s["popups"], json::array({"PausePopup2"}));
        EXPECT_TRUE(Contains(s["sounds"], "sfx_popup"));
        game.Send("tap btnSound");
        game.Send("wait 0.5");
        game.Send("tap btnClose");
        game.Send("wait 1");
        s = game.State();
        EXPECT_EQ(s["gameState"], "PLAYING");
        EXPECT_EQ(s["popups"], json::array());
        game.Send("tap " + Pick(s, true));
        game.Send("wait 0.6");
        s = game.State();
        EXPECT_EQ(s["tray"].size(), 1u);
        EXPECT_EQ(s["sounds"], json::array()) << "sound is off: nothing plays";
    }
    // The switch was stored: a new launch on the same data plays silently too.
    GameProcess game(dir, 3, {"--scene", "Play", "--level", "8"});
    game.Send("until gameState == \"PLAYING\" 10");
    json s = game.State();
    EXPECT_EQ(s["sounds"], json::array());
    game.Send("tap " + Pick(s, true));
    game.Send("wait 0.6");
    s = game.State();
    EXPECT_EQ(s["tray"].size(), 1u);
    EXPECT_EQ(s["sounds"], json::array());
}

}  // namespace
}  // namespace e2e
