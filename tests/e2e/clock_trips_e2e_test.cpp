// The device clock moved as a player moves it, through the automation interface: the daily
// gift and the free spin pay at most once for each new day the clock reaches, a clock set back
// pays nothing, the cloud save's service (whose clock no player sets) frees a gift stamped in
// 2100 as soon as it answers, and no clock change holds the interstitials back longer than their
// interval.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "e2e/game_process.h"
#include "engine/pref_store.h"
#ifdef CLOUD_BINARY
#include "support/service_process.h"
#endif

namespace e2e {
namespace {

using nlohmann::json;
namespace fs = std::filesystem;

enum class Prize { GIFT, SPIN, INTERSTITIAL };

// A move of the player's, then the prize tried as a player tries it.
struct Step {
    std::string command;  // a game command ("clock …", "wait …"), "cloud on", or "" for none
    bool pays;            // the prize is given when tried after it
    int64_t waitAtLeast = -1, waitAtMost = -1;  // the prize's wait after the move, seconds
};

struct Trip {
    const char* name;
    Prize prize;
    const char* start;  // --clock; "now": the true time, as the service's clock reads it
    std::vector<Step> steps;
};

constexpr int64_t kYear = 365 * 86400;

// The true time as a local time for --clock and `clock` (the games run in UTC).
std::string TrueNow(int64_t plusSeconds = 0) {
    const std::time_t t = std::time(nullptr) + plusSeconds;
    std::tm tm{};
    gmtime_r(&t, &tm);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &tm);
    return text;
}

class ClockTrips : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("TZ", "UTC", 1);
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        base = fs::path(::testing::TempDir()) / ("tiletrio_clock_trips_" + std::to_string(::getpid()) + "_" + info->name());
        fs::remove_all(base);
        fs::create_directories(base);
    }
    void TearDown() override { fs::remove_all(base); }

    // Opens the cloud popup from the menu, switches the cloud save on and waits for the sync.
    static void CloudOn(GameProcess& game) {
        game.Send("tap btnSetting");
        game.Send("wait 1");
        game.Send("tap btnCloud");
        game.Send("until popups contains \"CloudPopup\" 2");
        game.Send("wait 0.8");
        game.Send("tap btnSwitch");
        game.Send("until cloud.status == \"SYNCED\" 5");
        game.Send("tap CloudPopup/popup/btnClose");
        game.Send("wait 1");
        const json open = game.State()["popups"];
        for (const json& popup : open)
            if (popup == "SettingPopup") game.Send("tap SettingPopup/popup/btnClose");
        game.Send("until popups.length == 0 2");
    }

    // The shop's free coins, tapped; true when coins came.
    static bool TakeGift(GameProcess& game) {
        const int before = game.State()["coins"];
        game.Send("tap btnShop");
        game.Send("wait 1.2");
        game.Send("tap ShopOffer0/freeCoinGroup/btnBuy");
        game.Send("wait 0.4");
        const int after = game.State()["coins"];
        game.Send("tap ShopPopup2/btnClose");
        game.Send("until popups.length == 0 2");
        return after > before;
    }

    // The wheel's free button, tapped; true when the free spin was taken (its video and stamp).
    static bool TakeFreeSpin(GameProcess& game) {
        const json before = game.State()["prefs"]["values"].value("spin_lastTime", json());
        game.Send("tap btnWatchVideo");
        game.Send("until popups contains \"SpinPopup\" 1");
        game.Send("wait 2.2");
        game.Send("tap SpinPopup/popup/btnWatchAds");
        game.Send("wait 0.5");  // the video comes a few frames after the tap
        const bool video = game.State()["ads"]["onScreen"] == "rewarded";
        if (video) {
            game.Send("until ads.onScreen == \"none\" 8");
            game.Send("until popups contains \"RewardPopup\" 7");
            game.Send("wait 1.1");
            game.Send("tap RewardPopup/popup/btnClose");
            game.Send("until popups.length == 1 2");
        }
        game.Send("tap SpinPopup/popup/btnClose");
        game.Send("until popups.length == 0 2");
        const json after = game.State()["prefs"]["values"].value("spin_lastTime", json());
        EXPECT_EQ(video, after != before) << "a video was shown exactly when the spin was stamped";
        return video;
    }

    // An interstitial asked for; true when one came on screen (it is then closed).
    static bool ShowInterstitial(GameProcess& game) {
        game.Send("ads interstitial");
        game.Send("frames 2");
        if (game.State()["ads"]["onScreen"] != "interstitial") return false;
        game.Send("until ads.canClose == true 3");
        game.Send("tap btnCloseAd");
        game.Send("frames 2");
        return true;
    }

    static int64_t WaitOf(const json& s, Prize prize) {
        switch (prize) {
            case Prize::GIFT: return s["offers"]["dailyGift"]["waitLeft"];
            case Prize::SPIN: return s["offers"]["spin"]["waitLeft"];
            case Prize::INTERSTITIAL: return int64_t(std::ceil(s["ads"]["interstitialWait"].get<double>()));
        }
        return -1;
    }

    void Ride(const Trip& trip) {
        SCOPED_TRACE(trip.name);
        const fs::path dir = base / trip.name;
        if (trip.prize == Prize::INTERSTITIAL) {
            // A player past level 6, where interstitials begin.
            ASSERT_TRUE(engine::Prefs().Open(dir));
            engine::Prefs().SetInt("CURR_LEVEL", 6);
            engine::Prefs().Save();
            engine::Prefs().Close();
        }
        const std::string start = std::string(trip.start) == "now" ? TrueNow() : trip.start;
        std::vector<std::string> args{"--clock", start};
        if (trip.prize == Prize::GIFT) {
            args.insert(args.end(), {"--scene", "Menu"});
        } else {
            args.insert(args.end(), {"--scene", "Play", "--level", trip.prize == Prize::SPIN ? "8" : "3"});
        }
        GameProcess game(dir, 5, args);
        ASSERT_TRUE(game.IsRunning());
        game.Send("ads fill");
        game.Send("ads reward complete");
        game.Send(trip.prize == Prize::GIFT ? "until scene == \"Menu\" 5" : "until gameState == \"PLAYING\" 10");
        game.Send("wait 1.2");
        game.Send(trip.prize == Prize::INTERSTITIAL ? "until ads.loaded.interstitial == true 5"
                                                    : "until ads.loaded.rewarded == true 5");
        for (size_t i = 0; i < trip.steps.size(); ++i) {
            const Step& step = trip.steps[i];
            const std::string label = "step " + std::to_string(i) + ": " + step.command;
            if (step.command == "cloud on") CloudOn(game);
            else if (!step.command.empty()) game.Send(step.command);
            game.Send("frames 1");
            const json s = game.State();
            ASSERT_TRUE(s.is_object()) << label << ": the game ended";
            const int64_t wait = WaitOf(s, trip.prize);
            if (step.waitAtLeast >= 0) {
                EXPECT_GE(wait, step.waitAtLeast) << label;
            }
            if (step.waitAtMost >= 0) {
                EXPECT_LE(wait, step.waitAtMost) << label;
            }
            EXPECT_EQ(wait == 0, step.pays) << label << ": the wait says " << wait;
            bool paid = false;
            switch (trip.prize) {
                case Prize::GIFT: paid = TakeGift(game); break;
                case Prize::SPIN: paid = TakeFreeSpin(game); break;
                case Prize::INTERSTITIAL: paid = ShowInterstitial(game); break;
            }
            EXPECT_EQ(paid, step.pays) << label;
        }
    }

    fs::path base;
};

