#pragma once
// The screen shown instead of a scene whose layout files are damaged: one message naming the
// first damaged file ("The game's files are damaged: Layout/play.json. Please reinstall.") on a
// plain background. It reads no layout file; its text uses the game's font when that loads and
// the built-in pixel face (ui/pixel_text.h) when it does not. Headless, the run then ends with
// exit status 2, since nothing can be played.
//
//   scenes.Register(play_scene::kName, damaged_files_screen::Checked(play_scene::Build));
#include <string>
#include <string_view>

#include "engine/scene.h"

namespace damaged_files_screen {

/// Exit status of a headless run that met damaged files.
inline constexpr int kExitDamaged = 2;
/// The node that carries the message (a text label, or the pixel-text picture).
inline constexpr const char* kMessageNode = "txtDamagedFiles";

/// The message for a damaged file, named as the log names it ("Layout/play.json").
std::string Message(std::string_view file);
/// Builds the screen into an empty scene.
void Build(engine::Scene& scene, std::string_view file);
/// A scene builder that runs build and, when a layout file it read was damaged, destroys what
/// it made and builds the damaged-files screen in its place.
engine::SceneManager::Builder Checked(engine::SceneManager::Builder build);

}  // namespace damaged_files_screen
