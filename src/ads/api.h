#pragma once
// API: the one door through which the game shows ads, writes its log lines and its analytics
// events, and opens the store page. It owns the two network wrappers (AdmobManager on the
// child "Admob", created only once the device clock is past the primary network's start date,
// and OrbitAdsManager on "OrbitAds"), picks a network for each request (the primary when it
// has the ad loaded, else the secondary) and paces full-screen ads with two device-clock
// stamps:
//   - no interstitial before level 6;
//   - no interstitial within 40 s of the last one, 60 s of a rewarded video's start or 20 s of
//     an app-open attempt;
//   - no app-open ad within 40 s of an interstitial or 60 s of a rewarded video.
// Rewarded videos are never held back by the stamps.
//
// Every static operation is safe at any time: without the API object (or its wrappers) it does
// nothing or answers false or 0. Log and LogEvent always write.
//
// A rewarded request is answered exactly once: the callback gets true when the reward was
// earned, and false otherwise, at once when no video can be served.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ads/ads_config.h"
#include "ads/main_loop_executor.h"
#include "engine/handle.h"
#include "engine/node.h"

class AdmobManager;
class OrbitAdsManager;
namespace admob {
enum class AppState;
}

class API : public engine::Component {
public:
    // One analytics event as it was logged: the event name and its key-value table, in order.
    struct LoggedEvent {
        std::string name;
        std::vector<std::pair<std::string, std::string>> data;
    };
    using EventTable = std::vector<std::pair<std::string, std::string>>;

    static constexpr bool DIRECTED_FOR_CHILDREN = false;
    static constexpr int ITEM_HELP_BONUS = 88;
    static constexpr const char* BANNER_POSITION = "BOTTOM";
    static constexpr bool AUTO_SHOW_BANNER = true;
    static constexpr const char* ADMOB_ACTIVE_TIME = "2022-10-05";
    /// The first level that shows interstitials.
    static constexpr int INTERSTITIAL_MIN_LEVEL = 6;
    static constexpr int64_t INTERSTITIAL_PAUSE_SECONDS = 40;
    static constexpr int64_t REWARDED_PAUSE_SECONDS = 60;
    static constexpr int64_t APP_OPEN_PAUSE_SECONDS = 20;

    // ---- The API object ---------------------------------------------------------------------
    /// Creates the API object (and the simulated networks' overlay) in the persistent scene,
    /// once; a second call does nothing. Its start initialises the networks.
    static API* CreatePersistent();
    /// The instance, or nullptr.
    static API* Instance() { return _instance.Get(); }

    // ---- Ads ----------------------------------------------------------------------------------
    static bool IsInterstitialAvailable();
    static bool IsRewardVideoAvailable();
    /// Paced: see the rules above.
    static void ShowInterstitial();
    /// Shows a rewarded video; the callback later receives true when the reward was earned and
    /// false otherwise (at once when no video can be served).
    static void ShowRewardVideo(std::function<void(bool)> callback);
    static void ShowBanner();
    static void HideBanner();
    /// The banner's height in screen pixels; 0 without a banner on screen.
    static float BannerHeight();
    static bool IsActiveAdmob();
    static bool UsingRewarded();
    /// Opens the store page of the game's package (web and store addresses only).
    static void OpenRateGame();
    /// The store address OpenRateGame opens; empty without the API object.
    static std::string RateGameUrl();

    // ---- Log and analytics --------------------------------------------------------------
    // One line to the debug log: the tag, then the text.
    static void Log(std::string_view tag, std::string_view data);
    // The analytics sink: the event name as tag and the table as message, to the debug log;
    // the event is also kept for the automation state ("events").
    static void LogEvent(std::string_view eventName, const EventTable& data);
    // Events logged since the last TakeLoggedEvents, oldest first.
    static const std::vector<LoggedEvent>& LoggedEvents();
    static std::vector<LoggedEvent> TakeLoggedEvents();

