#pragma once
// fennik::FPSDisplay — the frame-time overlay's numbers: a smoothed frame time and the label
// text, rectangle, font size and colour. Drawing the label is left to the screen that owns it.
#include <string_view>

#include "engine/math_types.h"

namespace fennik {

class FPSDisplay {
public:
    // Smoothed frame time, seconds.
    float deltaTime = 0;

    // Once per frame with the frame's unscaled duration in seconds.
    void Update(float unscaledDeltaTime) { deltaTime += (unscaledDeltaTime - deltaTime) * 0.1f; }

    // "16.7 ms (60 fps)"; valid until the next call. No allocation.
    std::string_view Text();

    // Label rectangle in pixels for a screen of w x h pixels: the top strip, 2% of the height.
    static engine::Rect LabelRect(int screenWidth, int screenHeight) {
        return {0, 0, float(screenWidth), float(screenHeight * 2 / 100)};
    }
    // Font size in pixels.
    static int FontSize(int screenHeight) { return screenHeight * 2 / 100; }
    static constexpr engine::Color TextColor() { return {0.0f, 0.0f, 0.5f, 1.0f}; }

private:
    char text_[48] = {};
};

}  // namespace fennik
