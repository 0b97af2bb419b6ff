#include "ads/simulated_ads.h"

#include <algorithm>

namespace sim_ads {

const char* FormatName(Format f) {
    switch (f) {
        case Format::Banner: return "banner";
        case Format::Interstitial: return "interstitial";
        case Format::Rewarded: return "rewarded";
        case Format::AppOpen: return "appOpen";
        case Format::None: break;
    }
    return "none";
}

SimulatedAds& SimulatedAds::Get() {
    static SimulatedAds service;
    return service;
}

void SimulatedAds::After(const void* owner, float seconds, std::function<void()> fn) {
    jobs_.push_back(Job{owner, now_ + double(std::max(0.0f, seconds)), nextOrder_++, std::move(fn)});
}

void SimulatedAds::CancelAll(const void* owner) {
    std::erase_if(jobs_, [owner](const Job& j) { return j.owner == owner; });
}

void SimulatedAds::Tick(float realDt) {
    now_ += double(realDt);
    // Due jobs in the order they fall due; a job may add or cancel jobs.
    for (;;) {
        auto due = jobs_.end();
        for (auto it = jobs_.begin(); it != jobs_.end(); ++it)
            if (it->due <= now_ + 1e-9 && (due == jobs_.end() || it->due < due->due ||
                                             (it->due == due->due && it->order < due->order)))
                due = it;
        if (due == jobs_.end()) break;
        auto fn = std::move(due->fn);
        jobs_.erase(due);
        if (fn) fn();
    }

    if (focusGainPending_) {
        focusGainPending_ = false;
        if (onAppFocus) onAppFocus(true);
    }
    if (!FullScreenUp()) return;
    if (!opened_) {
        // The ad's screen is up from this frame: the game's activity lost the focus.
        opened_ = true;
        ++shows_[current_.network + "." + FormatName(current_.format)];
        if (current_.onOpened) current_.onOpened();
        if (onAppFocus) onAppFocus(false);
        return;
    }
    elapsed_ += realDt;
    if (current_.format != Format::Rewarded) return;
    if (!earned_ && elapsed_ + 1e-6f >= settings.rewardSeconds) {
        earned_ = true;
        if (current_.onEarned) current_.onEarned();
    }
    // The simulated viewer: watches to the end and closes, or closes early.
    if (settings.rewardComplete ? (earned_ && elapsed_ + 1e-6f >= settings.rewardSeconds + 0.5f)
                                : (elapsed_ + 1e-6f >= settings.skipAfterSeconds && !earned_))
        Close();
}

bool SimulatedAds::Present(Presentation p) {
    if (FullScreenUp() || p.format == Format::None || p.format == Format::Banner) return false;
    current_ = std::move(p);
    elapsed_ = 0;
    opened_ = false;
    earned_ = false;
    return true;
}

bool SimulatedAds::CanClose() const {
    if (!FullScreenUp() || !opened_) return false;
    if (current_.format == Format::Interstitial) return elapsed_ + 1e-6f >= settings.interstitialCloseDelaySeconds;
    return true;
}

float SimulatedAds::RewardLeft() const {
    if (current_.format != Format::Rewarded) return 0;
    return std::max(0.0f, settings.rewardSeconds - elapsed_);
}

void SimulatedAds::Close() {
    if (!CanClose()) return;
    Presentation done = std::move(current_);
    const bool earned = earned_;
    current_ = Presentation{};
    elapsed_ = 0;
    opened_ = false;
    earned_ = false;
    if (done.onClosed) done.onClosed(earned);
    // The game's activity comes back on top: it regains the focus on the next frame.
    focusGainPending_ = true;
}

void SimulatedAds::AddAppStateListener(const void* owner, std::function<void(bool)> fn) {
    appState_.emplace_back(owner, std::move(fn));
}

void SimulatedAds::RemoveAppStateListeners(const void* owner) {
    std::erase_if(appState_, [owner](const auto& l) { return l.first == owner; });
}

void SimulatedAds::OnWindowFocus(bool gained) {
    auto listeners = appState_;
    for (auto& [owner, fn] : listeners)
        if (fn) fn(gained);
    // While a full-screen ad is up it holds the focus; the game hears of it when the ad closes.
    if (!FullScreenUp() && onAppFocus) onAppFocus(gained);
}

void SimulatedAds::Reset(const SimulatedAdSettings& s) {
    settings = s;
    jobs_.clear();
    now_ = 0;
    nextOrder_ = 0;
    current_ = Presentation{};
    elapsed_ = 0;
    opened_ = earned_ = false;
    focusGainPending_ = false;
    bannerLoaded_ = bannerVisible_ = false;
    shows_.clear();
    appState_.clear();
    onAppFocus = nullptr;
}

}  // namespace sim_ads
