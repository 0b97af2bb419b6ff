// The headless back end: no display, a software renderer drawing into an offscreen surface.
#include <fmt/format.h>

#include "engine/resources.h"
#include "engine/screen.h"
#include "engine/window.h"

namespace engine::detail {
namespace {

class HeadlessWindow final : public Window {
public:
    HeadlessWindow(SDL_Surface* surface, SDL_Renderer* renderer) : surface_(surface), renderer_(renderer) {
        screen::SetSize(surface_->w, surface_->h);
    }
    ~HeadlessWindow() override {
        Texture::ReleaseAllFor(renderer_);
        SDL_DestroyRenderer(renderer_);
        SDL_FreeSurface(surface_);
    }

    SDL_Renderer* GetRenderer() const override { return renderer_; }
    int Width() const override { return surface_->w; }
    int Height() const override { return surface_->h; }
    bool IsHeadless() const override { return true; }

    bool PumpEvents(const std::function<void(const SDL_Event&)>& onEvent) override {
        // Nothing comes from a user here; events pushed by the program itself still arrive.
        bool keepRunning = true;
        if (SDL_WasInit(SDL_INIT_EVENTS) == 0) return true;
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
            if (e.type == SDL_QUIT) keepRunning = false;
            if (onEvent) onEvent(e);
        }
        return keepRunning;
    }

    // The frame stays in the surface until the next one is drawn.
    void Present() override {}
    SDL_Surface* FrameSurface() const override { return surface_; }

private:
    SDL_Surface* surface_;
    SDL_Renderer* renderer_;
};

}  // namespace

Window::CreateResult CreateHeadlessWindow(int widthPx, int heightPx) {
    Window::CreateResult result;
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, widthPx, heightPx, 32, SDL_PIXELFORMAT_RGBA32);
    if (!s) {
        result.error = fmt::format("cannot make the offscreen frame ({})", SDL_GetError());
        return result;
    }
    SDL_Renderer* r = SDL_CreateSoftwareRenderer(s);
    if (!r) {
        result.error = fmt::format("cannot make the software renderer ({})", SDL_GetError());
        SDL_FreeSurface(s);
        return result;
    }
    SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_BLEND);
    result.window = std::make_unique<HeadlessWindow>(s, r);
    return result;
}

}  // namespace engine::detail
