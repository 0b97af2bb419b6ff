/*
 * Loads and shows the secondary network's interstitial and rewarded placements, retries failed
 * loads and answers the rewarded caller. Init starts the network with this object as its listener,
 * and OnStarted begins the loads. A finished load sets the placement's available flag; opening,
 * ending or failing to show starts the next load, which clears it. At most one rewarded caller
 * waits, in _onCompleteMethod.
 */
#include "ads/orbit_ads_manager.h"

#include <fmt/format.h>

#include "ads/api.h"

// The network was given this object as its listener, so it is destroyed first, while the other
// members are still alive.
OrbitAdsManager::~OrbitAdsManager() { network_.reset(); }

void OrbitAdsManager::Init(std::unique_ptr<orbit_ads::PlacementNetwork> network, const std::string& gameId,
                           bool testMode, bool directedForChildren) {
    network_ = std::move(network);
    if (!network_) return;
    if (directedForChildren) API::Log(TAG, "Directed For Children Initialize");
    network_->Start(gameId, testMode, orbit_ads::Privacy{directedForChildren}, this);
}

void OrbitAdsManager::OnStarted() {
    API::Log(TAG, "Orbit Ads Initialization complete.");
    _retryNumberInterstitial = 0;
    _retryNumberRewarded = 0;
    LoadInterstitialAd();
    LoadRewardVideoAd();
}

void OrbitAdsManager::OnStartFailed(orbit_ads::Trouble trouble, const std::string& detail) {
    API::Log(TAG, fmt::format("Orbit Ads Initialization Failed: {0} - {1}", orbit_ads::TroubleName(trouble), detail));
}

void OrbitAdsManager::LoadInterstitialAd() {
    _interstitialAvailable = false;
    if (!network_) return;
    API::Log(TAG, std::string("Loading Orbit Ads ") + INTERSTITIAL_ID);
    network_->Load(INTERSTITIAL_ID);
}

void OrbitAdsManager::LoadRewardVideoAd() {
    // Leaves before touching the flag: without a rewarded id nothing is ever requested for this
    // placement.
    if (!API::UsingRewarded()) return;
    _rewardedAvailable = false;
    if (!network_) return;
    API::Log(TAG, std::string("Loading Orbit Ads ") + REWARDED_ID);
    network_->Load(REWARDED_ID);
}

void OrbitAdsManager::OnLoaded(const std::string& placementId) {
    if (placementId == INTERSTITIAL_ID) {
        _interstitialAvailable = true;
        API::Log(TAG, "Interstitial Ad Loaded: " + placementId);
    } else if (placementId == REWARDED_ID) {
        _rewardedAvailable = true;
        API::Log(TAG, "Rewarded Video Ad Loaded: " + placementId);
    }
}

void OrbitAdsManager::OnLoadFailed(const std::string& placementId, orbit_ads::Trouble trouble,
                                   const std::string& detail) {
    API::Log(TAG, "Error loading Ad Unit: " + placementId + " - " + orbit_ads::TroubleName(trouble) + " - " + detail);
    if (placementId == INTERSTITIAL_ID) {
        // Counts failures since the last show or restart; a successful load does not reset it.
        // With a limit of N, failures 1 to N-1 each schedule another load and failure N schedules
        // none.
        if (++_retryNumberInterstitial < MAX_RETRY_COUNT) StartRoutine(LoadLater(false));
    } else if (placementId == REWARDED_ID) {
        if (++_retryNumberRewarded < MAX_RETRY_COUNT) StartRoutine(LoadLater(true));
    }
}

engine::Routine OrbitAdsManager::LoadLater(bool rewarded) {
    co_await engine::WaitSecondsRealtime{RELOAD_INTERVAL};
    if (rewarded) LoadRewardVideoAd();
    else LoadInterstitialAd();
}

void OrbitAdsManager::RestartGivenUpPlacements() {
    // Only placements that used up their retries qualify. One below the limit may still have a
    // LoadLater waiting, and a load from here would double it.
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
    // The flag records the last load notice, while Ready asks the network at this moment; both
    // must agree.
    return _interstitialAvailable && network_ && network_->Ready(INTERSTITIAL_ID);
}

bool OrbitAdsManager::IsRewardVideoAvailable() const {
    return _rewardedAvailable && network_ && network_->Ready(REWARDED_ID);
}

void OrbitAdsManager::ShowInterstitial() {
    // Looks at the flag alone, as API asks IsInterstitialAvailable before calling. Without an ad
    // the request is dropped and only a load begins.
    if (!_interstitialAvailable) {
        LoadInterstitialAd();
        return;
    }
    API::Log(TAG, "Show Interstitial Ads");
    network_->Show(INTERSTITIAL_ID);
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
    // Stored before Show, so a notice that arrives during that call already finds the caller to
    // answer.
    _onCompleteMethod = std::move(completeMethod);
    network_->Show(REWARDED_ID);
}

void OrbitAdsManager::AnswerRewarded(bool val) {
    // The member is emptied before the call, so a callback that requests another video can store
    // its own successor, and a second answer finds nobody to call.
    auto cb = std::move(_onCompleteMethod);
    _onCompleteMethod = nullptr;
    if (cb) cb(val);
}

void OrbitAdsManager::OnOpened(const std::string& placementId) {
    API::Log(TAG, " Ad Shown: " + placementId);
    if (placementId == INTERSTITIAL_ID) {
        _retryNumberInterstitial = 0;
        LoadInterstitialAd();
    } else if (placementId == REWARDED_ID) {
        // A video that opened proves the placement works, so its failures count from zero again.
        // The caller is not answered yet; that waits for OnEnded or OnShowFailed.
        _retryNumberRewarded = 0;
        LoadRewardVideoAd();
    }
}

void OrbitAdsManager::OnClicked(const std::string& placementId) { API::Log(TAG, " Ad Clicked: " + placementId); }

void OrbitAdsManager::OnShowFailed(const std::string& placementId, orbit_ads::Trouble trouble,
                                   const std::string& detail) {
    API::Log(TAG, "Error showing Ad Unit " + placementId + ": " + orbit_ads::TroubleName(trouble) + " - " + detail);
    if (placementId == INTERSTITIAL_ID) {
        LoadInterstitialAd();
    } else if (placementId == REWARDED_ID) {
        // Nothing will come on screen: the caller hears false now, and only now.
        AnswerRewarded(false);
        LoadRewardVideoAd();
    }
}

void OrbitAdsManager::OnEnded(const std::string& placementId, orbit_ads::Ending ending) {
    if (placementId == INTERSTITIAL_ID) {
        API::Log(TAG, std::string("Interstitial result: ") + orbit_ads::EndingName(ending));
        LoadInterstitialAd();
    } else if (placementId == REWARDED_ID) {
        API::Log(TAG, std::string("Complete method result: ") + orbit_ads::EndingName(ending));
        // Only a video watched to the end earns the reward; any other ending answers false.
        AnswerRewarded(ending == orbit_ads::Ending::WatchedToEnd);
        LoadRewardVideoAd();
    }
}
