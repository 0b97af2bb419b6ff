#pragma once
// The secondary network simulated for the desktop and the tests: a start after the service's
// delay (it fails on an empty game id), placement loads that complete after the load delay or
// fail with no ad, shows on the service's overlay. A rewarded video closed before its end ends
// ClosedEarly, one watched to its end WatchedToEnd.
#include <map>
#include <memory>
#include <string>

#include "ads/orbit_ads_network.h"

namespace sim_ads {

class SimulatedOrbitAdsNetwork : public orbit_ads::PlacementNetwork {
public:
    ~SimulatedOrbitAdsNetwork() override;

    void Start(const std::string& gameId, bool testMode, const orbit_ads::Privacy& privacy,
               orbit_ads::NetworkListener* listener) override;
    void Load(const std::string& placement) override;
    void Show(const std::string& placement) override;
    /// Whether a placement holds a loaded ad (and fill is on).
    bool Ready(const std::string& placement) const override;

    /// What the start was given (tests).
    const orbit_ads::Privacy& StartPrivacy() const { return privacy_; }
    bool TestMode() const { return testMode_; }
    /// Loads asked for, by placement (tests).
    int LoadCount(const std::string& placement) const;

private:
    orbit_ads::NetworkListener* listener_ = nullptr;
    bool started_ = false;
    bool testMode_ = false;
    orbit_ads::Privacy privacy_;
    std::map<std::string, bool> ready_;
    std::map<std::string, int> loads_;
    std::shared_ptr<char> alive_ = std::make_shared<char>(0);
};

}  // namespace sim_ads
