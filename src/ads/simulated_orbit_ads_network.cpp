/*
 * Simulates named ad placements on the shared SimulatedAds service and reports to the one listener
 * given to Start. Start and Load queue timed jobs, and the ready_ map carries a finished load over
 * to Show, which passes the ad to the service and uses up the flag. Listener calls are made
 * directly, on the thread that ticks the service or calls Show.
 */
#include "ads/simulated_orbit_ads_network.h"

#include "ads/simulated_ads.h"

namespace sim_ads {

// The queued jobs capture a raw this and would outlive the object without this.
SimulatedOrbitAdsNetwork::~SimulatedOrbitAdsNetwork() { SimulatedAds::Get().CancelAll(this); }

void SimulatedOrbitAdsNetwork::Start(const std::string& gameId, bool testMode, const orbit_ads::Privacy& privacy,
                                     orbit_ads::NetworkListener* listener) {
    listener_ = listener;
    testMode_ = testMode;
    privacy_ = privacy;
    auto& s = SimulatedAds::Get();
    s.After(this, s.settings.initDelaySeconds, [this, gameId] {
        if (!listener_) return;
        if (gameId.empty()) {
            listener_->OnStartFailed(orbit_ads::Trouble::BadInput, "The game id is empty.");
            return;
        }
        started_ = true;
        listener_->OnStarted();
    });
}

void SimulatedOrbitAdsNetwork::Load(const std::string& placement) {
    // Counts requests, including those that later fail.
    ++loads_[placement];
    // A new request gives up the ad already held; the placement is not ready until this load
    // succeeds.
    ready_[placement] = false;
    auto& s = SimulatedAds::Get();
    s.After(this, s.settings.loadDelaySeconds, [this, placement] {
        if (!listener_) return;
        // Checked when the load falls due, not when it was asked for: with a start delay of 1 s
        // and a load delay of 2 s, a Load right after Start still succeeds.
        if (!started_) {
            listener_->OnLoadFailed(placement, orbit_ads::Trouble::NotStarted, "Not started.");
        } else if (!SimulatedAds::Get().Fill()) {
            listener_->OnLoadFailed(placement, orbit_ads::Trouble::NoAd, "No ad for this placement.");
        } else {
            // Set before the report, so a listener may call Show from within OnLoaded.
            ready_[placement] = true;
            listener_->OnLoaded(placement);
        }
    });
}

bool SimulatedOrbitAdsNetwork::Ready(const std::string& placement) const {
    auto it = ready_.find(placement);
    return it != ready_.end() && it->second && SimulatedAds::Get().Fill();
}

int SimulatedOrbitAdsNetwork::LoadCount(const std::string& placement) const {
    auto it = loads_.find(placement);
    return it == loads_.end() ? 0 : it->second;
}

void SimulatedOrbitAdsNetwork::Show(const std::string& placement) {
    if (!listener_) return;
    if (!Ready(placement)) {
        listener_->OnShowFailed(placement, orbit_ads::Trouble::NotLoaded, "Placement " + placement + " is not ready.");
        return;
    }
    SimulatedAds::Presentation p;
    // The name decides: "Rewarded_Android" gives a rewarded video, and a name without "Rewarded"
    // gives an interstitial.
    p.format = placement.find("Rewarded") != std::string::npos ? Format::Rewarded : Format::Interstitial;
    p.network = "OrbitAds";
    // CancelAll does not reach a presentation, which can outlast this network; the expired token
    // then keeps its callbacks from using the listener.
    std::weak_ptr<char> alive = alive_;
    orbit_ads::NetworkListener* listener = listener_;
    p.onOpened = [alive, placement, listener] {
        if (!alive.expired()) listener->OnOpened(placement);
    };
    const bool rewarded = p.format == Format::Rewarded;
    p.onClosed = [alive, placement, listener, rewarded](bool earned) {
        if (alive.expired()) return;
        // An interstitial has ended when closed; a rewarded video only when watched to its end.
        listener->OnEnded(placement, earned || !rewarded ? orbit_ads::Ending::WatchedToEnd
                                                         : orbit_ads::Ending::ClosedEarly);
    };
    if (!SimulatedAds::Get().Present(std::move(p))) {
        // ready_ is left set, so the refused ad can be shown later without a new load.
        listener_->OnShowFailed(placement, orbit_ads::Trouble::Busy, "Another ad is showing.");
        return;
    }
    ready_[placement] = false;
}

}  // namespace sim_ads
