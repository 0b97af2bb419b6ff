// The level's end played through the automation interface from a fresh data folder, the way a
// player goes: win a level, claim, go on to the next; lose, revive for coins, lose again,
// restart; pause, switch the sound off (and find it still off after a restart), continue.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>

#include "engine/pref_store.h"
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
    game.Send("ads none");  // no ads to show: no video for the x-reward, no interstitial at next level
    game.Send("until gameState == \"PLAYING\" 10");
    json atWin;
    ASSERT_EQ(PlayUntilEnd(game, true, &atWin), "WIN");
    json s = game.State();
    EXPECT_EQ(s["popups"], json::array({"WinPopup2"}));
    // The popup opens with the win sound (heard by the state that saw the win, or the next).
    EXPECT_TRUE(Contains(atWin["sounds"], "win") || Contains(s["sounds"], "win"));
    const int stars = s["stars"]["currStar"];
    const int reward = stars == 3 ? 5 : stars == 2 ? 3 : stars == 1 ? 2 : 0;
    const int coins = s["coins"];
    // The stars pop in with their sound, then the claims come.
    game.Send("wait 1.2");
    s = game.State();
    int pops = 0;
    for (const json& snd : s["sounds"]) pops += snd == "winstarPop";
    EXPECT_EQ(pops, stars);
    // No video to show: the x-reward says so and pays nothing.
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
    // No second revive: restart at once. Restart plays the level being played, the ninth, though
    // the stored level of this fresh player is still the first.
    game.Send("tap btnRestart");
    game.Send("until gameState == \"PLAYING\" 10");
    s = game.State();
    EXPECT_EQ(s["level"], 9);
    EXPECT_EQ(s["gameState"], "PLAYING") << s.dump();
    EXPECT_EQ(s["tray"].size(), 0u);
    EXPECT_EQ(s["popups"], json::array());
    EXPECT_EQ(s["coins"], 0);
}

