// The facade's static operations without the API object, and the store page.
#include "ads_fixture.h"

namespace ads_test {
namespace {

using ApiTest = AdsFixture;

// Every static operation is safe before the API object exists: nothing happens, the answers
// are false or 0, and a rewarded caller hears false at once, once.
TEST_F(ApiTest, WithoutTheApiObjectEveryOperationIsSafe) {
    ASSERT_EQ(API::Instance(), nullptr);
    EXPECT_FALSE(API::IsInterstitialAvailable());
    EXPECT_FALSE(API::IsRewardVideoAvailable());
    EXPECT_FALSE(API::UsingRewarded());
    EXPECT_FLOAT_EQ(API::BannerHeight(), 0.0f);
    EXPECT_EQ(API::RateGameUrl(), "");
    API::ShowInterstitial();
    API::ShowBanner();
    API::HideBanner();
    API::OpenRateGame();
    API::OnWindowFocus(false);
    API::OnWindowFocus(true);
    Answers a;
    API::ShowRewardVideo(a.Callback());
    EXPECT_EQ(a.count, 1);
    EXPECT_FALSE(a.last);
    Step(5);
    EXPECT_EQ(a.count, 1);
    API::ShowRewardVideo(nullptr);  // no caller at all
    EXPECT_EQ(API::LastTimeShowInterstitial(), ads_clock::kMinDate) << "no stamp moved";
    // Analytics events are written whatever the ads do.
    API::LogEvent("Level_Game", {{"UserLevel", "3"}});
    ASSERT_EQ(API::LoggedEvents().size(), 1u);
}

// A second API object removes itself; the first keeps its networks.
TEST_F(ApiTest, OneApiObjectPerProcess) {
    StartAds();
    API* first = API::Instance();
    engine::Node* extra = engine::App::Get().Scenes().Persistent().CreateRoot("API2");
    extra->AddComponent<API>();
    const engine::WeakRef<engine::Node> second = extra;
    EXPECT_TRUE(extra->IsDestroyed()) << "removed as it wakes";
    Step();
    EXPECT_EQ(API::Instance(), first);
    EXPECT_EQ(second.Get(), nullptr);
    EXPECT_NE(first->Admob(), nullptr);
    EXPECT_NE(first->OrbitAds(), nullptr);
}

// The rate prompt opens the store page of the game's own package.
TEST_F(ApiTest, TheStorePageIsThePrefixAndThePackage) {
    StartAds();
    EXPECT_EQ(API::RateGameUrl(), "https://play.google.com/store/apps/details?id=com.tiletrio.game");
    EXPECT_EQ(engine::App::Get().PackageId(), "com.tiletrio.game");
    // (OpenRateGame hands that address to the platform; outside a headless run it would open it.)
}

// The start-up line lists the ids in use; test builds use the published sample ids.
TEST_F(ApiTest, TestBuildsUseTheSampleIds) {
    AdsConfig c = Shipped();
    c.testMode = true;
    StartAds(c);
    EXPECT_TRUE(API::IsTestMode());
    EXPECT_EQ(LogCount("Ads Config : Orbit Ads : 1000001 | Admob Banner : ca-app-pub-3940256099942544/9214589741 | "
                       "Admob Inter :  ca-app-pub-3940256099942544/1033173712 | Admob Video : "
                       "ca-app-pub-3940256099942544/5224354917 | Admob AppOpen : ca-app-pub-3940256099942544/9257395921"),
              1);
    EXPECT_EQ(LogCount("Loading Orbit Ads Rewarded_Android"), 1);
}

}  // namespace
}  // namespace ads_test
