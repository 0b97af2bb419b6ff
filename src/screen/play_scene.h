#pragma once
// The game scene "Play", built from its layout (assets/Layout/play.json): camera, background,
// the canvas with the top bar (level text, star bar, pause and spin buttons), the tray anchor,
// the booster bar with its lessons, the popup host, the input blocker, and the game screen
// controller that loads the level's board. The code here binds the layout's parts by name.
#include <optional>

#include "engine/civil_date.h"
#include "engine/scene.h"

namespace play_scene {

/// The scene's name.
inline constexpr const char* kName = "Play";
/// The scene's layout file.
inline constexpr const char* kLayout = "Layout/play";

/// What a load of "Play" carries: the level picked in the level select (or asked for at start),
/// or the date of a daily puzzle, whose level and deal the date alone decides. A load without it
/// plays the player's stored level (the menu's play button, next level).
struct Arguments {
    static constexpr const char* kKind = "a level pick";
    int level = 0;
    std::optional<engine::CivilDate> daily;
};

/// Builds the scene's objects into an empty scene.
void Build(engine::Scene& scene);

}  // namespace play_scene
