/*
 * Sends each video request to an installed hook or, where that hook is empty, to the ad API; the
 * two hooks are tested separately, so one can be replaced alone.
 */
#include "popups/reward_video.h"

#include "ads/api.h"

namespace reward_video {
namespace {
std::function<bool()>& AvailableHook() {
    static std::function<bool()> hook;
    return hook;
}
std::function<void(Callback)>& ShowHook() {
    static std::function<void(Callback)> hook;
    return hook;
}
}  // namespace

bool IsAvailable() { return AvailableHook() ? AvailableHook()() : API::IsRewardVideoAvailable(); }

void Show(Callback callback) {
    if (ShowHook()) ShowHook()(std::move(callback));
    else API::ShowRewardVideo(std::move(callback));
}

void SetForTests(std::function<bool()> isAvailable, std::function<void(Callback)> show) {
    AvailableHook() = std::move(isAvailable);
    ShowHook() = std::move(show);
}

}  // namespace reward_video
