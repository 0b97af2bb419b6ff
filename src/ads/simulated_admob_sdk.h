#pragma once
// The primary network simulated for the desktop and the tests. Loads complete after the
// service's load delay (fail with "No fill." while fill is off); shows put the full-screen ad
// on the service's overlay; every shown ad reports one paid impression of the configured value.
// With eventsOnOtherThread set, every event is raised on a thread of its own, as the phone
// SDK may do.
#include <memory>

#include "ads/admob_sdk.h"

namespace sim_ads {

class SimulatedMobileAds : public admob::MobileAds {
public:
    SimulatedMobileAds();
    ~SimulatedMobileAds() override;

    /// Raise every event on another thread (each waits for its thread to finish).
    static inline bool eventsOnOtherThread = false;

    void SetRequestConfiguration(const admob::RequestConfiguration& configuration) override;
    void SetiOSAppPauseOnBackground(bool pause) override { pauseOnBackground = pause; }
    void Initialize(std::function<void(const admob::InitializationStatus&)> onComplete) override;
    std::shared_ptr<admob::BannerView> CreateBannerView(const std::string& unitId, admob::AdSize size,
                                                        admob::AdPosition position) override;
    std::shared_ptr<admob::InterstitialAd> CreateInterstitialAd(const std::string& unitId) override;
    std::shared_ptr<admob::RewardedAd> CreateRewardedAd(const std::string& unitId) override;
    void LoadAppOpenAd(const std::string& unitId, admob::ScreenOrientation orientation, const admob::AdRequest& request,
                       std::function<void(std::shared_ptr<admob::AppOpenAd>, const admob::AdError*)> callback) override;

    admob::RequestConfiguration requestConfiguration;
    bool pauseOnBackground = false;
    /// The last request of any load and the number of loads (tests).
    static inline admob::AdRequest lastRequest;
    static inline int loadCount = 0;

    /// Runs fn on another thread when eventsOnOtherThread is set, else here.
    static void Raise(const std::function<void()>& fn);
    /// The response information of every simulated ad.
    static admob::ResponseInfo Response();
    /// The value of one simulated impression.
    static admob::AdValue PaidValue();

private:
    std::shared_ptr<char> alive_;
};

}  // namespace sim_ads
