// The ad networks through the automation interface, the way a script plays them: the simulated
// overlays come on screen in the game window, "ads ..." and "focus ..." drive them, and the
// state's "ads" key says what is loaded and on screen. "ads video" asks for a rewarded video the
// way every watch-video button does (no video: the toast; else the video and its one answer).
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>

#include "e2e/game_process.h"
#include "engine/pref_store.h"

namespace e2e {
namespace {

using nlohmann::json;

class AdsE2E : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir = std::filesystem::path(::testing::TempDir()) /
              ("tiletrio_ads_e2e_" + std::to_string(::getpid()) + "_" + info->name());
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    // A player whose progress has reached the level (the store as the game writes it).
    void SaveCurrentLevel(int level) {
        ASSERT_TRUE(engine::Prefs().Open(dir));
        engine::Prefs().SetInt("CURR_LEVEL", level);
        engine::Prefs().Save();
        engine::Prefs().Close();
    }
    std::vector<std::string> Args(const char* clock = "2024-05-01T10:00:00") {
        return {"--clock", clock, "--scene", "Play", "--level", "3"};
    }
    // Steps until the ads state holds the check (at most the seconds); the state after.
    static json Until(GameProcess& game, const std::string& path, const std::string& value, double seconds) {
        game.Send("until " + path + " == " + value + " " + std::to_string(seconds));
        return game.State();
    }

