/*
 * Plays the secondary ad network on the SimulatedAds service, keyed by placement id instead of by
 * ad objects. Initialize and Load queue timers that answer the listener, and Show passes a
 * Presentation whose hooks report start and completion. Listeners are raw pointers called directly
 * from Tick, or from Show itself on failure, so they must outlive the pending work.
 */
#include "ads/simulated_orbit_ads_sdk.h"

#include "ads/simulated_ads.h"

namespace sim_ads {

// The timers capture a raw this and must be cancelled here. A presentation already on screen is
// not a timer, so its hooks check alive_ instead.
SimulatedAdvertisement::~SimulatedAdvertisement() { SimulatedAds::Get().CancelAll(this); }

void SimulatedAdvertisement::Initialize(const std::string& gameId, bool testMode,
                                        orbit_ads::InitializationListener* listener) {
    testMode_ = testMode;
    auto& s = SimulatedAds::Get();
    s.After(this, s.settings.initDelaySeconds, [this, gameId, listener] {
        if (!listener) return;
        if (gameId.empty()) {
            listener->OnInitializationFailed(orbit_ads::InitializationError::INVALID_ARGUMENT, "The game id is empty.");
            return;
        }
        initialised_ = true;
        listener->OnInitializationComplete();
    });
}

void SimulatedAdvertisement::Load(const std::string& placementId, orbit_ads::LoadListener* listener) {
    ++loads_[placementId];
    // A new load withdraws the ad the placement held, so it is not ready again until this load
    // succeeds.
    ready_[placementId] = false;
    auto& s = SimulatedAds::Get();
    s.After(this, s.settings.loadDelaySeconds, [this, placementId, listener] {
        if (!listener) return;
        // Tested when the load falls due, not when requested: with a 1 s initialisation and a 2 s
        // load started together, the load can succeed.
        if (!initialised_) {
            listener->OnAdFailedToLoad(placementId, orbit_ads::LoadError::INITIALIZE_FAILED, "Not initialized.");
        } else if (!SimulatedAds::Get().Fill()) {
            listener->OnAdFailedToLoad(placementId, orbit_ads::LoadError::NO_FILL, "No fill for this placement.");
        } else {
            ready_[placementId] = true;
            listener->OnAdLoaded(placementId);
        }
    });
}

bool SimulatedAdvertisement::IsReady(const std::string& placementId) const {
    auto it = ready_.find(placementId);
    // An id that was never loaded is simply not ready.
    return it != ready_.end() && it->second && SimulatedAds::Get().Fill();
}

int SimulatedAdvertisement::LoadCount(const std::string& placementId) const {
    auto it = loads_.find(placementId);
    return it == loads_.end() ? 0 : it->second;
}

void SimulatedAdvertisement::Show(const std::string& placementId, orbit_ads::ShowListener* listener) {
    if (!listener) return;
    if (!IsReady(placementId)) {
        listener->OnShowFailure(placementId, orbit_ads::ShowError::NOT_READY, "Placement " + placementId + " is not ready.");
        return;
    }
    SimulatedAds::Presentation p;
    // The id alone decides the format, case-sensitively: "Rewarded_Android" becomes a rewarded
    // video, "Interstitial_Android" an interstitial.
    p.format = placementId.find("Rewarded") != std::string::npos ? Format::Rewarded : Format::Interstitial;
    p.network = "OrbitAds";
    std::weak_ptr<char> alive = alive_;
    p.onOpened = [alive, placementId, listener] {
        if (!alive.expired()) listener->OnShowStart(placementId);
    };
    const bool rewarded = p.format == Format::Rewarded;
    p.onClosed = [alive, placementId, listener, rewarded](bool earned) {
        if (alive.expired()) return;
        // An interstitial is complete when closed; a rewarded video only when watched to its end.
        listener->OnShowComplete(placementId, earned || !rewarded ? orbit_ads::ShowCompletionState::COMPLETED
                                                                  : orbit_ads::ShowCompletionState::SKIPPED);
    };
    if (!SimulatedAds::Get().Present(std::move(p))) {
        listener->OnShowFailure(placementId, orbit_ads::ShowError::ALREADY_SHOWING, "Another ad is showing.");
        return;
    }
    // Used up only after the service accepted the show; a refused one keeps its ad for another
    // try.
    ready_[placementId] = false;
}

}  // namespace sim_ads
