#pragma once
// The interface gallery: one screen with the interface kit's pieces side by side, for looking
// at them and for screenshots (`tiletrio --scene Gallery`): buttons (normal, disabled, with a
// badge), a popup that opens and closes behind its blocker, toasts, the attention effects and
// the custom pointer, on a screen fitted to the window.
#include "engine/scene.h"

namespace gallery_scene {
inline constexpr const char* kName = "Gallery";
/// The gallery's layout files.
inline constexpr const char* kLayout = "Layout/gallery";
inline constexpr const char* kPopupLayout = "Layout/gallery_popup";
/// Builds the gallery into a scene.
void Build(engine::Scene& scene);
}  // namespace gallery_scene

/// Registers the scene "Gallery".
void RegisterGalleryScene(engine::SceneManager& scenes);
