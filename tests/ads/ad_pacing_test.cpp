// The facade's pacing of full-screen ads, stepped frame by frame on the device clock that
// advances with the frames, and again with the device clock moved on its own.
#include <vector>

#include "ads_fixture.h"

namespace ads_test {
namespace {

enum class Act { Interstitial, Rewarded, ReturnToForeground, NoFillInterstitial };

struct Step_ {
    double at;      // seconds after the previous step's request
    Act act;
    bool expectAd;  // an ad of that kind came on screen
};

struct PacingCase {
    const char* name;
    int level;
    std::vector<Step_> steps;
};

const std::vector<PacingCase> kCases = {
    {"level 5 shows no interstitial", 5, {{0, Act::Interstitial, false}}},
    {"level 6 shows the first at once", 6, {{0, Act::Interstitial, true}}},
    {"two interstitials 39 s apart: one", 6, {{0, Act::Interstitial, true}, {39, Act::Interstitial, false}}},
    {"two interstitials 40 s apart: two", 6, {{0, Act::Interstitial, true}, {40, Act::Interstitial, true}}},
    {"interstitial 59 s after a rewarded start: refused", 6, {{0, Act::Rewarded, true}, {59, Act::Interstitial, false}}},
    {"interstitial 60 s after a rewarded start: shown", 6, {{0, Act::Rewarded, true}, {60, Act::Interstitial, true}}},
    {"rewarded videos are never held back", 6,
     {{0, Act::Interstitial, true}, {10, Act::Rewarded, true}, {10, Act::Rewarded, true}}},
    {"app-open 59 s after a rewarded start: refused", 6,
     {{0, Act::Rewarded, true}, {59, Act::ReturnToForeground, false}}},
    {"app-open 61 s after a rewarded start: shown", 6,
     {{0, Act::Rewarded, true}, {61, Act::ReturnToForeground, true}}},
    {"app-open 39 s after an interstitial: refused", 6,
     {{0, Act::Interstitial, true}, {39, Act::ReturnToForeground, false}}},
    {"app-open 41 s after an interstitial: shown", 6,
     {{0, Act::Interstitial, true}, {41, Act::ReturnToForeground, true}}},
    {"interstitial 19 s after an app-open attempt: refused", 6,
     {{0, Act::ReturnToForeground, true}, {19, Act::Interstitial, false}}},
    {"interstitial 20 s after an app-open attempt: shown", 6,
     {{0, Act::ReturnToForeground, true}, {20, Act::Interstitial, true}}},
    {"an interstitial request with nothing loaded moves no stamp", 6,
     {{0, Act::NoFillInterstitial, false}, {0, Act::Interstitial, true}}},
};

enum class Clock { Frames, DeviceClock };

class Pacing : public AdsFixture, public ::testing::WithParamInterface<Clock> {
protected:
    static int64_t Now() { return ads_clock::NowLocal(); }

    // Moves time on until s seconds have passed since the moment the previous request took
    // effect: frame by frame, or with the device clock alone.
    void PassSince(int64_t since, double s) {
        const int64_t target = since + int64_t(s * 1000.0 + 0.5);
        if (GetParam() == Clock::Frames) {
            while (Now() < target) Step();
        } else if (Now() < target) {
            engine::device_clock::Advance(double(target - Now()) / 1000.0);
        }
    }

