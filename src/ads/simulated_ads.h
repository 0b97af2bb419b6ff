#pragma once
// The simulated ad service behind both simulated networks (desktop and tests): its settings
// (fill, delays, the viewer's behaviour), timers on the frame clock, the one full-screen ad on
// screen with its timeline, and the banner strip. The overlay component (ad_overlay.h) draws
// what is on screen with the game's own art and sends the close button here.
//
// A full-screen ad takes the application's focus the way an ad activity does on a phone: one
// frame after it appears the game hears a focus loss, and one frame after it closes a focus
// regain. While one is up, window focus changes do not reach the game (the ad holds the focus);
// they still move the application between foreground and background.
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "ads/ads_config.h"

namespace sim_ads {

enum class Format { None, Banner, Interstitial, Rewarded, AppOpen };
const char* FormatName(Format f);

class SimulatedAds {
public:
    static SimulatedAds& Get();

    SimulatedAdSettings settings;
    /// Screen pixels per reference pixel (kept current by the overlay).
    float screenScale = 1;

    // ---- timers (seconds of real frame time) ---------------------------------------------
    /// Runs fn after the given seconds, from Tick; owner groups jobs for CancelAll.
    void After(const void* owner, float seconds, std::function<void()> fn);
    /// Drops every job of an owner.
    void CancelAll(const void* owner);
    /// Advances the service by one frame: due jobs, the full-screen timeline, focus hand-offs.
    void Tick(float realDt);

    // ---- fill ------------------------------------------------------------------------------
    /// Fill on: loads succeed. Off: loads fail with no fill and loaded ads stop reporting ready.
    void SetFill(bool fill) { settings.fill = fill; }
    bool Fill() const { return settings.fill; }

    // ---- full-screen ads ---------------------------------------------------------------------
    struct Presentation {
        Format format = Format::None;
        std::string network;                ///< "Admob" or "OrbitAds"
        std::function<void()> onOpened;     ///< the ad is on screen (next frame)
        std::function<void()> onEarned;     ///< a rewarded video reached its end
        std::function<void(bool earned)> onClosed;
    };
    /// Puts a full-screen ad up; false when one is already on screen.
    bool Present(Presentation p);
    bool FullScreenUp() const { return current_.format != Format::None; }
    Format FullScreenFormat() const { return current_.format; }
    const std::string& FullScreenNetwork() const { return current_.network; }
    /// Seconds the current full-screen ad has been up.
    float Elapsed() const { return elapsed_; }
    bool RewardEarned() const { return earned_; }
    /// Whether the close button is offered yet.
    bool CanClose() const;
    /// Seconds left of a rewarded video (0 after its end).
    float RewardLeft() const;
    /// The close button (or the simulated viewer): ends the full-screen ad.
    void Close();

    // ---- banner ------------------------------------------------------------------------------
    void SetBannerLoaded(bool loaded) { bannerLoaded_ = loaded; }
    void SetBannerVisible(bool visible) { bannerVisible_ = visible; }
    bool BannerOnScreen() const { return bannerLoaded_ && bannerVisible_; }
    bool BannerLoaded() const { return bannerLoaded_; }

    // ---- the application -----------------------------------------------------------------
    /// The game's focus, as a phone gives it to the game's activity (set by the facade).
    std::function<void(bool gained)> onAppFocus;
    /// Listeners of the application moving to the foreground (true) or background.
    void AddAppStateListener(const void* owner, std::function<void(bool foreground)> fn);
    void RemoveAppStateListeners(const void* owner);
    /// The window gained or lost focus (the game's focus hook).
    void OnWindowFocus(bool gained);

    /// Full-screen ads shown since start, by "network.format" ("Admob.rewarded").
    const std::map<std::string, int>& ShowCounts() const { return shows_; }

    /// Back to a fresh process with the given settings (tests, start-up).
    void Reset(const SimulatedAdSettings& s = {});

private:
    struct Job {
        const void* owner;
        double due;
        uint64_t order;
        std::function<void()> fn;
    };
    std::vector<Job> jobs_;
    double now_ = 0;
    uint64_t nextOrder_ = 0;

    Presentation current_;
    float elapsed_ = 0;
    bool opened_ = false;
    bool earned_ = false;
    bool focusGainPending_ = false;
    bool bannerLoaded_ = false;
    bool bannerVisible_ = false;
    std::map<std::string, int> shows_;
    std::vector<std::pair<const void*, std::function<void(bool)>>> appState_;
};

}  // namespace sim_ads
