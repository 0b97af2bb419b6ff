#pragma once
// Asking a display whether its OpenGL is drawn by a graphics chip or by the CPU (Mesa's llvmpipe
// or softpipe, SwiftShader, Windows' GDI one). The only way to know is to make an OpenGL renderer
// and read its name, and a GL driver once loaded stays in the process for good (llvmpipe keeps
// LLVM mapped: some 60 MB resident in a window that never draws with it). So a program that
// answers the question itself (the game: AnswerRenderProbe at the top of main) asks it in a
// short-lived copy of itself, which makes the renderer in a hidden window and ends; any other
// program (a test) asks in its own process.
#include <optional>
#include <string>

#include "engine/render_choice.h"

namespace engine {

/// At the top of main: when the arguments are the probe's own, asks the display and returns the
/// exit code to end with; otherwise notes that this program answers the probe and returns nullopt.
std::optional<int> AnswerRenderProbe(int argc, char** argv);

/// What the current display's OpenGL is drawn by, SDL's video already started with `driver`:
/// asked in a copy of this program when it answers the probe, else here in a hidden window that
/// is gone again on return. nullopt when the copy gave no answer (it could not start, failed or
/// hung). glName gets the rasteriser's name when it is the CPU's and was asked here.
std::optional<RenderChoice> ProbeRenderChoice(const std::string& driver, std::string& glName);

}  // namespace engine
