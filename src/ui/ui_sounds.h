#pragma once
// The two sounds the interface kit plays itself: a button's click and a toast's chime. They go
// through one replaceable player so that the game's sound player can take them over; until it
// does, the clips are played straight through the engine's audio while the kit's sound switch
// is on. The kit owns no setting: whoever owns the player's sound setting hands the switch over
// at start and on every change (SetSoundOn; the game does it from its stored setting).
#include <functional>
#include <string_view>

namespace ui_sounds {

/// Clip of SoundManager.PlaySound_Click ("Sound/click2").
inline constexpr std::string_view kClick = "click2";
/// Clip of SoundManager.PlaySound_Notification ("Sound/notification").
inline constexpr std::string_view kNotification = "notification";

/// A button accepted a tap.
void PlayClick();
/// A toast was raised.
void PlayNotification();

/// The kit's sound switch (on until told otherwise); the built-in player obeys it.
void SetSoundOn(bool on);
bool SoundOn();

/// Replaces how the kit's sounds are played; the function gets the clip name (kClick, ...).
/// An empty function restores the built-in player.
void SetPlayer(std::function<void(std::string_view clip)> player);

}  // namespace ui_sounds
