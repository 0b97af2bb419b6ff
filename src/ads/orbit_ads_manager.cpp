/*
 * Drives the secondary network: loads its two placements, shows them and reports the outcome of
 * rewarded videos. The object registers itself as the SDK's listener, so the flow runs through
 * callbacks: initialization starts the loads, a loaded ad raises its availability flag, and a show
 * starts the next load. Failed loads are retried after a pause up to a limit, then rest until the
 * application regains focus. One rewarded callback is held at a time, and AnswerRewarded is the
 * path that releases it.
 */
#include "ads/orbit_ads_manager.h"

#include <fmt/format.h>

#include "ads/api.h"

// The SDK holds this object as its listener, so it is released first, while the other members are
// still alive.
OrbitAdsManager::~OrbitAdsManager() { sdk_.reset(); }

void OrbitAdsManager::Init(std::unique_ptr<orbit_ads::Advertisement> sdk, const std::string& gameId, bool testMode,
                           bool directedForChildren) {
    sdk_ = std::move(sdk);
    if (!sdk_) return;
    if (directedForChildren) {
        API::Log(TAG, "Directed For Children Initialize");
        // The metadata is handed over before Initialize so that it is in place when the network
        // starts.
        sdk_->SetMetaData({"user", {{"nonbehavioral", "true"}}});
        sdk_->SetMetaData({"privacy", {{"mode", "app"}}});
    }
    sdk_->Initialize(gameId, testMode, this);
}

void OrbitAdsManager::OnInitializationComplete() {
    API::Log(TAG, "Orbit Ads Initialization complete.");
    _retryNumberInterstitial = 0;
    _retryNumberRewarded = 0;
    LoadInterstitialAd();
    LoadRewardVideoAd();
}

void OrbitAdsManager::OnInitializationFailed(orbit_ads::InitializationError error, const std::string& message) {
    API::Log(TAG, fmt::format("Orbit Ads Initialization Failed: {0} - {1}", orbit_ads::Name(error), message));
}

void OrbitAdsManager::LoadInterstitialAd() {
    // Cleared before the request, so the placement counts as unavailable until OnAdLoaded confirms
    // the new ad.
    _interstitialAvailable = false;
    if (!sdk_) return;
    API::Log(TAG, std::string("Loading Orbit Ads ") + INTERSTITIAL_ID);
    sdk_->Load(INTERSTITIAL_ID, this);
}

void OrbitAdsManager::LoadRewardVideoAd() {
    if (!API::UsingRewarded()) return;
    _rewardedAvailable = false;
    if (!sdk_) return;
    API::Log(TAG, std::string("Loading Orbit Ads ") + REWARDED_ID);
    sdk_->Load(REWARDED_ID, this);
}

void OrbitAdsManager::OnAdLoaded(const std::string& placementId) {
    if (placementId == INTERSTITIAL_ID) {
        _interstitialAvailable = true;
        API::Log(TAG, "Interstitial Ad Loaded: " + placementId);
    } else if (placementId == REWARDED_ID) {
        _rewardedAvailable = true;
        API::Log(TAG, "Rewarded Video Ad Loaded: " + placementId);
    }
}

void OrbitAdsManager::OnAdFailedToLoad(const std::string& placementId, orbit_ads::LoadError error,
                                       const std::string& message) {
    API::Log(TAG, "Error loading Ad Unit: " + placementId + " - " + orbit_ads::Name(error) + " - " + message);
    if (placementId == INTERSTITIAL_ID) {
        // The counter rises before the test. With a limit of 3, the first and second failures
        // schedule a reload and the third gives up. The counter then stays at the limit, which is
        // how RestartGivenUpPlacements recognises the placement.
        if (++_retryNumberInterstitial < MAX_RETRY_COUNT) StartRoutine(LoadLater(false));
    } else if (placementId == REWARDED_ID) {
        if (++_retryNumberRewarded < MAX_RETRY_COUNT) StartRoutine(LoadLater(true));
    }
}

engine::Routine OrbitAdsManager::LoadLater(bool rewarded) {
    // Waits in real time, so a paused or slowed game clock does not hold back the reload.
    co_await engine::WaitSecondsRealtime{RELOAD_INTERVAL};
    if (rewarded) LoadRewardVideoAd();
    else LoadInterstitialAd();
}

