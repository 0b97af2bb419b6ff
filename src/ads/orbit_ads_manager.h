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

#include "ads/orbit_ads_network.h"
#include "engine/node.h"
#include "engine/routine.h"

class OrbitAdsManager : public engine::Component, public orbit_ads::NetworkListener {
public:
    static constexpr const char* TAG = "OrbitAds";
    static constexpr const char* INTERSTITIAL_ID = "Interstitial_Android";
    static constexpr const char* REWARDED_ID = "Rewarded_Android";
    static constexpr float RELOAD_INTERVAL = 20;
    static constexpr int MAX_RETRY_COUNT = 10;

    ~OrbitAdsManager() override;
    std::unique_ptr<engine::Component> Clone() const override { return std::make_unique<OrbitAdsManager>(); }
    bool WantsUpdate() const override { return false; }

    /// Starts the network with the game id.
    void Init(std::unique_ptr<orbit_ads::PlacementNetwork> network, const std::string& gameId, bool testMode,
              bool directedForChildren);
    bool IsInterstitialAvailable() const;
    bool IsRewardVideoAvailable() const;
    void ShowInterstitial();
    void ShowRewardVideo(std::function<void(bool)> completeMethod);
    void LoadInterstitialAd();
    void LoadRewardVideoAd();
    /// The game's focus changed (true: regained).
    void OnApplicationFocus(bool focus);

    // ---- what the network tells ------------------------------------------------------------
    void OnStarted() override;
    void OnStartFailed(orbit_ads::Trouble trouble, const std::string& detail) override;
    void OnLoaded(const std::string& placement) override;
    void OnLoadFailed(const std::string& placement, orbit_ads::Trouble trouble, const std::string& detail) override;
    void OnShowFailed(const std::string& placement, orbit_ads::Trouble trouble, const std::string& detail) override;
    void OnOpened(const std::string& placement) override;
    void OnClicked(const std::string& placement) override;
    void OnEnded(const std::string& placement, orbit_ads::Ending ending) override;

    // ---- state, for the automation state and tests --------------------------------------
    int RetryNumberInterstitial() const { return _retryNumberInterstitial; }
    int RetryNumberRewarded() const { return _retryNumberRewarded; }
    bool HasPendingRewardCallback() const { return bool(_onCompleteMethod); }
    orbit_ads::PlacementNetwork* Network() const { return network_.get(); }

private:
    engine::Routine LoadLater(bool rewarded);
    void AnswerRewarded(bool val);
    void RestartGivenUpPlacements();

    std::unique_ptr<orbit_ads::PlacementNetwork> network_;
    std::function<void(bool)> _onCompleteMethod;
    bool _interstitialAvailable = false;
    bool _rewardedAvailable = false;
    int _retryNumberInterstitial = 0;
    int _retryNumberRewarded = 0;
};
