#pragma once
// Where the two networks come from. A phone build implements these over the networks' own libraries;
// this build links the simulated networks (ads_platform_simulated.cpp), which draw their ads
// in the game window.
#include <memory>

#include "ads/ads_config.h"
#include "ads/admob_network.h"
#include "ads/orbit_ads_network.h"

namespace engine {
class Scene;
}

namespace ads_platform {

/// Sets the platform up once the API object exists: the settings of the simulated networks,
/// the objects that show their ads, and the focus hand-off to API::OnApplicationFocus.
void Install(engine::Scene& persistent, const AdsConfig& config);
/// The primary network.
std::unique_ptr<admob::AdNetwork> CreateAdmobNetwork();
/// The secondary network.
std::unique_ptr<orbit_ads::PlacementNetwork> CreateOrbitAdsNetwork();
/// The window's focus changed.
void OnWindowFocus(bool gained);
/// Fill and the rewarded viewer of the simulated networks (no effect on a phone).
void SetFill(bool fill);
bool Fill();
void SetRewardComplete(bool complete);
bool RewardComplete();
/// Forgets everything (tests).
void Reset();

}  // namespace ads_platform
