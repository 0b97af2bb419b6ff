// The primary network's wrapper over the simulated network: retries, the rewarded hand-off on
// focus regain, app-open freshness, paid impressions, events from another thread.
#include <thread>

#include "ads_fixture.h"

namespace ads_test {
namespace {

using AdmobManagerTest = AdsFixture;

// Eleven failed loads in a row: one load and ten retries 30 s apart, then silence until the
// game regains its focus, which makes one more attempt (not retried). A video button asked
// meanwhile is answered at once.
TEST_F(AdmobManagerTest, ElevenFailedLoadsThenSilenceUntilFocusReturns) {
    AdsConfig c = Shipped();
    c.simulated.fill = false;
    StartAds(c, 0.7f);  // initialised, first load failed
    const char* kLoad = "Admob Start Loading Interstitial";
    EXPECT_EQ(LogCount(kLoad), 1);
    EXPECT_EQ(LogCount("Admob RETRY 1"), 2) << "one line per format";
    for (int retry = 1; retry <= 10; ++retry) {
        StepSeconds(29.5);
        EXPECT_EQ(LogCount(kLoad), retry) << "not before 30 s";
        StepSeconds(1.0);
        EXPECT_EQ(LogCount(kLoad), retry + 1) << "retry " << retry;
    }
    EXPECT_EQ(LogCount("Admob RETRY 10"), 2);
    EXPECT_EQ(LogCount("Admob RETRY 11"), 0);
    EXPECT_EQ(Admob()->CurrentRetryInterstitial(), 10);
    StepSeconds(600);
    EXPECT_EQ(LogCount(kLoad), 11) << "silent after the tenth retry";

    // The game never waits on it: nothing can be served, so the caller hears false at once.
    Answers a;
    API::ShowRewardVideo(a.Callback());
    EXPECT_EQ(a.count, 1);
    EXPECT_FALSE(a.last);
    Step(120);
    EXPECT_EQ(a.count, 1);

    // A focus regain makes one more attempt; its failure is not retried.
    BackgroundAndReturn();
    StepSeconds(1);
    EXPECT_EQ(LogCount(kLoad), 12);
    StepSeconds(120);
    EXPECT_EQ(LogCount(kLoad), 12);
    // With ads back, the next focus regain loads one.
    API::SetSimulatedFill(true);
    BackgroundAndReturn();
    StepSeconds(1);
    EXPECT_TRUE(Admob()->IsInterstitialAvailable());
    EXPECT_EQ(Admob()->CurrentRetryInterstitial(), 0);
}

// A rewarded video reports on the focus regain after it closes, one frame later, once.
TEST_F(AdmobManagerTest, TheRewardedCallbackComesOnceOneFrameAfterTheFocusReturns) {
    struct Row {
        bool watchToEnd;
        bool expect;
    };
    for (const Row r : {Row{true, true}, Row{false, false}}) {
        SCOPED_TRACE(r.watchToEnd ? "watched" : "skipped");
        TearDown();
        SetUp();
        StartAds();
        API::SetSimulatedRewardComplete(r.watchToEnd);
        Answers a;
        API::ShowRewardVideo(a.Callback());
        ASSERT_TRUE(Admob()->HasPendingRewardCallback());
        // Up to the frame the game has its focus back, nothing is said.
        const int frames = StepUntil([] { return !Admob()->HasPendingRewardCallback(); }, 60 * 10);
        ASSERT_GT(frames, 0);
        EXPECT_EQ(a.count, 0) << "the answer waits one frame after the focus regain";
        Step();
        EXPECT_EQ(a.count, 1);
        EXPECT_EQ(a.last, r.expect);
        // Two more focus regains call back no more.
        BackgroundAndReturn();
        BackgroundAndReturn();
        Step(5);
        EXPECT_EQ(a.count, 1);
    }
}

// A video that fails to show, or a show with nothing loaded, answers false at once and once;
// a later focus regain does not answer again.
TEST_F(AdmobManagerTest, AFailedShowAnswersFalseOnce) {
    StartAds();
    // Another full-screen ad holds the screen, so the video cannot show.
    sim_ads::SimulatedAds::Presentation other;
    other.format = sim_ads::Format::Interstitial;
    other.network = "Other";
    ASSERT_TRUE(Sim().Present(std::move(other)));
    Answers a;
    Admob()->ShowRewardVideo(a.Callback());
    Step();
    EXPECT_EQ(a.count, 1);
    EXPECT_FALSE(a.last);
    EXPECT_EQ(LogCount("Admob OnAdFailedToShow"), 1);
    CloseFullScreen();
    BackgroundAndReturn();
    Step(3);
    EXPECT_EQ(a.count, 1);

    // Nothing loaded at all.
    API::SetSimulatedFill(false);
    Answers b;
    Admob()->ShowRewardVideo(b.Callback());
    EXPECT_EQ(b.count, 1);
    EXPECT_FALSE(b.last);
    BackgroundAndReturn();
    EXPECT_EQ(b.count, 1);
}

// A new show while an earlier caller still waits answers the earlier one with false first.
TEST_F(AdmobManagerTest, ASecondShowAnswersTheWaitingCallerFirst) {
    StartAds();
    Answers first, second;
    Admob()->ShowRewardVideo(first.Callback());
    StepSeconds(1);
    // The video closes but the game never hears its focus come back.
    Sim().onAppFocus = nullptr;
    Sim().Close();
    StepSeconds(1);
    ASSERT_EQ(first.count, 0);
    ASSERT_TRUE(Admob()->IsRewardVideoAvailable());
    Sim().onAppFocus = [](bool g) { API::OnApplicationFocus(g); };
    Admob()->ShowRewardVideo(second.Callback());
    EXPECT_EQ(first.count, 1);
    EXPECT_FALSE(first.last);
    StepSeconds(8);
    EXPECT_EQ(first.count, 1);
    EXPECT_EQ(second.count, 1);
    EXPECT_TRUE(second.last);
}

// The network's events raised on another thread reach the game on the main thread, in a later
// frame.
TEST_F(AdmobManagerTest, EventsFromAnotherThreadReachTheGameOnTheMainThread) {
    AdsConfig c = Shipped();
    c.simulated.primaryEventsOnOtherThread = true;
    StartAds(c);
    ASSERT_TRUE(sim_ads::SimulatedAdmobNetwork::eventsOnOtherThread);
    ASSERT_TRUE(Admob()->IsRewardVideoAvailable()) << "loaded through the other thread";
    Answers a;
    API::ShowRewardVideo(a.Callback());
    StepSeconds(8);
    ASSERT_EQ(a.count, 1);
    EXPECT_TRUE(a.last);
    EXPECT_EQ(a.thread, std::this_thread::get_id());

    // An event raised by hand on another thread is only queued there.
    const int before = LogCount("Admob OnAdOpening");
    ASSERT_TRUE(Admob()->IsRewardVideoAvailable());
    std::thread::id handled;
    Admob()->Executor().ExecuteInUpdate([&handled] { handled = std::this_thread::get_id(); });
    std::thread t([] {
        // The rewarded ad's opening, as the network would raise it.
        API::Instance()->Admob()->Executor().ExecuteInUpdate([] { API::Log("Admob", "Admob OnAdOpening"); });
    });
    t.join();
    EXPECT_EQ(LogCount("Admob OnAdOpening"), before) << "nothing runs on the raising thread";
    Step();
    EXPECT_EQ(LogCount("Admob OnAdOpening"), before + 1);
    EXPECT_EQ(handled, std::this_thread::get_id());
}

// An app-open ad is shown on a return to the foreground while it is under four hours old; an
// older one is not shown and a new load starts instead.
TEST_F(AdmobManagerTest, AnAppOpenAdExpiresAfterFourHours) {
    struct Row {
        double age;
        bool shown;
    };
    for (const Row r : {Row{4 * 3600 - 1, true}, Row{4 * 3600, false}}) {
        SCOPED_TRACE(r.age);
        TearDown();
        SetUp();
        StartAds();
        ASSERT_TRUE(Admob()->HasAppOpenAd());
        const int64_t loadedAt = Admob()->AppOpenExpireTime() - AdmobManager::APP_OPEN_TIMEOUT_SECONDS * ads_clock::kSecond;
        engine::device_clock::Advance(double(loadedAt + int64_t(r.age * 1000) - ads_clock::NowLocal()) / 1000.0);
        const int loads = LogCount("App Open ad loaded.");
        BackgroundAndReturn();
        EXPECT_EQ(Shows("Admob.appOpen"), r.shown ? 1 : 0);
        if (r.shown) {
            CloseFullScreen();
            EXPECT_FALSE(Admob()->HasAppOpenAd()) << "a shown app-open ad is forgotten, not reloaded";
        } else {
            StepSeconds(1);
            EXPECT_EQ(LogCount("App Open ad loaded."), loads + 1) << "a new load instead";
        }
    }
}

// Every paid impression is one "Ad_Impression_Revenue" event with its six keys in order.
TEST_F(AdmobManagerTest, APaidImpressionOf1500000MicrosReportsValue1Point5) {
    StartAds();
    API::TakeLoggedEvents();
    Sim().settings.paidValueMicros = 1500000;
    API::ShowInterstitial();
    Step(3);
    std::vector<API::LoggedEvent> revenue;
    for (auto& e : API::LoggedEvents())
        if (e.name == "Ad_Impression_Revenue") revenue.push_back(e);
    ASSERT_EQ(revenue.size(), 1u);
    const API::EventTable expected = {{"valuemicros", "1500000"},
                                      {"value", "1.5"},
                                      {"currency", "USD"},
                                      {"precision", "3"},
                                      {"adunitid", "ca-app-pub-6738291045118832/7820413596"},
                                      {"network", "simulated network"}};
    EXPECT_EQ(revenue[0].data, expected);
    EXPECT_EQ(LogCount("HandleAdPaidEvent received with ad value (in micros): 1500000, precision: exact, "
                       "currency:USD from ad network adapter simulated network - sender InterstitialAd"),
              1);
}

// Every load asks for non-personalised ads with the keyword "game"; the network starts for every
// audience, the game paused while a full-screen ad is up; the banner is made once.
TEST_F(AdmobManagerTest, RequestsAndTheOneBanner) {
    StartAds();
    const auto& r = sim_ads::SimulatedAdmobNetwork::lastRequest;
    EXPECT_EQ(r.keywords, std::vector<std::string>{"game"});
    EXPECT_FALSE(r.personalised);
    auto* network = static_cast<sim_ads::SimulatedAdmobNetwork*>(Admob()->Network());
    EXPECT_FALSE(network->startOptions.forChildren);
    EXPECT_TRUE(network->startOptions.pauseWhileFullScreen);

    EXPECT_EQ(LogCount("Load banner Admob using ID"), 1);
    Admob()->LoadBanner();
    EXPECT_EQ(LogCount("Load banner Admob using ID"), 1) << "a banner is made once";
    EXPECT_FLOAT_EQ(API::BannerHeight(), 168.0f) << "shown at once after its load";
    API::HideBanner();
    EXPECT_FLOAT_EQ(API::BannerHeight(), 0.0f);
    API::ShowBanner();
    EXPECT_FLOAT_EQ(API::BannerHeight(), 168.0f);
    EXPECT_TRUE(Admob()->IsShowingBannerAd());
}

// An empty unit id switches its format off: no load, no show, no error.
TEST_F(AdmobManagerTest, AnEmptyIdSwitchesItsFormatOff) {
    AdsConfig c = Shipped();
    c.admob.interstitialId.clear();
    c.admob.appOpenId.clear();
    StartAds(c);
    EXPECT_EQ(LogCount("Admob Start Loading Interstitial"), 0);
    EXPECT_FALSE(Admob()->IsInterstitialAvailable());
    EXPECT_FALSE(Admob()->HasAppOpenAd());
    BackgroundAndReturn();
    EXPECT_EQ(Shows("Admob.appOpen"), 0);
    EXPECT_TRUE(Admob()->IsRewardVideoAvailable());
}

}  // namespace
}  // namespace ads_test