    std::filesystem::path dir;
};

TEST_F(AdsE2E, AVideoWatchedToItsEndPaysOnceAndASkippedOnePaysNothing) {
    GameProcess game(dir, 7, Args());
    ASSERT_TRUE(game.IsRunning());
    json s = Until(game, "ads.loaded.rewarded", "true", 3);
    ASSERT_TRUE(s["ads"]["loaded"]["rewarded"].get<bool>());
    EXPECT_TRUE(s["ads"]["primaryActive"].get<bool>());

    game.Send("ads video");
    game.Send("frames 2");
    s = game.State();
    // The video's paid impression, with its six keys in order.
    bool revenue = false;
    auto noteRevenue = [&revenue](const json& st) {
        for (const json& e : st["events"]) {
            if (e["name"] != "Ad_Impression_Revenue") continue;
            EXPECT_EQ(e["keys"], json::parse(R"(["valuemicros","value","currency","precision","adunitid","network"])"));
            revenue |= e["data"]["adunitid"] == "ca-app-pub-6738291045118832/5191736408";
        }
    };
    noteRevenue(s);
    EXPECT_EQ(s["ads"]["onScreen"], "rewarded");
    EXPECT_EQ(s["ads"]["network"], "Admob");
    EXPECT_TRUE(s["ads"]["rewardPending"].get<bool>());
    // Touches land on the ad, not on the board below it.
    const int trayBefore = int(s["tray"].size());
    game.Send("tap-at 540 900");
    s = game.State();
    noteRevenue(s);
    EXPECT_EQ(int(s["tray"].size()), trayBefore);
    s = Until(game, "ads.video.answers", "1", 8);
    noteRevenue(s);
    EXPECT_EQ(s["ads"]["video"]["last"], true);
    EXPECT_EQ(s["ads"]["onScreen"], "none");
    EXPECT_FALSE(s["ads"]["rewardPending"].get<bool>());
    EXPECT_TRUE(revenue);

    // Skipped: the viewer closes it before the reward.
    game.Send("ads reward skip");
    s = Until(game, "ads.loaded.rewarded", "true", 3);
    game.Send("ads video");
    s = Until(game, "ads.video.answers", "2", 8);
    EXPECT_EQ(s["ads"]["video"]["last"], false);
    game.Send("wait 2");
    s = game.State();
    EXPECT_EQ(s["ads"]["video"]["answers"], 2) << "answered once";

    // The player's own close button before the end forfeits the reward too.
    game.Send("ads reward complete");
    s = Until(game, "ads.loaded.rewarded", "true", 3);
    game.Send("ads video");
    game.Send("wait 1");
    game.Send("tap btnCloseAd");
    s = Until(game, "ads.video.answers", "3", 2);
    EXPECT_EQ(s["ads"]["video"]["last"], false);
}

TEST_F(AdsE2E, WithAdsNoneEveryVideoRequestToastsAndNothingWaits) {
    GameProcess game(dir, 7, Args());
    ASSERT_TRUE(game.IsRunning());
    Until(game, "ads.loaded.rewarded", "true", 3);
    Until(game, "gameState", "\"PLAYING\"", 5);
    game.Send("ads none");
    json s = game.State();
    EXPECT_FALSE(s["ads"]["loaded"]["rewarded"].get<bool>()) << "what was loaded is gone at once";
    EXPECT_FALSE(s["ads"]["loaded"]["interstitial"].get<bool>());
    for (int i = 0; i < 3; ++i) game.Send("ads video");
    game.Send("frames 1");
    s = game.State();
    ASSERT_EQ(s["toasts"].size(), 3u);
    for (const json& t : s["toasts"]) EXPECT_EQ(t, "No Video Available!");
    EXPECT_EQ(s["ads"]["video"]["asked"], 0);
    EXPECT_EQ(s["ads"]["onScreen"], "none");
    EXPECT_FALSE(s["ads"]["rewardPending"].get<bool>());
    EXPECT_EQ(s["gameState"], "PLAYING");
    // Long after, still nothing waits.
    game.Send("wait 400");
    game.Send("ads video");
    s = game.State();
    EXPECT_EQ(s["toasts"].size(), 1u);
    EXPECT_FALSE(s["ads"]["rewardPending"].get<bool>());
    game.Send("ads fill");
    s = Until(game, "ads.loaded.rewarded", "true", 3);
    EXPECT_TRUE(s["ads"]["loaded"]["rewarded"].get<bool>());
}

TEST_F(AdsE2E, InterstitialsFromLevelSixOnPacedFortySecondsApart) {
    {
        SaveCurrentLevel(5);
        GameProcess game(dir, 7, Args());
        ASSERT_TRUE(game.IsRunning());
        json s = Until(game, "ads.loaded.interstitial", "true", 3);
        game.Send("ads interstitial");
        game.Send("frames 2");
        s = game.State();
        EXPECT_EQ(s["ads"]["onScreen"], "none") << "not before level 6";
        EXPECT_EQ(s["ads"]["interstitialWait"], 0);
    }
    SaveCurrentLevel(6);
    GameProcess game(dir, 7, Args());
    ASSERT_TRUE(game.IsRunning());
    Until(game, "ads.loaded.interstitial", "true", 3);
    game.Send("ads interstitial");
    game.Send("frames 2");
    json s = game.State();
    EXPECT_EQ(s["level"], 3);
    EXPECT_EQ(s["ads"]["onScreen"], "interstitial");
    EXPECT_FALSE(s["ads"]["canClose"].get<bool>()) << "the close button comes after a short wait";
    s = Until(game, "ads.canClose", "true", 3);
    game.Send("tap btnCloseAd");
    game.Send("frames 2");
    s = game.State();
    EXPECT_EQ(s["ads"]["onScreen"], "none");
    EXPECT_EQ(s["ads"]["shows"]["Admob.interstitial"], 1);
    // 39 s after the first request: refused; at 40 s: shown.
    const double left = s["ads"]["interstitialWait"].get<double>();
    ASSERT_GT(left, 30);
    game.Send("wait " + std::to_string(left - 1.0));
    game.Send("ads interstitial");
    game.Send("frames 2");
    s = game.State();
    EXPECT_EQ(s["ads"]["onScreen"], "none");
    game.Send("wait 1");
    game.Send("ads interstitial");
    game.Send("frames 2");
    s = game.State();
    EXPECT_EQ(s["ads"]["onScreen"], "interstitial");
}

TEST_F(AdsE2E, AReturnToTheForegroundShowsTheAppOpenCardOnce) {
    GameProcess game(dir, 7, Args());
    ASSERT_TRUE(game.IsRunning());
    Until(game, "ads.loaded.Admob.appOpen", "true", 3);
    game.Send("focus lost");
    game.Send("wait 5");
    game.Send("focus gained");
    game.Send("frames 3");
    json s = game.State();
    EXPECT_EQ(s["ads"]["onScreen"], "appOpen");
    EXPECT_EQ(s["ads"]["interstitialWait"].get<double>() > 19, true) << "interstitials held back 20 s";
    game.Send("tap btnCloseAd");
    game.Send("frames 3");
    s = game.State();
    EXPECT_EQ(s["ads"]["onScreen"], "none");
    EXPECT_FALSE(s["ads"]["loaded"]["Admob"]["appOpen"].get<bool>()) << "a shown card is not reloaded";
    // The next return finds none and loads one for the time after.
    game.Send("focus lost");
    game.Send("focus gained");
    game.Send("frames 3");
    s = game.State();
    EXPECT_EQ(s["ads"]["onScreen"], "none");
    s = Until(game, "ads.loaded.Admob.appOpen", "true", 3);
    EXPECT_TRUE(s["ads"]["loaded"]["Admob"]["appOpen"].get<bool>());
}

// Screen height of the first node whose path ends with the given names.
double ScreenY(const json& n, const std::string& suffix, const std::string& path = "") {
    const std::string p = path + "/" + n.value("name", "");
    if (p.size() >= suffix.size() && p.compare(p.size() - suffix.size(), suffix.size(), suffix) == 0 &&
        n["y"].is_number())
        return n["y"].get<double>();
    for (const json& c : n["children"])
        if (double y = ScreenY(c, suffix, p); y >= 0) return y;
    return -1;
}

// The tray and the booster bar stand on the banner while it is on screen, and lie flat without.
TEST_F(AdsE2E, TheTrayAndTheControlsStandOnTheBanner) {
    for (bool fill : {true, false}) {
        SCOPED_TRACE(fill ? "banner" : "no banner");
        GameProcess game(dir, 7, Args());
        ASSERT_TRUE(game.IsRunning());
        if (!fill) game.Send("ads none");
        game.Send("wait 3");
        json s = game.State();
        EXPECT_EQ(s["ads"]["banner"], fill);
        const double lift = fill ? s["ads"]["bannerHeight"].get<double>() : 0.0;
        EXPECT_EQ(lift, fill ? 168.0 : 0.0);
        const json tree = json::parse(game.Ask("tree"), nullptr, false);
        ASSERT_TRUE(tree.is_object());
        EXPECT_NEAR(ScreenY(tree, "/slotBGTranform"), 1560.0 - lift, 0.1);
        EXPECT_NEAR(ScreenY(tree, "/SlotRow/slotBG"), 1560.0 - lift, 0.1) << "the tray follows its anchor";
        EXPECT_NEAR(ScreenY(tree, "/bgFooter"), 1755.0 - lift, 0.1);
        EXPECT_NEAR(ScreenY(tree, "/btnUndo"), 1790.0 - lift, 0.1);
    }
}

// The banner slides up out of the bottom edge when it comes, frame by frame, and then stands on it.
TEST_F(AdsE2E, TheBannerSlidesInFromBelowTheBottomEdge) {
    GameProcess game(dir, 7, {"--clock", "2024-05-01T10:00:00", "--scene", "Menu"});
    ASSERT_TRUE(game.IsRunning());
    game.Send("until ads.banner == true 5");
    const double height = game.State()["ads"]["bannerHeight"].get<double>();
    std::vector<double> rows;  // the banner's centre, reference pixels from the top
    for (int f = 0; f < 30; ++f) {
        const json tree = json::parse(game.Ask("tree"), nullptr, false);
        ASSERT_TRUE(tree.is_object());
        rows.push_back(ScreenY(tree, "/AdBanner"));
        game.Send("frames 1");
    }
    const double rest = 1920.0 - height / 2;
    EXPECT_GT(rows.front(), rest + height / 2) << "it starts mostly below the edge";
    for (size_t i = 1; i < rows.size(); ++i) EXPECT_LE(rows[i], rows[i - 1] + 1e-6) << "frame " << i;
    const auto settled = std::find_if(rows.begin(), rows.end(), [&](double y) { return std::fabs(y - rest) < 0.01; });
    ASSERT_NE(settled, rows.end());
    EXPECT_NEAR(double(settled - rows.begin()), 0.3 * 60.0, 2.0) << "in 0.3 s";
    EXPECT_NEAR(rows.back(), rest, 0.01);
}

TEST_F(AdsE2E, BeforeTheFifthOfOctober2022TheSecondaryServesAlone) {
    GameProcess game(dir, 7, Args("2022-10-01T10:00:00"));
    ASSERT_TRUE(game.IsRunning());
    json s = Until(game, "ads.loaded.rewarded", "true", 3);
    EXPECT_FALSE(s["ads"]["primaryActive"].get<bool>());
    EXPECT_FALSE(s["ads"]["banner"].get<bool>());
    game.Send("ads video");
    s = Until(game, "ads.video.answers", "1", 8);
    EXPECT_EQ(s["ads"]["video"]["last"], true);
    EXPECT_EQ(s["ads"]["shows"]["OrbitAds.rewarded"], 1);
}

}  // namespace
}  // namespace e2e
