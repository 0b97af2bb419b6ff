// The economy played through the automation interface from a fresh data folder, as a player
// does it: a booster spent to zero and bought back with coins; the spin wheel spun for coins and
// its reward credited at the tap, before the wheel turns. Video offers answer "No Video Available!" while no ad network is wired.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include <fmt/format.h>

#include "game_process.h"

namespace e2e {
namespace {

using nlohmann::json;

class EconomyE2E : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir = std::filesystem::path(::testing::TempDir()) /
              ("tiletrio_economy_" + std::to_string(::getpid()) + "_" + info->name());
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    static bool Contains(const json& list, const std::string& value) {
        for (const json& v : list)
            if (v == value) return true;
        return false;
    }
    static json Popups(GameProcess& game) { return game.State()["popups"]; }
    std::filesystem::path dir;
};

TEST_F(EconomyE2E, ABoosterSpentToZeroIsBoughtBackWithCoins) {
    GameProcess game(dir, 3, {"--scene", "Play", "--level", "8", "--clock", "2026-06-10T10:00:00"});
    game.Send("until gameState == \"PLAYING\" 10");
    json s = game.State();
    ASSERT_EQ(s["coins"], 100);
    ASSERT_EQ(s["boosters"]["SHUFFLE"], 4);
    for (int i = 0; i < 4; ++i) {
        game.Send("tap btnShuffle");
        game.Send("wait 0.6");
    }
    s = game.State();
    EXPECT_EQ(s["boosters"]["SHUFFLE"], 0);
    EXPECT_TRUE(s["popups"].empty());
    // At zero with 100 coins the buy popup opens; its buy button pops in at 0.4 s.
    game.Send("tap btnShuffle");
    game.Send("until popups contains \"BuyItemPopup\" 1");
    s = game.State();
    EXPECT_EQ(s["gameState"], "SHOP");
    game.Send("wait 1.3");
    game.Send("tap BuyItemPopup/popup/btnWatchAds");
    game.Send("wait 0.5");
    s = game.State();
    EXPECT_EQ(s["coins"], 0);
    EXPECT_EQ(s["boosters"]["SHUFFLE"], 1);
    EXPECT_TRUE(Contains(s["toasts"], "Buy Success!"));
    // Again without the coins: the shop opens and nothing is taken.
    game.Send("tap BuyItemPopup/popup/btnWatchAds");
    game.Send("wait 1.2");  // the shop takes taps once its panel has shown
    s = game.State();
    EXPECT_EQ(s["coins"], 0);
    EXPECT_EQ(s["boosters"]["SHUFFLE"], 1);
    EXPECT_TRUE(Contains(s["toasts"], "Not enough Coin!"));
    EXPECT_EQ(s["popups"], json::array({"BuyItemPopup", "ShopPopup2"}));
    game.Send("tap ShopPopup2/btnClose");
    game.Send("until popups.length == 1 2");
    EXPECT_EQ(game.State()["gameState"], "SHOP") << "the buy popup is still open";
    game.Send("tap BuyItemPopup/popup/btnClose");
    game.Send("until popups.length == 0 2");
    s = game.State();
    EXPECT_TRUE(s["popups"].empty());
    EXPECT_EQ(s["gameState"], "PLAYING");
    // The bought booster works.
    game.Send("tap btnShuffle");
    game.Send("wait 0.6");
    s = game.State();
    EXPECT_EQ(s["boosters"]["SHUFFLE"], 0);
    EXPECT_TRUE(s["popups"].empty());
}

TEST_F(EconomyE2E, TheWheelSpunForCoinsPaysItsRewardAtTheTap) {
    GameProcess game(dir, 5, {"--scene", "Play", "--level", "8", "--clock", "2026-06-10T10:00:00"});
    game.Send("ads none");  // the networks have nothing to show
    game.Send("until gameState == \"PLAYING\" 10");
    game.Send("tap btnWatchVideo");
    game.Send("until popups contains \"SpinPopup\" 1");
    game.Send("wait 2.2");
    // The free spin wants a video; none is available.
    game.Send("tap SpinPopup/popup/btnWatchAds");
    game.Send("wait 0.4");
    json s = game.State();
    EXPECT_TRUE(Contains(s["toasts"], "No Video Available!"));
    // 100 coins are not enough for a paid spin: the shop opens; its daily gift makes 150.
    game.Send("tap SpinPopup/popup/btnCoin");
    game.Send("wait 0.8");
    s = game.State();
    EXPECT_TRUE(Contains(s["toasts"], "Not enough Coin!"));
    ASSERT_EQ(s["popups"], json::array({"SpinPopup", "ShopPopup2"}));
    EXPECT_EQ(s["coins"], 100);
    game.Send("tap ShopOffer0/freeCoinGroup/btnBuy");
    game.Send("wait 0.4");
    game.Send("tap ShopOffer0/freeCoinGroup/btnBuy");  // once a day
    game.Send("wait 0.4");
    EXPECT_EQ(game.State()["coins"], 150);
    game.Send("tap ShopPopup2/btnClose");
    game.Send("until popups.length == 1 2");
    // The paid spin: 150 coins, 5 s of turning, then the reward popup over the wheel.
    s = game.State();
    const json before = s["boosters"];
    game.Send("tap SpinPopup/popup/btnCoin");
    game.Send("wait 0.5");
    s = game.State();
    EXPECT_EQ(s["popups"], json::array({"SpinPopup"}));
    // Exactly one reward is the player's while the wheel turns: coins, or one kind of booster.
    auto rewardsGained = [&before](const json& st) {
        int gained = st["coins"].get<int>() > 0 ? 1 : 0;
        for (const char* b : {"UNDO", "SUGGEST", "SHUFFLE"})
            if (st["boosters"][b].get<int>() != before[b].get<int>()) {
                EXPECT_GT(st["boosters"][b].get<int>(), before[b].get<int>()) << b;
                ++gained;
            }
        return gained;
    };
    EXPECT_EQ(rewardsGained(s), 1);
    const json credited = s;
    game.Send("until popups contains \"RewardPopup\" 6");
    s = game.State();
    int ticks = 0;
    for (const json& snd : s["sounds"]) ticks += snd == "spin";
    EXPECT_GE(ticks, 25) << "a tick for each sector of four turns and more";
    game.Send("wait 1.1");
    game.Send("tap RewardPopup/popup/btnClose");
    game.Send("until popups.length == 1 2");
    s = game.State();
    EXPECT_EQ(s["popups"], json::array({"SpinPopup"}));
    EXPECT_EQ(s["gameState"], "SHOP") << "the wheel is still open";
    // Collecting adds nothing to what was credited.
    EXPECT_EQ(s["coins"], credited["coins"]);
    EXPECT_EQ(s["boosters"], credited["boosters"]);
    game.Send("tap SpinPopup/popup/btnClose");
    game.Send("until popups.length == 0 2");
    s = game.State();
    EXPECT_TRUE(s["popups"].empty());
    EXPECT_EQ(s["gameState"], "PLAYING");
}

// Finds the object of a name in the `tree` answer.
const json* FindNode(const json& n, const std::string& name) {
    if (n.value("name", "") == name) return &n;
    if (n.contains("children"))
        for (const json& c : n["children"])
            if (const json* f = FindNode(c, name)) return f;
    return nullptr;
}

TEST_F(EconomyE2E, AFreeSpinForAVideoPaysItsRewardAtOnceAndStartsTheCountdown) {
    GameProcess game(dir, 5, {"--scene", "Play", "--level", "8", "--clock", "2026-06-10T10:00:00"});
    game.Send("ads fill");
    game.Send("ads reward complete");
    game.Send("until gameState == \"PLAYING\" 10");
    game.Send("until ads.loaded.rewarded == true 5");
    json tree = json::parse(game.Ask("tree"), nullptr, false);
    const json* countdown = FindNode(tree, "countDownTimeGroup");
    ASSERT_NE(countdown, nullptr);
    EXPECT_FALSE((*countdown)["active"].get<bool>()) << "the free spin is due: no countdown";
    game.Send("tap btnWatchVideo");
    game.Send("until popups contains \"SpinPopup\" 1");
    game.Send("wait 2.2");
    json s = game.State();
    const int coins = s["coins"];
    const json boosters = s["boosters"];
    game.Send("tap SpinPopup/popup/btnWatchAds");
    game.Send("until ads.onScreen == \"rewarded\" 2");
    game.Send("until ads.onScreen == \"none\" 8");
    std::vector<json> events;
    s = game.State();
    for (const json& e : s["events"]) events.push_back(e);
    game.Send("until popups contains \"RewardPopup\" 7");
    s = game.State();
    for (const json& e : s["events"]) events.push_back(e);
    bool spinEvent = false;
    for (const json& e : events) spinEvent |= e["name"] == "AdsManager" && e["data"]["Action"] == "Spin";
    EXPECT_TRUE(spinEvent);
    EXPECT_GE(s["coins"].get<int>(), coins) << "a free spin takes no coins";
    int gained = s["coins"].get<int>() > coins ? 1 : 0;
    for (const char* b : {"UNDO", "SUGGEST", "SHUFFLE"}) gained += s["boosters"][b] != boosters[b];
    EXPECT_EQ(gained, 1) << "one reward, the player's before the wheel stops";
    const json credited = s;
    game.Send("wait 1.1");
    game.Send("tap RewardPopup/popup/btnClose");
    game.Send("until popups.length == 1 2");
    s = game.State();
    EXPECT_EQ(s["coins"], credited["coins"]) << "collecting adds nothing more";
    EXPECT_EQ(s["boosters"], credited["boosters"]);
    game.Send("tap SpinPopup/popup/btnClose");
    game.Send("until popups.length == 0 2");
    EXPECT_EQ(game.State()["gameState"], "PLAYING");
    tree = json::parse(game.Ask("tree"), nullptr, false);
    countdown = FindNode(tree, "countDownTimeGroup");
    ASSERT_NE(countdown, nullptr);
    EXPECT_TRUE((*countdown)["active"].get<bool>()) << "the next free spin is a day away";
}


// A free spin taken with the clock in 2100; the game goes to the background for an hour, then
// the clock is moved back 74 years. The countdown follows the device clock at each step, never
// grows wider than "HH:MM:SS", and the free spin is due a day after its stamp, not sooner.
TEST_F(EconomyE2E, TheSpinCountdownFollowsTheDeviceClockThroughTheBackgroundAndAClockMovedBack) {
    GameProcess game(dir, 5, {"--scene", "Play", "--level", "8", "--clock", "2100-06-10T10:00:00"});
    game.Send("ads fill");
    game.Send("ads reward complete");
    game.Send("until gameState == \"PLAYING\" 10");
    game.Send("until ads.loaded.rewarded == true 5");
    json s = game.State();
    EXPECT_EQ(s["offers"]["spin"]["waitLeft"], 0);
    EXPECT_TRUE(s["offers"]["spin"]["countdown"].is_null()) << "due: the button calls for attention";
    game.Send("tap btnWatchVideo");
    game.Send("until popups contains \"SpinPopup\" 1");
    game.Send("wait 2.2");
    game.Send("tap SpinPopup/popup/btnWatchAds");
    game.Send("until ads.onScreen == \"rewarded\" 2");
    game.Send("until ads.onScreen == \"none\" 8");
    game.Send("until popups contains \"RewardPopup\" 7");
    game.Send("wait 1.1");
    game.Send("tap RewardPopup/popup/btnClose");
    game.Send("until popups.length == 1 2");
    game.Send("tap SpinPopup/popup/btnClose");
    game.Send("until popups.length == 0 2");
    s = game.State();
    const int before = s["offers"]["spin"]["waitLeft"];
    EXPECT_GT(before, 86390);
    EXPECT_LE(before, 86400);
    // An hour in the background: no frames run, the device clock moves on.
    game.Send("focus lost");
    game.Send("clock +3600");
    game.Send("focus gained");
    game.Send("frames 1");
    s = game.State();
    const int after = s["offers"]["spin"]["waitLeft"];
    EXPECT_GE(before - after, 3600);
    EXPECT_LE(before - after, 3601);
    ASSERT_TRUE(s["offers"]["spin"]["countdown"].is_string());
    const std::string shown = s["offers"]["spin"]["countdown"];
    EXPECT_EQ(shown.size(), 8u) << shown;
    EXPECT_EQ(shown, fmt::format("{:02}:{:02}:{:02}", after / 3600, after % 3600 / 60, after % 60))
        << "the text is the wait, one hour shorter";
    // The clock moved back 74 years: the spin stamped in 2100 stays a spin of 2100, so the
    // countdown shows the wait in days, as wide as "HH:MM:SS", and the free spin comes a day
    // after the stamp.
    game.Send("clock 2026-06-10T11:00:00");
    game.Send("frames 1");
    s = game.State();
    const int64_t far = s["offers"]["spin"]["waitLeft"];
    EXPECT_GT(far, int64_t(74) * 365 * 86400);
    EXPECT_EQ(s["offers"]["spin"]["countdown"], fmt::format("{}d", far / 86400));
    EXPECT_LE(s["offers"]["spin"]["countdown"].get<std::string>().size(), 8u);
    game.Send(fmt::format("clock +{}", far - 1));
    game.Send("frames 1");
    EXPECT_EQ(game.State()["offers"]["spin"]["waitLeft"], 1);
    game.Send("clock +1");
    game.Send("frames 1");
    s = game.State();
    EXPECT_EQ(s["offers"]["spin"]["waitLeft"], 0);
    EXPECT_TRUE(s["offers"]["spin"]["countdown"].is_null()) << "due a day after the stamp";
}

}  // namespace
}  // namespace e2e
