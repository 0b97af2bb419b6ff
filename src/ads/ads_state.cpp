/*
 * Turns the live state of the ad system into one JSON object for scripts, and turns script words
 * into settings of the simulated networks. The snapshot combines three sources: the static
 * operations of API for the combined answer, the two network managers for per-network detail, and
 * the simulated ads for what is on screen. Writing the snapshot works before the API object
 * exists, since each use of that object is null-checked. Commands go through the API setters.
 */
#include "ads/ads_state.h"

#include <nlohmann/json.hpp>

#include "ads/admob_manager.h"
#include "ads/ads_clock.h"
#include "ads/api.h"
#include "ads/orbit_ads_manager.h"
#include "ads/simulated_ads.h"

namespace ads_state {

void Write(nlohmann::json& state) {
    using nlohmann::json;
    auto& s = sim_ads::SimulatedAds::Get();
    json a = json::object();
    a["fill"] = s.Fill();
    a["reward"] = s.settings.rewardComplete ? "complete" : "skip";
    API* api = API::Instance();
    // True as soon as either manager exists, which says nothing about whether an ad has loaded.
    a["started"] = api != nullptr && (api->Admob() || api->OrbitAds());
    a["primaryActive"] = api != nullptr && api->Admob() != nullptr;

    json loaded = json::object();
    loaded["interstitial"] = API::IsInterstitialAvailable();
    loaded["rewarded"] = API::IsRewardVideoAvailable();
    json admob = json::object();
    // Without a manager the network's object stays empty, so a reader can tell "no such network"
    // from "nothing loaded", which gives false values.
    if (AdmobManager* m = api ? api->Admob() : nullptr) {
        admob["interstitial"] = m->IsInterstitialAvailable();
        admob["rewarded"] = m->IsRewardVideoAvailable();
        admob["appOpen"] = m->IsAppOpenAdAvailable();
        admob["banner"] = s.BannerLoaded();
        admob["retryInterstitial"] = m->CurrentRetryInterstitial();
        admob["retryRewarded"] = m->CurrentRetryRewardedVideo();
    }
    loaded["Admob"] = admob;
    json orbit = json::object();
    if (OrbitAdsManager* o = api ? api->OrbitAds() : nullptr) {
        orbit["interstitial"] = o->IsInterstitialAvailable();
        orbit["rewarded"] = o->IsRewardVideoAvailable();
        orbit["retryInterstitial"] = o->RetryNumberInterstitial();
        orbit["retryRewarded"] = o->RetryNumberRewarded();
    }
    loaded["OrbitAds"] = orbit;
    a["loaded"] = loaded;

    a["onScreen"] = sim_ads::FormatName(s.FullScreenFormat());
    a["network"] = s.FullScreenUp() ? json(s.FullScreenNetwork()) : json(nullptr);
    a["canClose"] = s.CanClose();
    // Rounds to two decimals: 12.3456 becomes 1234.56, then 1235, then 12.35.
    a["rewardLeft"] = std::round(double(s.RewardLeft()) * 100) / 100;
    a["rewardEarned"] = s.RewardEarned();
    a["banner"] = s.BannerOnScreen();
    a["bannerHeight"] = API::BannerHeight();
    bool pending = false;
    if (api && api->Admob()) pending |= api->Admob()->HasPendingRewardCallback();
    if (api && api->OrbitAds()) pending |= api->OrbitAds()->HasPendingRewardCallback();
    a["rewardPending"] = pending;
    json shows = json::object();
    for (const auto& [k, n] : s.ShowCounts()) shows[k] = n;
    a["shows"] = shows;
    // Seconds until each stamp lets the next ad through (0: free now).
    const int64_t now = ads_clock::NowLocal();
    // A stamp 12,500 ms ahead gives 12.5, and a stamp in the past is clamped to 0. The level gate
    // in API::ShowInterstitial is not part of this wait, so 0 alone does not promise an
    // interstitial.
    a["interstitialWait"] = double(std::max<int64_t>(0, API::LastTimeShowInterstitial() - now)) / 1000.0;
    a["appOpenWait"] = double(std::max<int64_t>(0, API::LastTimeShowAdsDelay() - now)) / 1000.0;
    state["ads"] = std::move(a);
}

bool RunCommand(const std::vector<std::string>& words, std::string& error) {
    if (words.empty() || words[0] != "ads") return false;
    error.clear();
    // The word count must match exactly, so trailing words make a command unknown instead of being
    // ignored.
    if (words.size() == 2 && words[1] == "fill") API::SetSimulatedFill(true);
    else if (words.size() == 2 && words[1] == "none") API::SetSimulatedFill(false);
    else if (words.size() == 3 && words[1] == "reward" && words[2] == "complete") API::SetSimulatedRewardComplete(true);
    else if (words.size() == 3 && words[1] == "reward" && words[2] == "skip") API::SetSimulatedRewardComplete(false);
    else return false;
    return true;
}

}  // namespace ads_state
