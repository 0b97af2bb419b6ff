#pragma once
// Pixel work done by hand on a frame held in memory, where SDL's software renderer would take a
// slow generic path. Each operation gives exactly the bytes SDL gives for the same drawing.
#include <SDL.h>

#include <cstdint>

namespace engine {

/// Blends one colour over count pixels of four 8-bit channels (any order: the colour's bytes are
/// given in the pixels' order, the alpha channel last), as SDL's software renderer blends a
/// filled rectangle: each channel becomes channel * (255 - a) / 255 + colour * a / 255, the
/// alpha channel channel * (255 - a) / 255 + a, every division truncated.
void BlendColorOverPixels(uint8_t* pixels, int count, SDL_Color color);

/// Copies a picture of srcW x srcH pixels (rows srcPitch bytes apart) stretched over the
/// rectangle to of the frame, where it meets clip (a part of the frame), picking pixels as SDL's
/// nearest stretch picks them: column j of the stretched picture shows source column
/// (inc / 2 + j * inc) >> 16, inc = (srcW << 16) / to.w, and the same down the rows.
void CopyStretchedNearest(const uint8_t* src, int srcW, int srcH, int srcPitch, SDL_Surface* frame, SDL_Rect to,
                          SDL_Rect clip);

}  // namespace engine
