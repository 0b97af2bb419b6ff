#pragma once
// The main menu scene "Menu", built from its layout file: the menu's parts get their
// behaviour, and the menu's popup host is made with its popups.
#include "engine/scene.h"

namespace menu_scene {
/// The scene's name.
inline constexpr const char* kName = "Menu";
inline constexpr const char* kLayout = "Layout/menu";
/// Builds the scene's objects into an empty scene.
void Build(engine::Scene& scene);
}  // namespace menu_scene
