/*
 * Computes canvas and camera scales from aspect ratios and pixel sizes, with fallback values where
 * a size that would break a division or logarithm is zero or negative.
 */
#include "engine/screen_fit.h"

#include <cmath>

namespace engine::screen_fit {

float CanvasMatchForScreen(float screenWidth, float screenHeight, float targetAspect) {
    if (screenHeight <= 0) return 0;
    return screenWidth / screenHeight > targetAspect ? 1.f : 0.f;
}

float CameraSizeForAspect(float cameraAspect, float initialSize, float targetAspect) {
    if (cameraAspect <= 0) return initialSize;
    // A narrower view needs a taller camera: at aspect 0.45 the default 11.04 becomes 11.04 *
    // 0.5625 / 0.45 = 13.8.
    return initialSize * targetAspect / cameraAspect;
}

float BackgroundScaleForAspect(float cameraAspect, float targetAspect) {
    if (targetAspect < cameraAspect) return cameraAspect / targetAspect + 0.05f;
    return 1.f;
}

float CanvasScaleFactor(Vec2 screenSize, Vec2 referenceResolution, float match) {
    if (screenSize.x <= 0 || screenSize.y <= 0 || referenceResolution.x <= 0 || referenceResolution.y <= 0)
        return 1.f;
    const float logW = std::log2(screenSize.x / referenceResolution.x);
    const float logH = std::log2(screenSize.y / referenceResolution.y);
    // Blending logarithms gives a geometric mean: ratios 2 and 1 with match 0.5 give about 1.41,
    // not 1.5.
    return std::exp2(Lerp(logW, logH, match));
}

Vec2 CanvasSize(Vec2 screenSize, Vec2 referenceResolution, float match) {
    const float s = CanvasScaleFactor(screenSize, referenceResolution, match);
    if (screenSize.x <= 0 || screenSize.y <= 0) return referenceResolution;
    return {screenSize.x / s, screenSize.y / s};
}

}  // namespace engine::screen_fit
