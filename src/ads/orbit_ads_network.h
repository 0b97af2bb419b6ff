#pragma once
// The secondary ad network as the game uses it, in the game's own terms: named placements, one
// ad each, loaded, shown and reported to one listener handed over at the start. A phone build
// implements it over the network's own library; the desktop and the tests use the simulated
// network (simulated_orbit_ads_network.h). The listener is called on the main thread.
#include <string>

namespace orbit_ads {

/// Why the network could not do what it was asked.
enum class Trouble {
    NotStarted,  ///< the network has not started (or could not)
    NoAd,        ///< nothing to fill the placement with
    NotLoaded,   ///< the placement holds no ad to show
    Busy,        ///< another ad is on screen
    BadInput,    ///< an empty or unknown id
    Broken,      ///< anything else inside the network
};
const char* TroubleName(Trouble t);

/// How a shown ad came off the screen.
enum class Ending {
    WatchedToEnd,  ///< played to its end (an interstitial: closed)
    ClosedEarly,   ///< a rewarded video closed before its end: no reward
};
const char* EndingName(Ending e);

/// Who may see the ads.
struct Privacy {
    bool forChildren = false;  ///< no targeting from behaviour, the app's own privacy rules
};

/// What the network tells the game.
class NetworkListener {
public:
    virtual ~NetworkListener() = default;
    virtual void OnStarted() = 0;
    virtual void OnStartFailed(Trouble trouble, const std::string& detail) = 0;
    virtual void OnLoaded(const std::string& placement) = 0;
    virtual void OnLoadFailed(const std::string& placement, Trouble trouble, const std::string& detail) = 0;
    virtual void OnShowFailed(const std::string& placement, Trouble trouble, const std::string& detail) = 0;
    virtual void OnOpened(const std::string& placement) = 0;
    virtual void OnClicked(const std::string& placement) = 0;
    virtual void OnEnded(const std::string& placement, Ending ending) = 0;
};

/// The network itself. The listener must outlive the network's use of it.
class PlacementNetwork {
public:
    virtual ~PlacementNetwork() = default;
    /// Starts the network for the game id; every later report goes to listener.
    virtual void Start(const std::string& gameId, bool testMode, const Privacy& privacy,
                       NetworkListener* listener) = 0;
    /// Loads an ad into the placement; OnLoaded or OnLoadFailed follows.
    virtual void Load(const std::string& placement) = 0;
    /// Shows the placement's ad; OnOpened then OnEnded, or OnShowFailed.
    virtual void Show(const std::string& placement) = 0;
    /// The placement holds an ad that can be shown now (a loaded ad may expire or be withdrawn).
    virtual bool Ready(const std::string& placement) const = 0;
};

}  // namespace orbit_ads
