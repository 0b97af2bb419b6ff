// The desktop and test platform: both networks are simulated, and their ads are drawn in the
// game window by the overlay.
#include "ads/ad_overlay.h"
#include "ads/ads_platform.h"
#include "ads/api.h"
#include "ads/simulated_admob_network.h"
#include "ads/simulated_ads.h"
#include "ads/simulated_orbit_ads_network.h"
#include "engine/scene.h"

#include <optional>

namespace ads_platform {
namespace {
// Automation may set fill and the viewer before the API object starts: those choices win over
// the configuration's.
struct Overrides {
    std::optional<bool> fill, rewardComplete;
} overrides;
engine::WeakRef<sim_ads::AdOverlay> overlay;
}  // namespace

void Install(engine::Scene& persistent, const AdsConfig& config) {
    auto& s = sim_ads::SimulatedAds::Get();
    s.Reset(config.simulated);
    if (overrides.fill) s.settings.fill = *overrides.fill;
    if (overrides.rewardComplete) s.settings.rewardComplete = *overrides.rewardComplete;
    s.onAppFocus = [](bool gained) { API::OnApplicationFocus(gained); };
    sim_ads::SimulatedAdmobNetwork::eventsOnOtherThread = config.simulated.primaryEventsOnOtherThread;
    if (!overlay.Get()) overlay = sim_ads::AdOverlay::Create(persistent, config.testMode);
}

std::unique_ptr<admob::AdNetwork> CreateAdmobNetwork() { return std::make_unique<sim_ads::SimulatedAdmobNetwork>(); }

std::unique_ptr<orbit_ads::PlacementNetwork> CreateOrbitAdsNetwork() {
    return std::make_unique<sim_ads::SimulatedOrbitAdsNetwork>();
}

void OnWindowFocus(bool gained) { sim_ads::SimulatedAds::Get().OnWindowFocus(gained); }

void SetFill(bool fill) {
    overrides.fill = fill;
    sim_ads::SimulatedAds::Get().SetFill(fill);
}
bool Fill() { return sim_ads::SimulatedAds::Get().Fill(); }

void SetRewardComplete(bool complete) {
    overrides.rewardComplete = complete;
    sim_ads::SimulatedAds::Get().settings.rewardComplete = complete;
}
bool RewardComplete() { return sim_ads::SimulatedAds::Get().settings.rewardComplete; }

void Reset() {
    overrides = {};
    if (sim_ads::AdOverlay* o = overlay.Get())
        if (o->GetNode()) o->GetNode()->Destroy();
    overlay.Reset();
    sim_ads::SimulatedAds::Get().Reset();
    sim_ads::SimulatedAdmobNetwork::eventsOnOtherThread = false;
}

}  // namespace ads_platform
