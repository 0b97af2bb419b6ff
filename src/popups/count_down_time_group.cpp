#include "popups/count_down_time_group.h"

#include <cmath>

#include <fmt/format.h>

#include "engine/log.h"
#include "engine/text_label.h"
#include "engine/ui_image.h"

std::string CountDownTimeGroup::FormatCountDown(double seconds) {
    if (!(seconds > 0)) seconds = 0;
    const double t = seconds;
    const long long h = (long long)std::floor(t / 3600.0);
    const long long r = (long long)std::floor(t - 3600.0 * double(h));
    return fmt::format("{:02}:{:02}:{:02}", h, r / 60, r % 60);
}

void CountDownTimeGroup::InitCountDownTimeGroup(double seconds) {
    initTime = countTime = seconds;
    ShowTime();
}

void CountDownTimeGroup::StartCountDownTime() {
    lastCountDownTime = countTime;
    isStartCountTime = true;
}

void CountDownTimeGroup::StopCountDownTime() { isStartCountTime = false; }

void CountDownTimeGroup::InitCallBack(std::function<void(COUNTDOWN_TIME_TYPE)> callback) {
    CountDownTimeGroup_Callback = callback ? std::move(callback) : [](COUNTDOWN_TIME_TYPE) {};
}

void CountDownTimeGroup::ShowTime() {
    if (engine::TextLabel* t = timeTxt.Get()) t->SetText(FormatCountDown(countTime));
    if (engine::Image* img = timeImg.Get()) img->SetFillAmount(initTime > 0 ? float(countTime / initTime) : 0.0f);
}

void CountDownTimeGroup::Update(float dt) {
    if (!isStartCountTime) return;
    countTime -= double(dt);
    // A tenth of a second, give or take the rounding of six frames of 1/60 s.
    if (UseText && lastCountDownTime - countTime >= 0.1 - 1e-4) {
        lastCountDownTime = countTime;
        ShowTime();
    }
    if (UseImage) ShowTime();
    if (countTime <= 0) {
        countTime = 0;
        ShowTime();
        isStartCountTime = false;
        engine::log::Info("CountDownTimeGroup", "AAAAAAAAAAAAAAAAAA:False");
        CountDownTimeGroup_Callback(COUNTDOWN_TIME_TYPE::END);
    }
}

void CountDownTimeGroup::OnCloned(const engine::CloneMap& map) {
    timeTxt = map.Remap(timeTxt);
    timeImg = map.Remap(timeImg);
    CountDownTimeGroup_Callback = [](COUNTDOWN_TIME_TYPE) {};
}
