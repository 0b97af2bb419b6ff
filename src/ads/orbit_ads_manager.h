#pragma once
// OrbitAdsManager: the secondary ad network's wrapper, on the child "OrbitAds" of the API
// object, for interstitials ("Interstitial_Android") and rewarded videos ("Rewarded_Android").
// It keeps one ad of each placement loaded, retries a failed load 20 s later (one load and up
// to nine retries), and reports a rewarded video's outcome as one success flag. It logs under
// "OrbitAds". The network calls its listeners on the main thread.
//
// A placement that gave up after its retries loads again when the game regains the focus or
// the network finishes a new initialisation, so it is never silent for the rest of the run.
// A rewarded caller is answered exactly once: with the outcome when the video completes, and
// with false at once when nothing is loaded, the show fails or a new show replaces it.
#include <functional>
#include <memory>
#include <string>

#include "ads/orbit_ads_sdk.h"
#include "engine/node.h"
#include "engine/routine.h"

class OrbitAdsManager : public engine::Component,
                        public orbit_ads::InitializationListener,
                        public orbit_ads::LoadListener,
                        public orbit_ads::ShowListener {
public:
    static constexpr const char* TAG = "OrbitAds";
    static constexpr const char* INTERSTITIAL_ID = "Interstitial_Android";
    static constexpr const char* REWARDED_ID = "Rewarded_Android";
    static constexpr float RELOAD_INTERVAL = 20;
    static constexpr int MAX_RETRY_COUNT = 10;

    ~OrbitAdsManager() override;
    std::unique_ptr<engine::Component> Clone() const override { return std::make_unique<OrbitAdsManager>(); }
    bool WantsUpdate() const override { return false; }

    /// Initialises the network through sdk with the game id.
    void Init(std::unique_ptr<orbit_ads::Advertisement> sdk, const std::string& gameId, bool testMode,
              bool directedForChildren);
    bool IsInterstitialAvailable() const;
    bool IsRewardVideoAvailable() const;
    void ShowInterstitial();
    void ShowRewardVideo(std::function<void(bool)> completeMethod);
    void LoadInterstitialAd();
    void LoadRewardVideoAd();
    /// The game's focus changed (true: regained).
    void OnApplicationFocus(bool focus);

    // ---- listeners ----------------------------------------------------------------------
    void OnInitializationComplete() override;
    void OnInitializationFailed(orbit_ads::InitializationError error, const std::string& message) override;
    void OnAdLoaded(const std::string& placementId) override;
    void OnAdFailedToLoad(const std::string& placementId, orbit_ads::LoadError error,
                          const std::string& message) override;
    void OnShowFailure(const std::string& placementId, orbit_ads::ShowError error, const std::string& message) override;
    void OnShowStart(const std::string& placementId) override;
    void OnShowClick(const std::string& placementId) override;
    void OnShowComplete(const std::string& placementId, orbit_ads::ShowCompletionState state) override;

    // ---- state, for the automation state and tests --------------------------------------
    int RetryNumberInterstitial() const { return _retryNumberInterstitial; }
    int RetryNumberRewarded() const { return _retryNumberRewarded; }
    bool HasPendingRewardCallback() const { return bool(_onCompleteMethod); }
    orbit_ads::Advertisement* Sdk() const { return sdk_.get(); }

private:
    engine::Routine LoadLater(bool rewarded);
    void AnswerRewarded(bool val);
    void RestartGivenUpPlacements();

    std::unique_ptr<orbit_ads::Advertisement> sdk_;
    std::function<void(bool)> _onCompleteMethod;
    bool _interstitialAvailable = false;
    bool _rewardedAvailable = false;
    int _retryNumberInterstitial = 0;
    int _retryNumberRewarded = 0;
};
