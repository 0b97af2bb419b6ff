/*
 * Keeps a picture of the old scene in a texture and draws it over the new frames with falling
 * opacity. Capture starts the fade, Advance moves its clock and frees the texture at the end, and
 * DrawOver only reads that state. A non-null texture is what marks a fade as running.
 */
#include "engine/scene_fade.h"

#include <algorithm>
#include <cmath>

#include "engine/log.h"

namespace engine {

SceneFade& Fade() {
    static SceneFade fade;
    return fade;
}

void SceneFade::Capture(SDL_Renderer* r, int w, int h, const std::function<void()>& draw) {
    Release();
    if (!r || w <= 0 || h <= 0 || !draw || !SDL_RenderTargetSupported(r)) return;
    SDL_Texture* t = SDL_CreateTexture(r, SDL_PIXELFORMAT_RGBA8888, SDL_TEXTUREACCESS_TARGET, w, h);
    if (!t) {
        log::Info("Render", "no picture for the scene fade ({}); scenes change with a cut", SDL_GetError());
        return;
    }
    // The caller's render target is put back after drawing, as the capture may interrupt other
    // rendering.
    SDL_Texture* previous = SDL_GetRenderTarget(r);
    if (SDL_SetRenderTarget(r, t) != 0) {
        SDL_DestroyTexture(t);
        return;
    }
    draw();
    SDL_SetRenderTarget(r, previous);
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    renderer_ = r;
    texture_ = t;
    elapsed_ = 0;
}

void SceneFade::Advance(float seconds) {
    if (!texture_) return;
    elapsed_ += std::max(0.0f, seconds);
    // The picture is freed here, in the update, so drawing never changes anything.
    if (elapsed_ >= kSeconds) Release();
}

float SceneFade::Alpha() const {
    if (!texture_) return 0;
    // Eased out: the old picture leaves fast, then lets the last of it go gently.
    const float t = std::clamp(elapsed_ / kSeconds, 0.0f, 1.0f);
    // Halfway, at 0.15 s, t is 0.5 and the opacity is already down to 0.25.
    return (1 - t) * (1 - t);
}

void SceneFade::DrawOver() const {
    if (!IsActive()) return;
    SDL_SetTextureAlphaMod(texture_, Uint8(std::lround(Alpha() * 255)));
    // A clip rectangle left by earlier drawing would cut the picture.
    SDL_RenderSetClipRect(renderer_, nullptr);
    SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
}

void SceneFade::Release() {
    if (texture_) SDL_DestroyTexture(texture_);
    texture_ = nullptr;
    renderer_ = nullptr;
    elapsed_ = 0;
}

}  // namespace engine
