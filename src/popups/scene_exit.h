#pragma once
// Leaving the game scene from a popup: "Play" again (next level, replay, restart) or "Menu".
#include <string_view>

#include "engine/scene_arguments.h"

class Popup;

namespace scene_exit {

/// True when the scene can be loaded now. A scene the game does not have yet (the menu, while
/// it is being built) answers false with one log line, and the popup stays as it is.
bool CanLoad(std::string_view scene);
/// Resets the time scale and loads the scene, with what the load carries.
void Load(std::string_view scene, engine::SceneArguments arguments = {});
/// Plays the level of the popup's screen again (its owner's replay); a popup without a screen
/// to ask loads "Play" as it stands.
void Replay(const Popup& popup);

}  // namespace scene_exit
