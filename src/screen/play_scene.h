#pragma once
// The game scene "Play", built in code: camera, background, the canvas with the top bar (level
// text, star bar, pause and spin buttons), the tray anchor, the booster bar with its lessons,
// the input blocker, and the game screen controller that loads the level's board.
#include "engine/scene.h"

namespace play_scene {

/// The scene's name.
inline constexpr const char* kName = "Play";

/// Builds the scene's objects into an empty scene.
void Build(engine::Scene& scene);

}  // namespace play_scene