void OrbitAdsManager::RestartGivenUpPlacements() {
    // Placements still below the limit are skipped because a load or a delayed retry may be under
    // way for them.
    if (!_interstitialAvailable && _retryNumberInterstitial >= MAX_RETRY_COUNT) {
        _retryNumberInterstitial = 0;
        LoadInterstitialAd();
    }
    if (!_rewardedAvailable && _retryNumberRewarded >= MAX_RETRY_COUNT) {
        _retryNumberRewarded = 0;
        LoadRewardVideoAd();
    }
}

void OrbitAdsManager::OnApplicationFocus(bool focus) {
    if (focus) RestartGivenUpPlacements();
}

bool OrbitAdsManager::IsInterstitialAvailable() const {
    // The flag records what the callbacks reported, and IsReady asks the SDK at this moment; both
    // must agree.
    return _interstitialAvailable && sdk_ && sdk_->IsReady(INTERSTITIAL_ID);
}

bool OrbitAdsManager::IsRewardVideoAvailable() const {
    return _rewardedAvailable && sdk_ && sdk_->IsReady(REWARDED_ID);
}

void OrbitAdsManager::ShowInterstitial() {
    // The flag is raised only by an SDK callback, so passing this test also means that an SDK was
    // there to load the ad.
    if (!_interstitialAvailable) {
        LoadInterstitialAd();
        return;
    }
    API::Log(TAG, "Show Interstitial Ads");
    sdk_->Show(INTERSTITIAL_ID, this);
}

void OrbitAdsManager::ShowRewardVideo(std::function<void(bool)> completeMethod) {
    if (!API::UsingRewarded()) {
        if (completeMethod) completeMethod(false);
        return;
    }
    if (!_rewardedAvailable) {
        LoadRewardVideoAd();
        // Nothing to show: the caller is not left waiting.
        if (completeMethod) completeMethod(false);
        return;
    }
    // A caller still waiting from an earlier show hears false before its place is taken.
    AnswerRewarded(false);
    // Stored before Show, so an answer that arrives during the call already finds it.
    _onCompleteMethod = std::move(completeMethod);
    sdk_->Show(REWARDED_ID, this);
}

void OrbitAdsManager::AnswerRewarded(bool val) {
    // Taken out of the member before it is called. A callback that starts another video can then
    // store its own successor without losing it, and a second answer for the same show finds
    // nothing to call.
    auto cb = std::move(_onCompleteMethod);
    _onCompleteMethod = nullptr;
    if (cb) cb(val);
}

void OrbitAdsManager::OnShowStart(const std::string& placementId) {
    API::Log(TAG, " Ad Shown: " + placementId);
    if (placementId == INTERSTITIAL_ID) {
        // A started show proves that the placement works, so it gets its full number of retries
        // again. The next ad is requested while this one is still on screen.
        _retryNumberInterstitial = 0;
        LoadInterstitialAd();
    } else if (placementId == REWARDED_ID) {
        _retryNumberRewarded = 0;
        LoadRewardVideoAd();
    }
}

void OrbitAdsManager::OnShowClick(const std::string& placementId) { API::Log(TAG, " Ad Clicked: " + placementId); }

void OrbitAdsManager::OnShowFailure(const std::string& placementId, orbit_ads::ShowError error,
                                    const std::string& message) {
    API::Log(TAG, "Error showing Ad Unit " + placementId + ": " + orbit_ads::Name(error) + " - " + message);
    if (placementId == INTERSTITIAL_ID) {
        // The retry counter is left alone here, since it counts failed loads and not failed shows.
        LoadInterstitialAd();
    } else if (placementId == REWARDED_ID) {
        // Nothing will come on screen: the caller hears false now, and only now.
        AnswerRewarded(false);
        LoadRewardVideoAd();
    }
}

void OrbitAdsManager::OnShowComplete(const std::string& placementId, orbit_ads::ShowCompletionState state) {
    if (placementId == INTERSTITIAL_ID) {
        API::Log(TAG, std::string("Interstitial result: ") + orbit_ads::Name(state));
        LoadInterstitialAd();
    } else if (placementId == REWARDED_ID) {
        API::Log(TAG, std::string("Complete method result: ") + orbit_ads::Name(state));
        // Every state other than COMPLETED counts as no reward, so a skipped video answers false.
        AnswerRewarded(state == orbit_ads::ShowCompletionState::COMPLETED);
        LoadRewardVideoAd();
    }
}
