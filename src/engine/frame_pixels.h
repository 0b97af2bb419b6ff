#pragma once
// Pixel work done by hand on a frame held in memory, where SDL's software renderer would take a
// slow generic path. Each operation gives exactly the bytes SDL gives for the same drawing.
#include <SDL.h>

#include <cstdint>

namespace engine {

/// The pixels of a software renderer's RGBA32 streaming texture (as the engine makes them for
/// a software renderer), locked in place for reading while this lives; empty for any other.
class TexturePixels {
public:
    TexturePixels(SDL_Renderer* renderer, SDL_Texture* texture);
    ~TexturePixels();
    TexturePixels(const TexturePixels&) = delete;
    TexturePixels& operator=(const TexturePixels&) = delete;
    explicit operator bool() const { return pixels_ != nullptr; }
    const uint8_t* Pixels() const { return pixels_; }
    int Pitch() const { return pitch_; }
    int Width() const { return w_; }
    int Height() const { return h_; }

private:
    SDL_Texture* texture_ = nullptr;
    const uint8_t* pixels_ = nullptr;
    int pitch_ = 0, w_ = 0, h_ = 0;
};

/// Blends one colour over count pixels of four 8-bit channels (any order: the colour's bytes are
/// given in the pixels' order, the alpha channel last), as SDL's software renderer blends a
/// filled rectangle: each channel becomes channel * (255 - a) / 255 + colour * a / 255, the
/// alpha channel channel * (255 - a) / 255 + a, every division truncated.
void BlendColorOverPixels(uint8_t* pixels, int count, SDL_Color color);

/// Copies a picture stretched over the rectangle to of the frame, where it meets clip, picking
/// pixels as SDL's nearest stretch picks them: column j of the stretched picture shows source
/// column (inc / 2 + j * inc) >> 16, inc = (width << 16) / to.w, and the same down the rows.
void CopyStretchedNearest(const TexturePixels& picture, SDL_Surface* frame, SDL_Rect to, SDL_Rect clip);

/// Blends an RGBA32 picture times a tint over the frame (RGBA32) with its top left at `at`,
/// where it meets clip, as SDL blends an unscaled copy. Untinted (all 255): a pixel of alpha 0
/// leaves the frame, one of alpha 255 replaces it, any other gives (s * a >> 8) +
/// (d * (255 - a) >> 8) for colours and (s * 255 >> 8) + (d * (255 - a) >> 8) for the alpha
/// channel. Tinted: s = s * tint / 255 per channel, colours times a / 255 when a < 255, then
/// s + (255 - a) * d / 255 for every channel, every division truncated.
void BlendPictureOver(const TexturePixels& picture, SDL_Surface* frame, SDL_Point at, SDL_Rect clip, SDL_Color tint);

/// Blends an RGBA32 picture of the frame's size over the whole frame (RGBA32) at opacity alpha,
/// as SDL blends a copy with that alpha modifier: a = s.a * alpha / 255, colours times a / 255,
/// then s + (255 - a) * d / 255 for every channel (a for the alpha channel), every division
/// truncated. Nothing when the sizes differ.
void BlendFadedOver(const SDL_Surface* picture, SDL_Surface* frame, Uint8 alpha);

}  // namespace engine
