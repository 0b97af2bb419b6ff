#pragma once
// The current screen: the drawable size of the window (or of the headless frame) in pixels.
// The window back end sets it; cameras and canvases read it.
#include "engine/math_types.h"

namespace engine::screen {

/// Sets the screen size in pixels (the window back end, on creation and on resize).
void SetSize(int widthPx, int heightPx);
/// Screen width in pixels.
int Width();
/// Screen height in pixels.
int Height();
/// Screen size in pixels as a vector.
Vec2 Size();
/// Width divided by height.
float Aspect();
/// Incremented whenever the size changes, so that canvases refit only when needed.
int SizeVersion();
/// Sets the rows at the top of the screen, in pixels, that the device covers (a phone's status
/// bar or notch: the browser page's safe-area inset); 0 where nothing does.
void SetSafeTop(int px);
/// The covered rows at the top, in pixels.
int SafeTop();

}  // namespace engine::screen
