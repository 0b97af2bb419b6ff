#include "engine/scene_fade.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/frame_pixels.h"
#include "engine/log.h"

namespace engine {

SceneFade& Fade() {
    static SceneFade fade;
    return fade;
}

void SceneFade::Capture(SDL_Renderer* r, SDL_Surface* frame, int w, int h, const std::function<void()>& draw) {
    Release();
    if (!r || w <= 0 || h <= 0 || !draw) return;
    if (frame && frame->w == w && frame->h == h && frame->format->format == SDL_PIXELFORMAT_RGBA32 &&
        !SDL_GetRenderTarget(r)) {
        // The frame is drawn anew after the change anyway: the old scene is drawn into it and
        // its pixels kept.
        SDL_Surface* kept = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
        if (!kept) {
            log::Info("Render", "no picture for the scene fade ({}); scenes change with a cut", SDL_GetError());
            return;
        }
        draw();
        SDL_RenderFlush(r);
        for (int y = 0; y < h; ++y)
            std::memcpy(static_cast<uint8_t*>(kept->pixels) + size_t(y) * size_t(kept->pitch),
                        static_cast<const uint8_t*>(frame->pixels) + size_t(y) * size_t(frame->pitch), size_t(w) * 4);
        renderer_ = r;
        frame_ = frame;
        pixels_ = kept;
        elapsed_ = 0;
        return;
    }
    if (!SDL_RenderTargetSupported(r)) return;
    SDL_Texture* t = SDL_CreateTexture(r, SDL_PIXELFORMAT_RGBA8888, SDL_TEXTUREACCESS_TARGET, w, h);
    if (!t) {
        log::Info("Render", "no picture for the scene fade ({}); scenes change with a cut", SDL_GetError());
        return;
    }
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
    if (!texture_ && !pixels_) return;
    elapsed_ += std::max(0.0f, seconds);
    // The picture is freed here, in the update, so drawing never changes anything.
    if (elapsed_ >= kSeconds) Release();
}

float SceneFade::Alpha() const {
    if (!texture_ && !pixels_) return 0;
    // Eased out: the old picture leaves fast, then lets the last of it go gently.
    const float t = std::clamp(elapsed_ / kSeconds, 0.0f, 1.0f);
    return (1 - t) * (1 - t);
}

void SceneFade::DrawOver() const {
    if (!IsActive()) return;
    const Uint8 alpha = Uint8(std::lround(Alpha() * 255));
    if (pixels_) {
        SDL_RenderFlush(renderer_);  // what was drawn lands in the frame before the blend
        BlendFadedOver(pixels_, frame_, alpha);
        return;
    }
    SDL_SetTextureAlphaMod(texture_, alpha);
    SDL_RenderSetClipRect(renderer_, nullptr);
    SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
}

void SceneFade::Release() {
    if (texture_) SDL_DestroyTexture(texture_);
    if (pixels_) SDL_FreeSurface(pixels_);
    texture_ = nullptr;
    pixels_ = nullptr;
    frame_ = nullptr;
    renderer_ = nullptr;
    elapsed_ = 0;
}

}  // namespace engine
