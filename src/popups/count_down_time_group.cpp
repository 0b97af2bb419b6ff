#include "popups/count_down_time_group.h"

#include <cmath>

#include <fmt/format.h>

#include "engine/device_clock.h"
#include "engine/log.h"
#include "engine/text_label.h"
#include "engine/ui_image.h"

namespace {
// A tenth of a second, give or take the rounding of six frames of 1/60 s.
constexpr double kTextRefresh = 0.1 - 1e-4;
// A change of the time left larger than this between two frames is a jump (background, clock).
constexpr double kJump = 1.0;
}  // namespace

std::string CountDownTimeGroup::FormatCountDown(double seconds) {
    if (!(seconds > 0)) seconds = 0;
    const double t = seconds;
    const long long h = (long long)std::floor(t / 3600.0);
    // A wait of days comes only from a clock set back past the stamp; in days it keeps the width
    // of "HH:MM:SS" and still counts down.
    if (h >= 100) return h / 24 < 1000 ? fmt::format("{}d {:02}h", h / 24, h % 24) : fmt::format("{}d", h / 24);
    const long long r = (long long)std::floor(t - 3600.0 * double(h));
    return fmt::format("{:02}:{:02}:{:02}", h, r / 60, r % 60);
}

double CountDownTimeGroup::SecondsLeft() const {
    if (source_) {
        const double left = source_();
        return std::isfinite(left) ? left : 0;
    }
    const double left = double(endMillis_ - engine::device_clock::NowUnixMillis()) / 1000.0;
    // If the device clock is set back, the difference grows beyond the whole wait; the cap keeps
    // the bar at full or below.
    return left < initTime ? left : initTime;
}

void CountDownTimeGroup::InitCountDownTimeGroup(double seconds) {
    if (!std::isfinite(seconds)) seconds = 0;
    source_ = nullptr;
    initTime = countTime = seconds;
    endMillis_ = engine::device_clock::NowUnixMillis() + int64_t(std::llround(seconds * 1000.0));
    ShowTime();
}

void CountDownTimeGroup::InitCountDownSource(std::function<double()> secondsLeft, double wholeWait) {
    source_ = std::move(secondsLeft);
    initTime = wholeWait;
    countTime = SecondsLeft();
    ShowTime();
}

void CountDownTimeGroup::StartCountDownTime() {
    lastCountDownTime = countTime;
    sinceText_ = 0;
    isStartCountTime = true;
}

void CountDownTimeGroup::StopCountDownTime() { isStartCountTime = false; }

void CountDownTimeGroup::InitCallBack(std::function<void(COUNTDOWN_TIME_TYPE)> callback) {
    // An empty callback becomes one that does nothing, because Update calls it without a check.
    CountDownTimeGroup_Callback = callback ? std::move(callback) : [](COUNTDOWN_TIME_TYPE) {};
}

void CountDownTimeGroup::ShowTime() {
    if (engine::TextLabel* t = timeTxt.Get()) t->SetText(FormatCountDown(countTime));
    if (engine::Image* img = timeImg.Get()) img->SetFillAmount(initTime > 0 ? float(countTime / initTime) : 0.0f);
}

void CountDownTimeGroup::Update(float dt) {
    if (!isStartCountTime) return;
    const double before = countTime;
    countTime = SecondsLeft();
    sinceText_ += double(dt);
    // A jump redraws the text at once instead of waiting for the next refresh.
    if (UseText && (sinceText_ >= kTextRefresh || std::fabs(countTime - before) > kJump)) {
        sinceText_ = 0;
        lastCountDownTime = countTime;
        ShowTime();
    }
    if (UseImage) ShowTime();
    if (countTime <= 0) {
        countTime = 0;
        ShowTime();
        // Cleared before the callback runs, so a callback that starts a new countdown is not
        // stopped again by this line.
        isStartCountTime = false;
        engine::log::Info("CountDownTimeGroup", "AAAAAAAAAAAAAAAAAA:False");
        CountDownTimeGroup_Callback(COUNTDOWN_TIME_TYPE::END);
    }
}

void CountDownTimeGroup::OnCloned(const engine::CloneMap& map) {
    timeTxt = map.Remap(timeTxt);
    timeImg = map.Remap(timeImg);
    // The copied callback would still act for the original's owner, so a clone starts with none
    // and needs its own InitCallBack.
    CountDownTimeGroup_Callback = [](COUNTDOWN_TIME_TYPE) {};
}
