#pragma once
// A rewarded video asked for by an economy popup, through the game's video door (reward_video):
// when no video is loaded the toast "No Video Available!" and nothing else; otherwise the
// answer is handed to the popup once, and only while the popup is still on screen in the same
// opening. An answer that comes after the popup closed, after its scene was left, or a second
// time, pays nothing and reaches no destroyed object.
#include <functional>

class Popup;

/// The toast of every video offer without a video.
inline constexpr const char* kNoVideoAvailable = "No Video Available!";

/// Shows a rewarded video for popup. Returns false (after the toast) when none is available;
/// then onAnswer is never called. The popup should raise its blocker before calling.
bool RequestRewardVideo(Popup& popup, std::function<void(bool success)> onAnswer);
