#pragma once
// API: the one door through which the game shows ads, writes its log lines and its analytics
// events. All operations are static and safe to call at any time.
//
// The ad networks are not wired in yet: the rewarded-video operations answer truthfully that
// no video is available and never pay out. The ad work fills ShowRewardVideo and
// IsRewardVideoAvailable through the network wrappers; the automation settings recorded here
// ("ads fill|none", "ads reward complete|skip") are what those simulated networks will read.
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class API {
public:
    API() = delete;

    // One analytics event as it was logged: the event name and its key-value table, in order.
    struct LoggedEvent {
        std::string name;
        std::vector<std::pair<std::string, std::string>> data;
    };
    using EventTable = std::vector<std::pair<std::string, std::string>>;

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
    // True in development builds; this build is a release build.
    static bool IsTestMode();
    static void SetTestMode(bool on);  // tests only

    // ---- Rewarded videos ------------------------------------------------------------------
    // Whether a rewarded video is loaded on any network. No network is wired in yet: false.
    static bool IsRewardVideoAvailable();
    // Shows a rewarded video; the callback later receives true when the reward was earned.
    // When no video is available nothing happens and the callback is never called.
    static void ShowRewardVideo(std::function<void(bool)> callback);

    // ---- Interstitials ----------------------------------------------------------------------
    // Asks for an interstitial; the facade's pacing decides whether one is shown. No network is
    // wired in yet: nothing is shown.
    static void ShowInterstitial();

    // ---- Automation settings for the simulated networks ---------------------------------------
    // "ads fill" (true) / "ads none" (false): every format loaded, or nothing to show.
    static void SetSimulatedFill(bool fill);
    static bool SimulatedFill();
    // "ads reward complete" (true) / "ads reward skip" (false): videos watched to the end or not.
    static void SetSimulatedRewardComplete(bool complete);
    static bool SimulatedRewardComplete();

    // Back to a fresh process (tests).
    static void ResetForTests();
};
