#pragma once
// What a load of the game scene "Play" carries, apart from how the scene is built
// (play_scene.h), so that the level's flow reads it without depending on the scene's builder.
#include <optional>

#include "engine/civil_date.h"

namespace play_scene {

/// The scene's name.
inline constexpr const char* kName = "Play";

/// What a load of "Play" carries: the level picked in the level select (or asked for at start),
/// or the date of a daily puzzle, whose level and deal the date alone decides. A load without it
/// plays the player's stored level (the menu's play button, next level).
struct Arguments {
    static constexpr const char* kKind = "a level pick";
    int level = 0;
    std::optional<engine::CivilDate> daily;
};

}  // namespace play_scene
