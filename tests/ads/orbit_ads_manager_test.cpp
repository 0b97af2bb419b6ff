// The secondary network's wrapper over the simulated network (the device clock before the
// primary network's start date, so the secondary serves everything).
#include "ads/simulated_orbit_ads_network.h"
#include "ads_fixture.h"

namespace ads_test {
namespace {

class OrbitAdsManagerTest : public AdsFixture {
protected:
    void SetUp() override {
        AdsFixture::SetUp();
        PinClock("2022-06-01T09:00:00");
    }
    static sim_ads::SimulatedOrbitAdsNetwork& Net() {
        return *static_cast<sim_ads::SimulatedOrbitAdsNetwork*>(Orbit()->Network());
    }
};

// Ten failed loads: retries 20 s apart after failures 1 to 9, none after the tenth. The
// placement then waits, and loads again when the game regains its focus or the network
// finishes a new initialisation, so it is never silent for the rest of the run.
TEST_F(OrbitAdsManagerTest, TenFailedLoadsThenAFocusRegainOrANewStartLoadsAgain) {
    AdsConfig c = Shipped();
    c.simulated.fill = false;
    StartAds(c, 0.7f);
    ASSERT_EQ(Admob(), nullptr);
    const char* kPlacement = OrbitAdsManager::INTERSTITIAL_ID;
    EXPECT_EQ(Net().LoadCount(kPlacement), 1);
    for (int retry = 1; retry <= 9; ++retry) {
        StepSeconds(19.5);
        EXPECT_EQ(Net().LoadCount(kPlacement), retry) << "not before 20 s";
        StepSeconds(1.0);
        EXPECT_EQ(Net().LoadCount(kPlacement), retry + 1) << "retry " << retry;
    }
    StepSeconds(300);
    EXPECT_EQ(Net().LoadCount(kPlacement), 10) << "none after the tenth failure";
    EXPECT_EQ(Orbit()->RetryNumberInterstitial(), 10);

    // Nothing waits on it meanwhile.
    Answers a;
    API::ShowRewardVideo(a.Callback());
    EXPECT_EQ(a.count, 1);
    EXPECT_FALSE(a.last);

    API::SetSimulatedFill(true);
    BackgroundAndReturn();
    StepSeconds(1);
    EXPECT_EQ(Net().LoadCount(kPlacement), 11);
    EXPECT_TRUE(API::IsInterstitialAvailable());
    EXPECT_TRUE(API::IsRewardVideoAvailable());

    // A later successful initialisation starts a placement that gave up as well.
    API::ShowInterstitial();
    Step();
    ASSERT_EQ(Shows("OrbitAds.interstitial"), 1);
    API::SetSimulatedFill(false);  // the reloads from here on fail
    CloseFullScreen();
    StepSeconds(250);
    ASSERT_GE(Orbit()->RetryNumberInterstitial(), 10);
    API::SetSimulatedFill(true);
    const int loads = Net().LoadCount(kPlacement);
    Orbit()->OnStarted();
    EXPECT_EQ(Net().LoadCount(kPlacement), loads + 1);
}

// A rewarded video watched to its end pays; one closed before the end does not; each caller
// hears exactly once.
TEST_F(OrbitAdsManagerTest, TheRewardedOutcomeIsOneFlag) {
    for (bool watch : {true, false}) {
        SCOPED_TRACE(watch ? "watched" : "skipped");
        TearDown();
        SetUp();
        StartAds();
        API::SetSimulatedRewardComplete(watch);
        Answers a;
        API::ShowRewardVideo(a.Callback());
        StepSeconds(8);
        EXPECT_EQ(Shows("OrbitAds.rewarded"), 1);
        EXPECT_EQ(a.count, 1);
        EXPECT_EQ(a.last, watch);
        EXPECT_EQ(LogCount(watch ? "Complete method result: watched to the end" : "Complete method result: closed early"), 1);
        BackgroundAndReturn();
        EXPECT_EQ(a.count, 1);
    }
}

// The player closes the video with the close button before its end: no reward.
TEST_F(OrbitAdsManagerTest, TheCloseButtonBeforeTheEndForfeitsTheReward) {
    StartAds();
    Answers a;
    API::ShowRewardVideo(a.Callback());
    StepSeconds(0.5);
    ASSERT_TRUE(Sim().CanClose());
    Sim().Close();
    Step(3);
    EXPECT_EQ(a.count, 1);
    EXPECT_FALSE(a.last);
}

// A show with nothing available starts a load and shows nothing, even once that load succeeds.
TEST_F(OrbitAdsManagerTest, AShowWithNothingLoadedOnlyStartsALoad) {
    AdsConfig c = Shipped();
    c.simulated.fill = false;
    StartAds(c);
    API::SetSimulatedFill(true);
    const int loads = Net().LoadCount(OrbitAdsManager::INTERSTITIAL_ID);
    Orbit()->ShowInterstitial();
    EXPECT_EQ(Net().LoadCount(OrbitAdsManager::INTERSTITIAL_ID), loads + 1);
    StepSeconds(2);
    EXPECT_TRUE(Orbit()->IsInterstitialAvailable());
    EXPECT_FALSE(Sim().FullScreenUp());
    EXPECT_EQ(Shows("OrbitAds.interstitial"), 0);
}

// A show that fails answers false at once, once, and loads the placement again.
TEST_F(OrbitAdsManagerTest, AFailedShowAnswersFalseOnce) {
    StartAds();
    sim_ads::SimulatedAds::Presentation other;
    other.format = sim_ads::Format::Interstitial;
    ASSERT_TRUE(Sim().Present(std::move(other)));
    const int loads = Net().LoadCount(OrbitAdsManager::REWARDED_ID);
    Answers a;
    API::ShowRewardVideo(a.Callback());
    EXPECT_EQ(a.count, 1);
    EXPECT_FALSE(a.last);
    EXPECT_EQ(Net().LoadCount(OrbitAdsManager::REWARDED_ID), loads + 1);
    CloseFullScreen();
    StepSeconds(8);
    EXPECT_EQ(a.count, 1);
}

// Without a rewarded unit id the rewarded placement is never loaded and never shown.
TEST_F(OrbitAdsManagerTest, WithoutRewardedVideosTheRewardedPlacementIsNeverUsed) {
    AdsConfig c = Shipped();
    c.admob.rewardedId.clear();
    StartAds(c);
    EXPECT_FALSE(API::UsingRewarded());
    EXPECT_EQ(Net().LoadCount(OrbitAdsManager::REWARDED_ID), 0);
    Answers a;
    Orbit()->ShowRewardVideo(a.Callback());
    EXPECT_EQ(a.count, 1);
    EXPECT_FALSE(a.last);
    EXPECT_FALSE(Sim().FullScreenUp());
    EXPECT_EQ(Net().LoadCount(OrbitAdsManager::REWARDED_ID), 0);
}

// Directed-for-children starts the network with the children's privacy; the facade never asks.
TEST_F(OrbitAdsManagerTest, TheChildrenSettingStartsWithTheChildrensPrivacy) {
    StartAds();
    EXPECT_FALSE(Net().StartPrivacy().forChildren);
    engine::Node* n = engine::App::Get().Scenes().Persistent().CreateRoot("ChildrenOrbit");
    auto* m = n->AddComponent<OrbitAdsManager>();
    auto network = std::make_unique<sim_ads::SimulatedOrbitAdsNetwork>();
    auto* raw = network.get();
    m->Init(std::move(network), "1000001", true, true);
    EXPECT_TRUE(raw->StartPrivacy().forChildren);
    EXPECT_TRUE(raw->TestMode());
    n->Destroy();
}

}  // namespace
}  // namespace ads_test
