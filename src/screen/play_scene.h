#pragma once
// The game scene "Play", built from its layout (assets/Layout/play.json): camera, background,
// the canvas with the top bar (level text, star bar, pause and spin buttons), the tray anchor,
// the booster bar with its lessons, the popup host, the input blocker, and the game screen
// controller that loads the level's board. The code here binds the layout's parts by name.
#include "engine/scene.h"
#include "screen/play_scene_arguments.h"

namespace play_scene {

/// The scene's layout file.
inline constexpr const char* kLayout = "Layout/play";

/// Builds the scene's objects into an empty scene.
void Build(engine::Scene& scene);

}  // namespace play_scene
