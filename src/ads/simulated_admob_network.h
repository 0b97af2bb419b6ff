#pragma once
// The primary network simulated for the desktop and the tests. Loads complete after the
// service's load delay (fail with "No fill." while fill is off); shows put the full-screen ad
// on the service's overlay; every shown ad reports one paid impression of the configured value.
// With eventsOnOtherThread set, every event is raised on a thread of its own, as a phone's
// network may do.
#include <functional>
#include <memory>
#include <string>

#include "ads/admob_network.h"

namespace sim_ads {

class SimulatedAdmobNetwork : public admob::AdNetwork {
public:
    SimulatedAdmobNetwork();
    ~SimulatedAdmobNetwork() override;

    /// Raise every event on another thread (each waits for its thread to finish).
    static inline bool eventsOnOtherThread = false;

    void Start(const admob::StartOptions& options, std::function<void()> ready) override;
    std::shared_ptr<admob::AdSlot> NewSlot(admob::AdFormat format, const std::string& unitId) override;

    /// How the network was started (tests).
    admob::StartOptions startOptions;
    /// The last request of any load and the number of loads (tests).
    static inline admob::LoadRequest lastRequest;
    static inline int loadCount = 0;

    /// Runs fn on another thread when eventsOnOtherThread is set, else here.
    static void Raise(const std::function<void()>& fn);
    /// Who fills every simulated ad.
    static constexpr const char* kSource = "simulated network";
    /// What one simulated impression earns.
    static admob::Earning Paid();
};

}  // namespace sim_ads