// The pause popup closed while the rate popup it opened fades in: play resumes when the rate
// popup, the last one, closes, and the level answers taps and the pause button again.
TEST_F(EndFlowE2E, PauseClosedUnderTheRatePopupsFadeInPlaysOnWhenTheRatePopupCloses) {
    GameProcess game(dir, 1, {"--scene", "Play", "--level", "8"});
    ASSERT_TRUE(game.IsRunning());
    game.Send("until gameState == \"PLAYING\" 10");
    game.Send("tap btnPause");
    game.Send("wait 1");
    game.Send("tap btnRate");
    game.Send("frames 15");
    game.Send("tap-at 945 630");  // the pause popup's close button
    game.Send("wait 2");
    json s = game.State();
    EXPECT_EQ(s["popups"], json::array({"RatePopup"}));
    EXPECT_NE(s["gameState"], "PLAYING");
    game.Send("tap RatePopup/popup/btnClose");
    game.Send("wait 2");
    s = game.State();
    EXPECT_EQ(s["popups"], json::array());
    EXPECT_EQ(s["gameState"], "PLAYING");
    game.Send("tap " + Pick(s, true));
    game.Send("wait 0.6");
    s = game.State();
    EXPECT_EQ(s["tray"].size(), 1u);
    game.Send("tap btnPause");
    game.Send("wait 1");
    EXPECT_EQ(game.State()["gameState"], "PAUSE");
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


// ---- The popups' video buttons and interstitials through the simulated ad networks ----------

TEST_F(EndFlowE2E, ADoubledWinClaimPaysWhenTheVideoIsWatchedAndNothingWhenSkipped) {
    for (bool watch : {true, false}) {
        SCOPED_TRACE(watch ? "watched" : "skipped");
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        GameProcess game(dir, 11, {"--scene", "Play", "--level", "7"});
        ASSERT_TRUE(game.IsRunning());
        if (!watch) game.Send("ads reward skip");
        game.Send("until gameState == \"PLAYING\" 10");
        ASSERT_EQ(PlayUntilEnd(game, true), "WIN");
        json s = game.State();
        const int stars = s["stars"]["currStar"];
        const int reward = stars == 3 ? 5 : stars == 2 ? 3 : stars == 1 ? 2 : 0;
        const int coins = s["coins"];
        game.Send("wait 1.2");
        game.Send("until ads.loaded.rewarded == true 3");
        game.Send("tap btnClaimxReward");
        // The button acts once its press animation is over; the video comes up then.
        game.Send("until ads.onScreen == \"rewarded\" 2");
        s = game.State();
        EXPECT_EQ(s["ads"]["onScreen"], "rewarded");
        EXPECT_EQ(s["coins"], coins) << "nothing paid while the video plays";
        game.Send("until ads.onScreen == \"none\" 8");
        game.Send("wait 1");
        s = game.State();
        EXPECT_EQ(s["ads"]["rewardPending"], false);
        if (watch) {
            const int paid = s["coins"].get<int>() - coins;
            EXPECT_TRUE(paid >= 2 * reward && paid <= 5 * reward && paid % reward == 0) << "paid " << paid;
            EXPECT_FALSE(Contains(s["toasts"], "Claim Reward Fail!"));
        } else {
            EXPECT_EQ(s["coins"], coins);
            EXPECT_TRUE(Contains(s["toasts"], "Claim Reward Fail!"));
            // The plain claim still pays.
            game.Send("tap btnClaim");
            game.Send("wait 1");
            s = game.State();
            EXPECT_EQ(s["coins"], coins + reward);
        }
    }
}

TEST_F(EndFlowE2E, AVideoReviveRevivesWhenWatchedAndSaysSoWhenSkipped) {
    for (bool watch : {true, false}) {
        SCOPED_TRACE(watch ? "watched" : "skipped");
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        GameProcess game(dir, 5, {"--scene", "Play", "--level", "9"});
        ASSERT_TRUE(game.IsRunning());
        if (!watch) game.Send("ads reward skip");
        game.Send("until gameState == \"PLAYING\" 10");
        ASSERT_EQ(PlayUntilEnd(game, false), "LOSE");
        game.Send("wait 0.5");
        game.Send("tap btnContinue_Video");
        game.Send("until ads.onScreen == \"rewarded\" 2");
        json s = game.State();
        EXPECT_EQ(s["ads"]["onScreen"], "rewarded");
        game.Send("until ads.onScreen == \"none\" 8");
        game.Send("wait 1.5");
        s = game.State();
        EXPECT_EQ(s["coins"], 100) << "a video revive costs no coins";
        bool logged = false;
        for (const json& e : s["events"])
            logged |= e["name"] == "AdsManager" && e["data"]["Action"] == "DailyFreeRevive";
        if (watch) {
            EXPECT_EQ(s["gameState"], "PLAYING");
            EXPECT_EQ(s["tray"].size(), 0u);
            EXPECT_EQ(s["popups"], json::array());
            EXPECT_TRUE(logged);
        } else {
            EXPECT_EQ(s["gameState"], "LOSE");
            EXPECT_EQ(s["popups"], json::array({"LosePopup2"}));
            EXPECT_TRUE(Contains(s["toasts"], "Revive Fail!"));
            EXPECT_FALSE(logged);
            // The popup takes taps again: the coin revive works.
            game.Send("tap btnContinue_Coin");
            game.Send("wait 1.5");
            s = game.State();
            EXPECT_EQ(s["gameState"], "PLAYING");
        }
    }
}

TEST_F(EndFlowE2E, WithAdsNoneEveryVideoButtonSaysNoVideoAndNothingWaits) {
    GameProcess game(dir, 5, {"--scene", "Play", "--level", "9"});
    ASSERT_TRUE(game.IsRunning());
    game.Send("until ads.loaded.rewarded == true 3");
    game.Send("ads none");
    game.Send("until gameState == \"PLAYING\" 10");
    ASSERT_EQ(PlayUntilEnd(game, false), "LOSE");
    game.Send("wait 0.5");
    game.Send("tap btnContinue_Video");
    game.Send("wait 0.3");
    json s = game.State();
    EXPECT_TRUE(Contains(s["toasts"], "No Video Available!"));
    EXPECT_EQ(s["ads"]["onScreen"], "none");
    EXPECT_EQ(s["ads"]["rewardPending"], false);
    // Nothing waits: the popup takes the next tap.
    game.Send("tap btnContinue_Coin");
    game.Send("wait 1.5");
    s = game.State();
    EXPECT_EQ(s["gameState"], "PLAYING");
    EXPECT_EQ(s["coins"], 0);
}

// "Next level" asks for an interstitial; the player's level decides: none while the level
// reached is below 6, one from 6 on.
TEST_F(EndFlowE2E, AnInterstitialAtNextLevelFromLevelSixOnAndNotBefore) {
    // A player who has reached level 4 and seen the lessons of levels 2 to 5.
    ASSERT_TRUE(engine::Prefs().Open(dir));
    engine::Prefs().SetInt("CURR_LEVEL", 4);
    for (const char* lesson : {"tut_1", "tut_2", "tut_3", "tut_4", "TUT_NEXTLEVEL_LEVEL1", "TUT_TOUCHSPIN_LEVEL5"})
        engine::Prefs().SetInt(lesson, 1);
    engine::Prefs().Save();
    engine::Prefs().Close();
    GameProcess game(dir, 11, {"--scene", "Play"});
    ASSERT_TRUE(game.IsRunning());
    for (int level : {4, 5}) {
        SCOPED_TRACE(level);
        game.Send("until gameState == \"PLAYING\" 10");
        json s = game.State();
        ASSERT_EQ(s["level"], level);
        ASSERT_EQ(PlayUntilEnd(game, true), "WIN");
        game.Send("wait 1.2");
        game.Send("tap btnClaim");
        game.Send("wait 1.5");
        game.Send("tap btnNextLevel");
        game.Send("wait 0.5");
        s = game.State();
        const bool expectAd = level + 1 >= 6;  // the level reached after this win
        EXPECT_EQ(s["ads"]["onScreen"], expectAd ? "interstitial" : "none");
        if (expectAd) {
            // The next level loads under the ad; the ad is closed with its button.
            game.Send("until ads.canClose == true 3");
            game.Send("tap btnCloseAd");
            game.Send("until gameState == \"PLAYING\" 10");
            s = game.State();
            EXPECT_EQ(s["level"], 6);
            EXPECT_EQ(s["ads"]["onScreen"], "none");
            EXPECT_EQ(s["ads"]["shows"]["Admob.interstitial"], 1);
        }
    }
}

}  // namespace
}  // namespace e2e
