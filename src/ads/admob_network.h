#pragma once
// The primary ad network as the game uses it, in the game's own terms. The network is started
// once and then hands out ad slots: a slot holds at most one ad of its format at a time, loads
// it, says whether it can be shown, shows it once and tells what happened through its events.
// A phone build implements this over the network's own library; the desktop and the tests use
// the simulated network (simulated_admob_network.h).
//
// Threads: the network may raise every event below on a thread of its own. Whoever listens
// must only record the event there and act on it on the main thread.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace admob {

/// The kinds of ad the game shows.
enum class AdFormat { Banner, Interstitial, Rewarded, AppOpen };

/// How sure the network is of what an impression earned. The number is the revenue event's
/// "precision".
enum class ValueCertainty { Unknown = 0, Estimate = 1, OurFigure = 2, Exact = 3 };
const char* CertaintyName(ValueCertainty c);

/// What one shown ad earned.
struct Earning {
    int64_t micros = 0;        ///< millionths of the currency unit
    std::string currency;      ///< ISO 4217 code, "USD"
    ValueCertainty certainty = ValueCertainty::Unknown;
    std::string source;        ///< who filled the ad: the network, or a partner behind it
};

/// What every load asks for.
struct LoadRequest {
    std::vector<std::string> keywords;
    bool personalised = true;  ///< false: ads chosen without the player's history
};

/// How the network is started; it holds for every later load.
struct StartOptions {
    bool forChildren = false;          ///< only ads fit for children, as to a player under age
    bool pauseWhileFullScreen = false; ///< the game stops while a full-screen ad is up (where the platform can)
};

/// What a slot tells; each may come on the network's thread.
struct SlotEvents {
    std::function<void()> loaded;
    std::function<void(const std::string& reason)> loadFailed;
    std::function<void()> opened;  ///< the ad is on screen
    std::function<void(const std::string& reason)> showFailed;
    std::function<void()> rewardEarned;  ///< a rewarded video played to its end
    std::function<void()> closed;
    std::function<void(const Earning&)> paid;
};

/// A place for one ad of one format.
class AdSlot {
public:
    virtual ~AdSlot() = default;
    SlotEvents events;

    /// Starts loading an ad; `loaded` or `loadFailed` follows.
    virtual void Load(const LoadRequest& request) = 0;
    /// An ad is loaded and can be shown now (a loaded ad may be withdrawn later).
    virtual bool Ready() const = 0;
    /// Shows the loaded ad, once; `showFailed` when it cannot. A banner shows as soon as it has
    /// an ad, and shows again after Hide.
    virtual void Show() = 0;
    /// Banners: off the screen until the next Show. Other formats: nothing.
    virtual void Hide() = 0;
    /// Banners: the height on screen in pixels, 0 while hidden or empty. Other formats: 0.
    virtual float HeightPixels() const = 0;
    /// Gives the ad back: no event comes after this.
    virtual void Release() = 0;
};

/// The network itself.
class AdNetwork {
public:
    virtual ~AdNetwork() = default;
    /// Starts the network; `ready` is called once when it can load (possibly on its thread).
    virtual void Start(const StartOptions& options, std::function<void()> ready) = 0;
    /// A new, empty slot of the format for the unit id. A banner sits at the bottom edge across
    /// the screen's width; app-open ads are portrait.
    virtual std::shared_ptr<AdSlot> NewSlot(AdFormat format, const std::string& unitId) = 0;

    /// Raised when the whole application goes to the foreground (true) or the background
    /// (possibly on the network's thread).
    std::function<void(bool foreground)> foregroundChanged;
};

}  // namespace admob
