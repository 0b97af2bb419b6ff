#pragma once
// The secondary network simulated for the desktop and the tests: initialisation after the
// service's delay (it fails on an empty game id), placement loads that complete after the load
// delay or fail with no fill, shows on the service's overlay. A skipped rewarded video
// completes SKIPPED, one watched to its end COMPLETED.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ads/orbit_ads_sdk.h"

namespace sim_ads {

class SimulatedAdvertisement : public orbit_ads::Advertisement {
public:
    ~SimulatedAdvertisement() override;

    void SetMetaData(const orbit_ads::MetaData& metaData) override { metaData_.push_back(metaData); }
    void Initialize(const std::string& gameId, bool testMode, orbit_ads::InitializationListener* listener) override;
    void Load(const std::string& placementId, orbit_ads::LoadListener* listener) override;
    void Show(const std::string& placementId, orbit_ads::ShowListener* listener) override;

    /// Whether a placement holds a loaded ad (and fill is on).
    bool IsReady(const std::string& placementId) const override;
    const std::vector<orbit_ads::MetaData>& MetaDataSet() const { return metaData_; }
    bool TestMode() const { return testMode_; }
    /// Loads asked for, by placement (tests).
    int LoadCount(const std::string& placementId) const;

private:
    bool initialised_ = false;
    bool testMode_ = false;
    std::map<std::string, bool> ready_;
    std::map<std::string, int> loads_;
    std::vector<orbit_ads::MetaData> metaData_;
    std::shared_ptr<char> alive_ = std::make_shared<char>(0);
};

}  // namespace sim_ads