TEST_F(ClockTrips, NoClockTripPaysMoreThanOnceForEachNewDayAndNoneStopsTheInterstitials) {
    const char* day = "clock 2026-06-10T10:05:00";
    const char* nextDay = "clock 2026-06-11T10:05:00";
    const std::vector<Trip> trips = {
        // Forward a day and back, three times: the next day's gift once.
        {"gift_forward_and_back", Prize::GIFT, "2026-06-10T10:00:00",
         {{"", true}, {nextDay, true}, {day, false}, {nextDay, false}, {day, false}, {nextDay, false}}},
        {"spin_forward_and_back", Prize::SPIN, "2026-06-10T10:00:00",
         {{"", true}, {nextDay, true}, {day, false}, {nextDay, false}, {day, false}, {nextDay, false}}},
        // The clock back after the prize: nothing, then or once the clock comes forward again,
        // until the day after the stamp.
        {"gift_clock_back", Prize::GIFT, "2026-06-10T10:00:00",
         {{"", true},
          {"clock 2026-06-09T10:00:00", false, 86400},
          {"clock 2020-06-10T10:00:00", false, 6 * kYear},
          {"clock 2026-06-10T23:59:00", false, 1, 60},
          {"clock 2026-06-11T00:00:00", true}}},
        {"spin_clock_back", Prize::SPIN, "2026-06-10T10:00:00",
         {{"", true},
          {"clock 2026-06-09T10:00:00", false, 2 * 86400 - 60},
          {"clock 2020-06-10T10:00:00", false, 6 * kYear},
          {"clock 2026-06-11T10:00:00", false, 1, 60},
          {"clock 2026-06-11T10:01:00", true}}},
        // After an interstitial the clock goes back six years: the next one waits its 40 s, no more.
        {"interstitial_clock_back", Prize::INTERSTITIAL, "2026-06-10T10:00:00",
         {{"", true}, {"clock 2020-06-10T10:00:00", false, 39, 40}, {"wait 39", false, 0, 1}, {"wait 1", true}}},
    };
    for (const Trip& trip : trips) Ride(trip);
}

#ifdef CLOUD_BINARY
// The gift taken with the clock in 2100, the clock back at the true time: closed for 74 years,
// until the cloud save's service answers with its Date. The stamp was then written by a wrong
// clock and counts as taken today: the gift comes back at the service's next midnight, and the
// device clock no longer moves it.
TEST_F(ClockTrips, TheCloudServicesClockFreesAGiftStampedFarAheadAtItsFirstAnswer) {
    cloud_test::ServiceProcess service;
    std::string error;
    ASSERT_TRUE(service.Start(CLOUD_BINARY, {"--db", "sqlite:" + (base / "cloud.db").string()}, error)) << error;
    setenv("TILETRIO_CLOUD_ADDRESS", ("http://127.0.0.1:" + std::to_string(service.Port())).c_str(), 1);
    const std::string now = TrueNow(), tomorrow = TrueNow(86400);
    const int64_t toMidnight = 86400 - std::time(nullptr) % 86400 + 60;
    const Trip trip{"gift_cloud",
                    Prize::GIFT,
                    "now",
                    {{"clock 2100-06-10T10:00:00", true},
                     {"clock " + now, false, 70 * kYear},
                     {"cloud on", false, 1, toMidnight},
                     {"clock 2100-06-11T10:00:00", false, 1, toMidnight},
                     {"clock " + tomorrow, false, 1, toMidnight}}};
    Ride(trip);
    unsetenv("TILETRIO_CLOUD_ADDRESS");
}
#endif

}  // namespace
}  // namespace e2e
