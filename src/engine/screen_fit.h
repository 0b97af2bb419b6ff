#pragma once
// Screen fitting math for the 9:16 portrait reference screen: how the UI canvas scales, how large
// the board camera must be to keep the reference width visible, and how much a background must grow
// on a wider screen. Pure functions; the components that apply them live in the game.
#include "engine/math_types.h"

namespace engine::screen_fit {

/// Width/height ratio of the game's reference screen (9:16).
inline constexpr float kTargetAspect = 0.5625f;
/// Orthographic half-height of the board camera at the target aspect, world units.
inline constexpr float kInitialCameraSize = 11.04f;
/// Reference resolution of the UI canvas, pixels.
inline constexpr Vec2 kReferenceResolution{1080.f, 1920.f};

/// Canvas match value for a screen of the given pixel size: 1 (match height) when the screen is
/// wider than the target aspect, else 0 (match width).
float CanvasMatchForScreen(float screenWidth, float screenHeight, float targetAspect = kTargetAspect);
/// Camera orthographic half-height (world units) that keeps the reference screen's visible width.
float CameraSizeForAspect(float cameraAspect, float initialSize = kInitialCameraSize,
                          float targetAspect = kTargetAspect);
/// Uniform background scale: 1, or cameraAspect/targetAspect + 0.05 on a wider screen.
float BackgroundScaleForAspect(float cameraAspect, float targetAspect = kTargetAspect);
/// Canvas scale factor (screen pixels per reference pixel), blending the width and height ratios
/// logarithmically by match (0 = width, 1 = height).
float CanvasScaleFactor(Vec2 screenSize, Vec2 referenceResolution, float match);
/// Canvas size in reference pixels for a screen: the screen size divided by the scale factor.
Vec2 CanvasSize(Vec2 screenSize, Vec2 referenceResolution, float match);

}  // namespace engine::screen_fit
