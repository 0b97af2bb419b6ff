/*
 * Keeps the last frame in a render-target texture so that only regions that changed are drawn
 * again. Update asks the renderer for those regions, draws them into the texture, marks the frame
 * as shown and copies it out; UpdateInPlace takes the same decision but draws straight to the
 * current target. Both leave lastWhole_ and lastDrawn_ describing the latest call.
 */
#include "engine/retained_frame.h"

#include "engine/log.h"
#include "engine/renderer.h"
#include "engine/screen.h"

namespace engine {

// Leaves unavailable_ as it is, so after a failure Update keeps returning at once instead of
// trying again.
void RetainedFrame::Release() {
    if (texture_) SDL_DestroyTexture(texture_);
    texture_ = nullptr;
    owner_ = nullptr;
    width_ = height_ = 0;
}

RetainedFrame::Result RetainedFrame::Update(Renderer& renderer, SDL_Renderer* sdl, int width, int height, bool whole) {
    if (!sdl || width <= 0 || height <= 0 || unavailable_) return Result::kUnavailable;
    if (!texture_ || owner_ != sdl || width_ != width || height_ != height) {
        Release();
        if (SDL_RenderTargetSupported(sdl))
            texture_ = SDL_CreateTexture(sdl, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, width, height);
        if (!texture_) {
            // Drawing every frame whole still works, at the cost of all of it each time.
            log::Info("Render", "no picture to keep the frame in ({}); every frame is drawn whole", SDL_GetError());
            unavailable_ = true;
            return Result::kUnavailable;
        }
        owner_ = sdl;
        width_ = width;
        height_ = height;
        // Copied pixel for pixel, and opaque: what the frame's alpha says does not matter.
        SDL_SetTextureBlendMode(texture_, SDL_BLENDMODE_NONE);
        SDL_SetTextureScaleMode(texture_, SDL_ScaleModeNearest);
        // A new texture has undefined content, so a partial draw would leave the rest of it
        // garbage.
        whole = true;
    }
    // When whole is already set, ChangedRegions is not called and regions_ keeps an older list, so
    // it must not be read in that case.
    lastWhole_ = whole || !renderer.ChangedRegions(regions_);
    lastDrawn_ = 0;
    if (!lastWhole_ && regions_.empty()) {
        renderer.MarkShown();
        return Result::kUnchanged;
    }
    // The caller's target is put back before CopyTo, which would otherwise copy the texture onto
    // itself.
    SDL_Texture* previous = SDL_GetRenderTarget(sdl);
    if (SDL_SetRenderTarget(sdl, texture_) != 0) {
        log::Info("Render", "cannot draw into the kept frame ({}); every frame is drawn whole", SDL_GetError());
        Release();
        unavailable_ = true;
        return Result::kUnavailable;
    }
    if (lastWhole_) {
        renderer.DrawCollected();
        lastDrawn_ = int64_t(width) * int64_t(height);
    } else {
        renderer.DrawCollected(regions_);
        // Sums areas: regions of 100x50 and 20x20 give 5400 pixels, and an overlap counts twice.
        for (const SDL_Rect& r : regions_) lastDrawn_ += int64_t(r.w) * int64_t(r.h);
    }
    SDL_SetRenderTarget(sdl, previous);
    renderer.MarkShown();
    CopyTo(sdl);
    return Result::kDrawn;
}

RetainedFrame::Result RetainedFrame::UpdateInPlace(Renderer& renderer, bool whole) {
    lastWhole_ = whole || !renderer.ChangedRegions(regions_);
    lastDrawn_ = 0;
    if (!lastWhole_ && regions_.empty()) {
        renderer.MarkShown();
        return Result::kUnchanged;
    }
    if (lastWhole_) {
        // Drops the list left by an earlier call, since ChangedRegions may have been skipped.
        regions_.clear();
        renderer.DrawCollected();
        lastDrawn_ = int64_t(screen::Size().x) * int64_t(screen::Size().y);
    } else {
        renderer.DrawCollected(regions_);
        for (const SDL_Rect& r : regions_) lastDrawn_ += int64_t(r.w) * int64_t(r.h);
    }
    renderer.MarkShown();
    return Result::kDrawn;
}

void RetainedFrame::CopyTo(SDL_Renderer* sdl) const {
    if (!texture_ || sdl != owner_) return;
    // Bars beside the game's area (a window of another shape) stay black.
    SDL_Rect area{};
    SDL_RenderGetViewport(sdl, &area);
    int w = 0, h = 0;
    // True when the viewport does not cover the output: 960x720 at x = 160 in a 1280x720 window
    // leaves two bars. SDL_RenderClear ignores the viewport, so it reaches them, while the copy
    // below fills only the viewport.
    if (SDL_GetRendererOutputSize(sdl, &w, &h) != 0 || area.x != 0 || area.y != 0 || area.w < w || area.h < h) {
        SDL_SetRenderDrawColor(sdl, 0, 0, 0, 255);
        SDL_RenderClear(sdl);
    }
    SDL_RenderCopy(sdl, texture_, nullptr, nullptr);
}

}  // namespace engine