    // Runs one request; returns whether an ad of its kind came on screen and sets took to the
    // moment the request took effect. Leaves the game with the ad closed, its focus back and
    // its ads loaded again.
    bool Run(Act act, int64_t& took) {
        took = Now();
        bool shown = false;
        switch (act) {
            case Act::Interstitial: {
                const int n = AllShows("interstitial");
                API::ShowInterstitial();
                Step();
                shown = AllShows("interstitial") > n;
                break;
            }
            case Act::NoFillInterstitial: {
                API::SetSimulatedFill(false);
                API::ShowInterstitial();
                Step();
                shown = Sim().FullScreenUp();
                API::SetSimulatedFill(true);
                break;
            }
            case Act::Rewarded: {
                const int n = AllShows("rewarded");
                API::ShowRewardVideo(answers.Callback());
                Step();
                shown = AllShows("rewarded") > n;
                break;
            }
            case Act::ReturnToForeground: {
                const int n = Shows("Admob.appOpen");
                const int64_t stampBefore = API::LastTimeShowInterstitial();
                API::OnWindowFocus(false);
                API::OnWindowFocus(true);
                Step(3);
                shown = Shows("Admob.appOpen") > n;
                // The attempt runs on the main loop a frame later; it is when the stamp moved.
                if (API::LastTimeShowInterstitial() != stampBefore)
                    took = API::LastTimeShowInterstitial() - API::APP_OPEN_PAUSE_SECONDS * ads_clock::kSecond;
                break;
            }
        }
        if (Sim().FullScreenUp()) CloseFullScreen();
        StepSeconds(1.0);
        if (act == Act::ReturnToForeground && !Admob()->IsAppOpenAdAvailable()) {
            // A shown app-open ad is not reloaded; the next return to the foreground loads one.
            Admob()->LoadAppOpenAds();
            StepSeconds(1.0);
        }
        return shown;
    }
    Answers answers;
};

TEST_P(Pacing, TableOfRequests) {
    for (const PacingCase& c : kCases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        Config::currLevel = c.level;
        StartAds();
        ASSERT_TRUE(API::IsInterstitialAvailable());
        int64_t took = Now();
        for (size_t i = 0; i < c.steps.size(); ++i) {
            const Step_& s = c.steps[i];
            SCOPED_TRACE("step " + std::to_string(i));
            PassSince(took, s.at);
            EXPECT_EQ(Run(s.act, took), s.expectAd);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Clocks, Pacing, ::testing::Values(Clock::Frames, Clock::DeviceClock),
                         [](const ::testing::TestParamInfo<Clock>& p) { return p.param == Clock::Frames ? "Frames" : "DeviceClock"; });

// A return to the foreground moves only the interstitial stamp, even when no app-open ad was
// there to show.
TEST_F(AdsFixture, AnAppOpenAttemptWithoutAnAdStillHoldsInterstitialsBack) {
    AdsConfig c = Shipped();
    c.simulated.fill = false;  // no app-open ad ever loaded
    StartAds(c);
    API::SetSimulatedFill(true);
    StepSeconds(40);  // the other formats retried and loaded
    ASSERT_TRUE(API::IsInterstitialAvailable());
    ASSERT_FALSE(Admob()->IsAppOpenAdAvailable());
    BackgroundAndReturn();
    EXPECT_EQ(Shows("Admob.appOpen"), 0);
    StepSeconds(18.9);
    API::ShowInterstitial();
    Step();
    EXPECT_EQ(AllShows("interstitial"), 0) << "19 s after the attempt";
    StepSeconds(1.1);
    API::ShowInterstitial();
    Step();
    EXPECT_EQ(AllShows("interstitial"), 1) << "20 s after the attempt";
}

// Before the primary network's start date there is no primary wrapper for the whole run:
// interstitials and videos come from the secondary, and there is no banner and no app-open ad.
TEST_F(AdsFixture, BeforeTheFifthOfOctober2022OnlyTheSecondaryNetworkServes) {
    struct Row {
        const char* clock;
        bool primary;
    };
    PinClock("2022-10-05T00:00:00");
    EXPECT_FALSE(API::IsActiveAdmob()) << "only later than midnight";
    engine::device_clock::Advance(0.001);
    EXPECT_TRUE(API::IsActiveAdmob());
    // The API object starts on the frame after it is made, 1/60 s after the pinned time.
    for (const Row& r : {Row{"2022-10-04T23:59:59", false}, Row{"2022-10-05T00:00:00", true},
                         Row{"2024-03-10T12:00:00", true}}) {
        SCOPED_TRACE(r.clock);
        TearDown();
        SetUp();
        PinClock(r.clock);
        StartAds();
        EXPECT_EQ(Admob() != nullptr, r.primary);
        EXPECT_EQ(API::IsActiveAdmob(), r.primary);
        API::ShowInterstitial();
        Step();
        EXPECT_EQ(Shows(r.primary ? "Admob.interstitial" : "OrbitAds.interstitial"), 1);
        CloseFullScreen();
        Answers a;
        API::ShowRewardVideo(a.Callback());
        Step();
        EXPECT_EQ(Shows(r.primary ? "Admob.rewarded" : "OrbitAds.rewarded"), 1);
        StepSeconds(7);
        EXPECT_EQ(a.count, 1);
        EXPECT_TRUE(a.last);
        EXPECT_EQ(API::BannerHeight() > 0, r.primary);
        StepSeconds(70);
        BackgroundAndReturn();
        EXPECT_EQ(Shows("Admob.appOpen"), r.primary ? 1 : 0);
        if (!r.primary) {
            // Moving the clock on does not bring the primary network in during the run.
            engine::device_clock::Advance(86400.0 * 365);
            Step();
            EXPECT_EQ(Admob(), nullptr);
        }
    }
}

// The primary network is tried first; the secondary serves what the primary lacks.
TEST_F(AdsFixture, TheSecondaryServesWhenThePrimaryHasNothingLoaded) {
    StartAds();
    ASSERT_TRUE(Admob()->IsRewardVideoAvailable());
    Answers a;
    API::ShowRewardVideo(a.Callback());
    Step();
    EXPECT_EQ(Shows("Admob.rewarded"), 1);
    // While the primary's next video is still loading, the secondary's is shown.
    Sim().settings.loadDelaySeconds = 100;
    StepSeconds(6);
    ASSERT_EQ(a.count, 1);
    ASSERT_FALSE(Admob()->IsRewardVideoAvailable()) << "the primary reloads after its video";
    ASSERT_TRUE(API::IsRewardVideoAvailable());
    Answers b;
    API::ShowRewardVideo(b.Callback());
    Step();
    EXPECT_EQ(Shows("OrbitAds.rewarded"), 1);
    StepSeconds(7);
    EXPECT_EQ(b.count, 1);
    EXPECT_TRUE(b.last);
}

}  // namespace
}  // namespace ads_test
