// Prizes decided once, played through the automation interface: the star chest shows the same
// rewards at every opening (across a relaunch too) until they are collected, and pays them once;
// a paid spin is the player's at the tap and restarts the free spin's wait; a coin video marks
// the day's free coins as taken.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "engine/pref_store.h"
#include "game_process.h"

namespace e2e {
namespace {

using nlohmann::json;
namespace fs = std::filesystem;

// Drives the headless game through scripted taps and compares the JSON it reports before and after
// a prize is won. A test may first write a value with Seed into its own data folder, then starts a
// GameProcess on that folder; the order matters because the process is meant to find the value at
// its start. Send carries the taps and waits, State returns the snapshot to check, and the stored
// preferences inside it are the evidence for what was paid. The launches share one fixed clock, so
// day marks and waits come out the same on any date.
constexpr const char* kClock = "2026-06-10T10:00:00";
// Must change together with kClock: the digits are the year followed by the day of the year, and
// June 10 of 2026 is day 31+28+31+30+31+10 = 161.
constexpr int kToday = 20260161;

class PrizesE2E : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // The process id and the test name keep tests that run at the same time out of each
        // other's folder.
        dir = fs::path(::testing::TempDir()) / ("tiletrio_prizes_" + std::to_string(::getpid()) + "_" + info->name());
        // A folder left by an earlier run with the same process id would bring its saved values
        // along, so it goes first.
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    // Call it before the GameProcess is built. The store is local and gone again at return, so the
    // test and the game do not hold the file together. A failed ASSERT here leaves only Seed, not
    // the test.
    void Seed(const char* key, int value) const {
        engine::PrefStore store;
        ASSERT_TRUE(store.Open(dir));
        store.SetInt(key, value);
        ASSERT_TRUE(store.SaveNow());
    }
    // A key the player has not changed yet may be missing from the stored values, so the caller
    // passes the amount it then stands for: with no "UNDO" stored, Count(values, "UNDO", 3) is 3.
    static int Count(const json& values, const char* key, int defaultValue) {
        return values.contains(key) ? values[key].get<int>() : defaultValue;
    }
    // Searches depth first and returns the first node of that name, or null. The pointer leads
    // into n, so the tree must outlive it.
    static const json* FindNode(const json& n, const std::string& name) {
        if (n.value("name", "") == name) return &n;
        if (n.contains("children"))
            for (const json& c : n["children"])
                if (const json* f = FindNode(c, name)) return f;
        return nullptr;
    }
    // A tree without the node counts as not shown, the same as an inactive node.
    static bool CountdownShown(GameProcess& game) {
        const json tree = json::parse(game.Ask("tree"), nullptr, false);
        const json* countdown = FindNode(tree, "countDownTimeGroup");
        return countdown && (*countdown)["active"].get<bool>();
    }
    // Opens the full chest from the menu and returns the rewards it shows once they are in.
    static json OpenChest(GameProcess& game) {
        game.Send("tap btnChest");
        game.Send("until popups contains \"ChestPopup\" 1");
        game.Send("wait 6.6");
        return game.State()["menu"]["chest"]["rewards"];
    }
    fs::path dir;
};

TEST_F(PrizesE2E, TheChestShowsTheSameRewardsAtEveryOpeningAndPaysThemOnce) {
    Seed("chest_countStar", 15);
    // Declared outside the block because it must survive the first game, which ends with the block
    // before the second one opens the same folder.
    json first;
    {
        GameProcess game(dir, 9, {"--scene", "Menu", "--clock", kClock});
        game.Send("wait 1.2");
        for (int opening = 1; opening <= 5; ++opening) {
            SCOPED_TRACE(opening);
            const json shown = OpenChest(game);
            ASSERT_TRUE(shown.is_array());
            ASSERT_FALSE(shown.empty());
            // The first opening only sets the reference; openings 2 to 5 are the ones that can
            // fail the comparison.
            if (opening == 1) first = shown;
            EXPECT_EQ(shown, first);
            game.Send("tap ChestPopup/popup/btnClose");
            game.Send("until popups.length == 0 2");
            game.Send("wait 0.3");
            const json s = game.State();
            EXPECT_EQ(s["menu"]["chest"]["text"], "15/15") << "closing spends nothing";
        }
        EXPECT_EQ(first[0]["kind"], "COIN");
    }
    // A new launch finds the same rewards with the chest.
    GameProcess game(dir, 10, {"--scene", "Menu", "--clock", kClock});
    // The second launch passes 10 where the first passed 9, so equal rewards cannot come from two
    // identical launches.
    game.Send("ads fill");
    game.Send("ads reward complete");
    game.Send("wait 1.2");
    game.Send("until ads.loaded.rewarded == true 5");
    json s = game.State();
    // Taken before the chest opens, so the differences below cover the opening as well as the
    // payment.
    const json before = s["prefs"]["values"];
    EXPECT_EQ(OpenChest(game), first) << "the rewards are stored with the chest";
    game.Send("tap ChestPopup/popup/btnWatchAds");
    // Wait for the ad to appear first: "none" also holds before it does, and the next line would
    // pass at once.
    game.Send("until ads.onScreen == \"rewarded\" 2");
    game.Send("until ads.onScreen == \"none\" 8");
    game.Send("until popups.length == 0 3");
    s = game.State();
    const json after = s["prefs"]["values"];
    // Exactly what was shown, once.
    int coins = 0, undo = 0, suggest = 0, shuffle = 0;
    for (const json& r : first) {
        // The first character of the text is dropped and the number read from the rest.
        const int n = std::stoi(r["text"].get<std::string>().substr(1));
        // Whatever is not COIN, UNDO or SUGGEST is added to shuffle, so a new kind of reward needs
        // its own branch here.
        const std::string kind = r["kind"];
        (kind == "COIN" ? coins : kind == "UNDO" ? undo : kind == "SUGGEST" ? suggest : shuffle) += n;
    }
    EXPECT_EQ(Count(after, "coin", 100), Count(before, "coin", 100) + coins);
    EXPECT_EQ(Count(after, "UNDO", 3), Count(before, "UNDO", 3) + undo);
    EXPECT_EQ(Count(after, "SUGGEST", 4), Count(before, "SUGGEST", 4) + suggest);
    EXPECT_EQ(Count(after, "SHUFFLE", 4), Count(before, "SHUFFLE", 4) + shuffle);
    EXPECT_EQ(s["coins"], Count(after, "coin", 100));
    // With -1 as the default a missing key fails too: the count must be stored as 0.
    EXPECT_EQ(Count(after, "chest_countStar", -1), 0);
    EXPECT_FALSE(after.contains("chest_rewards"));
    EXPECT_EQ(s["menu"]["chest"]["text"], "0/15");
    // The emptied chest does not open again, so nothing is paid a second time.
    game.Send("tap btnChest");
    game.Send("wait 1");
    s = game.State();
    EXPECT_EQ(s["popups"], json::array());
    // Comparing the whole set of values catches a second payment in any currency, not just in
    // coins.
    EXPECT_EQ(s["prefs"]["values"], after);
}

TEST_F(PrizesE2E, APaidSpinIsThePlayersAtTheTapAndRestartsTheFreeSpinsWait) {
    Seed("coin", 1000);
    GameProcess game(dir, 5, {"--scene", "Play", "--level", "8", "--clock", kClock});
    game.Send("ads none");
    game.Send("until gameState == \"PLAYING\" 10");
    EXPECT_FALSE(CountdownShown(game)) << "a fresh player's free spin is due";
    game.Send("tap btnWatchVideo");
    game.Send("until popups contains \"SpinPopup\" 1");
    game.Send("wait 2.2");
    json s = game.State();
    const json before = s["prefs"]["values"];
    // Opening the popup alone must not start the wait; only the payment below may.
    EXPECT_FALSE(before.contains("spin_lastTime"));
    game.Send("tap SpinPopup/popup/btnCoin");
    // Short enough that the wheel still turns, so what is stored now was credited before the
    // result is shown.
    game.Send("wait 0.3");
    s = game.State();
    const json paid = s["prefs"]["values"];
    EXPECT_EQ(s["popups"], json::array({"SpinPopup"})) << "the wheel is still turning";
    ASSERT_TRUE(paid.contains("spin_lastTime")) << "a paid spin stamps the free spin's wait";
    // The prize is credited with the payment: 150 coins less, plus one prize.
    const int coinPrize = Count(paid, "coin", 100) - Count(before, "coin", 100) + 150;
    // Starting from 1000, a 50 coin prize would leave 900, and 900 - 1000 + 150 = 50 counts as one
    // kind; with a booster prize 850 remain, the sum is 0 and nothing is counted here.
    int kinds = coinPrize > 0;
    // Only the first entry spells out std::pair: the element type is deduced from it and the other
    // braces convert to it.
    for (const auto& [key, def] : {std::pair{"UNDO", 3}, {"SUGGEST", 4}, {"SHUFFLE", 4}})
        kinds += Count(paid, key, def) > Count(before, key, def);
    EXPECT_EQ(kinds, 1);
    EXPECT_TRUE(CountdownShown(game)) << "the spin button counts down to the next free spin";
    game.Send("until popups contains \"RewardPopup\" 6");
    game.Send("wait 1.1");
    game.Send("tap RewardPopup/popup/btnClose");
    // One popup stays: the SpinPopup that lies under the reward.
    game.Send("until popups.length == 1 2");
    s = game.State();
    EXPECT_EQ(s["prefs"]["values"], paid) << "collecting shows what was the player's already";
    game.Send("tap SpinPopup/popup/btnClose");
    game.Send("until popups.length == 0 2");
    EXPECT_TRUE(CountdownShown(game));
}

TEST_F(PrizesE2E, ACoinVideoMarksTheDaysFreeCoinsAsTaken) {
    GameProcess game(dir, 5, {"--scene", "Menu", "--clock", kClock});
    game.Send("ads fill");
    game.Send("ads reward complete");
    game.Send("wait 1.2");
    game.Send("until ads.loaded.rewarded == true 5");
    game.Send("tap btnShop");
    game.Send("wait 1.2");
    json s = game.State();
    const int coins = s["coins"];
    EXPECT_FALSE(s["prefs"]["values"].contains("daily_freecoin")) << "the free coins are there to take";
    game.Send("tap ShopOffer1/videoCoinGroup/btnBuy");
    game.Send("until ads.onScreen == \"rewarded\" 2");
    game.Send("until ads.onScreen == \"none\" 8");
    game.Send("wait 0.3");
    s = game.State();
    const int afterVideo = s["coins"];
    // Only the direction is checked, so the size of the video's reward can change without touching
    // this test.
    EXPECT_GT(afterVideo, coins);
    EXPECT_EQ(s["prefs"]["values"]["daily_freecoin"], kToday);
    EXPECT_EQ(s["prefs"]["values"]["daily_videocoin_count"], 9);
    // Shown again, the shop offers no free coins today.
    game.Send("tap ShopPopup2/btnClose");
    game.Send("until popups.length == 0 2");
    game.Send("tap btnShop");
    game.Send("wait 1.2");
    game.Send("tap ShopOffer0/freeCoinGroup/btnBuy");
    game.Send("wait 0.4");
    // The tap goes to the offer the player could have taken before the video; an unchanged balance
    // shows that it pays nothing now.
    EXPECT_EQ(game.State()["coins"], afterVideo);
}

}  // namespace
}  // namespace e2e
