#include "ads/api.h"

#include <string>

#include "engine/log.h"

namespace {
std::vector<API::LoggedEvent> loggedEvents;
bool testMode = false;
bool simulatedFill = true;
bool simulatedRewardComplete = true;
constexpr size_t kMaxKeptEvents = 4096;  // a script that never reads the state keeps the newest
}  // namespace

void API::Log(std::string_view tag, std::string_view data) { engine::log::Write(tag, data); }

void API::LogEvent(std::string_view eventName, const EventTable& data) {
    if (engine::log::IsEnabled()) {
        std::string message;
        for (const auto& [key, value] : data) {
            if (!message.empty()) message += ", ";
            message += key;
            message += " = ";
            message += value;
        }
        engine::log::Write(eventName, message);
    }
    if (loggedEvents.size() >= kMaxKeptEvents) loggedEvents.erase(loggedEvents.begin());
    loggedEvents.push_back(LoggedEvent{std::string(eventName), data});
}

const std::vector<API::LoggedEvent>& API::LoggedEvents() { return loggedEvents; }

std::vector<API::LoggedEvent> API::TakeLoggedEvents() {
    std::vector<LoggedEvent> out;
    out.swap(loggedEvents);
    return out;
}

bool API::IsTestMode() { return testMode; }
void API::SetTestMode(bool on) { testMode = on; }

// The ad networks are not wired in: there is no video to show, and saying so is the only
// truthful answer. The ad work replaces these two bodies with the network choice.
bool API::IsRewardVideoAvailable() { return false; }

void API::ShowRewardVideo(std::function<void(bool)> callback) {
    // Nothing can be served, so the callback is never called (callers test availability first).
    (void)callback;
    if (!IsRewardVideoAvailable()) Log("Ads", "ShowRewardVideo: no rewarded video available");
}

void API::ShowInterstitial() { Log("Ads", "ShowInterstitial: no interstitial available"); }

void API::SetSimulatedFill(bool fill) { simulatedFill = fill; }
bool API::SimulatedFill() { return simulatedFill; }
void API::SetSimulatedRewardComplete(bool complete) { simulatedRewardComplete = complete; }
bool API::SimulatedRewardComplete() { return simulatedRewardComplete; }

void API::ResetForTests() {
    loggedEvents.clear();
    testMode = false;
    simulatedFill = true;
    simulatedRewardComplete = true;
}
