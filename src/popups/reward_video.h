#pragma once
// The rewarded-video door of the level-end popups. In the game it is the ad facade
// (API::IsRewardVideoAvailable, API::ShowRewardVideo); a test puts its own answers in to play
// the watched, skipped, late and repeated answers a network can give.
#include <functional>

namespace reward_video {

using Callback = std::function<void(bool)>;

/// Whether a rewarded video can be shown now.
bool IsAvailable();
/// Shows one rewarded video; the callback hears whether the reward was earned.
void Show(Callback callback);

/// Replaces the facade (tests); empty functions give the facade back.
void SetForTests(std::function<bool()> isAvailable, std::function<void(Callback)> show);

}  // namespace reward_video