    // ---- Build flags --------------------------------------------------------------------
    // True in development builds (the configuration's test mode).
    static bool IsTestMode();
    static void SetTestMode(bool on);  // tests only

    // ---- Focus ----------------------------------------------------------------------------
    /// The window gained or lost focus: moves the application to the foreground or the
    /// background and, unless a full-screen ad holds it, the game's focus with it.
    static void OnWindowFocus(bool gained);
    /// The game's own focus (a full-screen ad takes it while on screen).
    static void OnApplicationFocus(bool focus);

    // ---- Automation settings for the simulated networks ---------------------------------------
    // "ads fill" (true) / "ads none" (false): every format loaded, or nothing to show.
    static void SetSimulatedFill(bool fill);
    static bool SimulatedFill();
    // "ads reward complete" (true) / "ads reward skip" (false): videos watched to the end or not.
    static void SetSimulatedRewardComplete(bool complete);
    static bool SimulatedRewardComplete();

    // ---- The stamps (device clock, local milliseconds; tests and the automation state) -----
    // Each stamp is the moment its pause ends. The stamps are the operator's, not the player's: a
    // stamp set by a clock later than now (the clock was set back since) counts as set now, so no
    // clock change holds the ads back longer than the pause that set the stamp.
    static int64_t LastTimeShowInterstitial();
    static int64_t LastTimeShowAdsDelay();

    /// Back to a fresh process (tests): no instance, stamps at the minimum date, no events.
    static void ResetForTests();
    /// The configuration the next API object uses instead of the file's (tests; nullopt: the file).
    static void UseConfigForTests(std::optional<AdsConfig> config);

    // ---- Instance -----------------------------------------------------------------------------
    API();
    ~API() override;
    std::unique_ptr<engine::Component> Clone() const override { return std::make_unique<API>(); }
    void Awake() override;
    void Start() override;
    void Update(float dt) override;
    void OnDestroy() override;

    void ShowBannerAds();
    void HideBannerAds();
    float BannerHeightAds() const;
    bool IsInterstitialAdsAvailable() const;
    void ShowInterstitialAds();
    bool IsRewardVideoAdsAvailable() const;
    void ShowRewardVideoAds(std::function<void(bool)> callback);
    void ShowAppOpenAds();
    void AdmobLoader();
    void OrbitAdsLoader();
    /// The application moved to the foreground or the background (any thread).
    void OnAppStateChanged(bool foreground);

    AdmobManager* Admob() const { return _admobManager.Get(); }
    OrbitAdsManager* OrbitAds() const { return _orbitAdsManager.Get(); }
    const AdsConfig& Configuration() const { return config_; }

private:
    bool PrimaryHas(bool rewarded) const;
    bool SecondaryHas(bool rewarded) const;

    static inline engine::WeakRef<API> _instance;
    /// Brings stamps set by a clock later than now back to now plus their pause.
    static void SettleStamps(int64_t now);
    /// Sets a stamp to now plus pause (milliseconds).
    static void SetStamp(int64_t& stamp, int64_t& pauseOfStamp, int64_t now, int64_t pause);

    static inline int64_t _lastTimeShowInterstitial = INT64_MIN / 4;
    static inline int64_t _lastTimeShowAdsDelay = INT64_MIN / 4;
    static inline int64_t _interstitialPause = 0;  // the pause that set each stamp, milliseconds
    static inline int64_t _adsDelayPause = 0;

    engine::WeakRef<AdmobManager> _admobManager;
    engine::WeakRef<OrbitAdsManager> _orbitAdsManager;
    bool _isTestMode = false;
    AdsConfig config_;
    AdmobUnitIds ids_;  // the ids in use (the sample ids in test mode)
    std::shared_ptr<MainLoopExecutor> executor_ = std::make_shared<MainLoopExecutor>();
    std::shared_ptr<API*> self_ = std::make_shared<API*>(this);
};
