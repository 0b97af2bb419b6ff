// The desktop back end: an SDL window with an accelerated renderer, or SDL's software one where
// OpenGL is drawn by the CPU.
#include <fmt/format.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <span>
#include <string_view>
#include <vector>

#include "engine/log.h"
#include "engine/render_choice.h"
#include "engine/render_probe.h"
#include "engine/resources.h"
#include "engine/screen.h"
#include "engine/window.h"

namespace engine::detail {
namespace {

class DesktopWindow final : public Window {
public:
    /// A window drawn by renderer, or (renderer nullptr) by the game into a frame of its own in
    /// memory, copied into the window's pixels on each present.
    DesktopWindow(SDL_Window* window, SDL_Renderer* renderer) : window_(window), renderer_(renderer) { UpdateSize(); }
    ~DesktopWindow() override {
        rendererLost_ = nullptr;  // whoever drew with it is gone before the window
        DropFrame();
        if (renderer_) {
            Texture::ReleaseAllFor(renderer_);
            SDL_DestroyRenderer(renderer_);
        }
        SDL_DestroyWindow(window_);
    }

    SDL_Renderer* GetRenderer() const override { return renderer_ ? renderer_ : drawer_; }
    SDL_Surface* FrameSurface() const override { return frame_; }
    int Width() const override { return width_; }
    int Height() const override { return height_; }
    bool IsHeadless() const override { return false; }
    void OnRendererLost(std::function<void()> lost) override { rendererLost_ = std::move(lost); }

    bool PumpEvents(const std::function<void(const SDL_Event&)>& onEvent) override {
        bool keepRunning = true;
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
            if (e.type == SDL_QUIT) keepRunning = false;
            if (e.type == SDL_WINDOWEVENT &&
                (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || e.window.event == SDL_WINDOWEVENT_RESIZED))
                UpdateSize();
            if (onEvent) onEvent(e);
        }
        return keepRunning;
    }

    void Present() override {
        if (renderer_) SDL_RenderPresent(renderer_);
        else PresentParts({});
    }
    void PresentParts(std::span<const SDL_Rect> parts) override {
        if (renderer_) {
            SDL_RenderPresent(renderer_);
            return;
        }
        SDL_Surface* out = SDL_GetWindowSurface(window_);
        if (!out || !frame_) return;
        SDL_RenderFlush(drawer_);  // what is queued lands in the frame first
        const SDL_Rect whole{0, 0, frame_->w, frame_->h};
        const bool all = parts.empty();
        if (all) {
            // Bars beside the game's area (a window of another shape) stay black.
            if (viewport_.x > 0 || viewport_.y > 0 || viewport_.w < out->w || viewport_.h < out->h)
                SDL_FillRect(out, nullptr, SDL_MapRGB(out->format, 0, 0, 0));
            parts = std::span<const SDL_Rect>(&whole, 1);
        }
        updated_.clear();
        for (const SDL_Rect& p : parts) {
            SDL_Rect from{};
            if (!SDL_IntersectRect(&p, &whole, &from)) continue;
            SDL_Rect to{from.x + viewport_.x, from.y + viewport_.y, from.w, from.h};
            SDL_BlitSurface(frame_, &from, out, &to);
            updated_.push_back(SDL_Rect{from.x + viewport_.x, from.y + viewport_.y, from.w, from.h});
        }
        if (all) SDL_UpdateWindowSurface(window_);
        else if (!updated_.empty()) SDL_UpdateWindowSurfaceRects(window_, updated_.data(), int(updated_.size()));
    }
    std::optional<WindowSize> RestorableSize() const override {
#ifdef __EMSCRIPTEN__
        return std::nullopt;  // the page sizes the canvas
#else
        const Uint32 flags = SDL_GetWindowFlags(window_);
        if (flags & (SDL_WINDOW_MAXIMIZED | SDL_WINDOW_FULLSCREEN | SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_MINIMIZED))
            return std::nullopt;
        WindowSize size;
        SDL_GetWindowSize(window_, &size.width, &size.height);
        return size;
#endif
    }
    void SetTitle(const std::string& title) override { SDL_SetWindowTitle(window_, title.c_str()); }

    void WindowPointToGame(float& x, float& y) const override {
        // Mouse events come in window points; on a high-density display a point is several pixels.
        int ww = 0, wh = 0;
        SDL_GetWindowSize(window_, &ww, &wh);
        const float sx = ww > 0 ? float(outputW_) / float(ww) : 1.f;
        const float sy = wh > 0 ? float(outputH_) / float(wh) : 1.f;
        x = x * sx - float(viewport_.x);
        y = y * sy - float(viewport_.y);
    }

    void GamePointToWindow(float& x, float& y) const override {
        int ww = 0, wh = 0;
        SDL_GetWindowSize(window_, &ww, &wh);
        const float sx = ww > 0 ? float(outputW_) / float(ww) : 1.f;
        const float sy = wh > 0 ? float(outputH_) / float(wh) : 1.f;
        x = (x + float(viewport_.x)) / sx;
        y = (y + float(viewport_.y)) / sy;
    }

private:
    // The game is made for portrait phones and tablets: a window wider than a tablet (3:4) or
    // taller than the tallest phones keeps the game in a centred area with bars beside it.
    static constexpr float kWidestAspect = 0.75f;
    static constexpr float kNarrowestAspect = 0.42f;

    void UpdateSize() {
        int w = 0, h = 0;
        if (renderer_) {
            if (SDL_GetRendererOutputSize(renderer_, &w, &h) != 0 || w <= 0 || h <= 0) SDL_GetWindowSize(window_, &w, &h);
        } else if (SDL_Surface* out = SDL_GetWindowSurface(window_)) {
            w = out->w;  // pixels, where a point of a high-density display is several
            h = out->h;
        } else {
            SDL_GetWindowSize(window_, &w, &h);
        }
        outputW_ = w;
        outputH_ = h;
        SDL_Rect area{0, 0, w, h};
        const float aspect = h > 0 ? float(w) / float(h) : kWidestAspect;
        if (aspect > kWidestAspect) {
            area.w = int(float(h) * kWidestAspect);
            area.x = (w - area.w) / 2;
        } else if (aspect < kNarrowestAspect) {
            area.h = int(float(w) / kNarrowestAspect);
            area.y = (h - area.h) / 2;
        }
        viewport_ = area;
        if (renderer_) SDL_RenderSetViewport(renderer_, &viewport_);
        else if (!frame_ || frame_->w != area.w || frame_->h != area.h) MakeFrame(area.w, area.h);
        width_ = area.w;
        height_ = area.h;
        screen::SetSize(area.w, area.h);
    }

    // The frame the game draws into, of the game area's size: RGBA32 with SDL's software
    // renderer over it, as the headless frame is, so that the same drawing by hand serves both
    // (frame_pixels.h). It stays between presents: only what changed is drawn into it.
    void MakeFrame(int w, int h) {
        DropFrame();
        frame_ = SDL_CreateRGBSurfaceWithFormat(0, std::max(w, 1), std::max(h, 1), 32, SDL_PIXELFORMAT_RGBA32);
        if (frame_) drawer_ = SDL_CreateSoftwareRenderer(frame_);
        if (!drawer_) {
            log::Err("Render", "cannot make the window's frame ({})", SDL_GetError());
            if (frame_) SDL_FreeSurface(frame_);
            frame_ = nullptr;
            return;
        }
        SDL_SetRenderDrawBlendMode(drawer_, SDL_BLENDMODE_BLEND);
    }
    void DropFrame() {
        if (!drawer_) return;
        // Whoever holds what the old frame's renderer made lets it go first.
        if (rendererLost_) rendererLost_();
        Texture::ReleaseAllFor(drawer_);
        SDL_DestroyRenderer(drawer_);
        SDL_FreeSurface(frame_);
        drawer_ = nullptr;
        frame_ = nullptr;
    }

    SDL_Window* window_;
    SDL_Renderer* renderer_;            // the window's own renderer; nullptr: the frame below
    SDL_Surface* frame_ = nullptr;      // the game's frame in memory (no renderer_ only)
    SDL_Renderer* drawer_ = nullptr;    // SDL's software renderer drawing into frame_
    std::function<void()> rendererLost_;
    std::vector<SDL_Rect> updated_;     // window pixels copied by the last present
    int width_ = 0, height_ = 0;      // the game's area, pixels
    int outputW_ = 0, outputH_ = 0;   // the whole drawable, pixels
    SDL_Rect viewport_{0, 0, 0, 0};
};

}  // namespace

#ifndef __EMSCRIPTEN__
namespace {

// The key the renderer choice is remembered under: the video driver, the display server, the
// first display's name and its desktop mode.
std::string CurrentDisplayKey(const std::string& driver) {
    SDL_DisplayMode mode{};
    if (SDL_GetDesktopDisplayMode(0, &mode) != 0) mode = {};
    const char* name = SDL_GetDisplayName(0);
    const char* server = SDL_getenv(driver == "wayland" ? "WAYLAND_DISPLAY" : "DISPLAY");
    return DisplayKey(driver, server ? server : "", name ? name : "", mode.w, mode.h, mode.refresh_rate);
}

}  // namespace
#endif

Window::CreateResult CreateDesktopWindow(std::string_view remembered, const std::filesystem::path& dataDir) {
    Window::CreateResult result;
    RenderProbe probe;
#ifndef __EMSCRIPTEN__
    // Which renderer this display gets (below). With nothing remembered (a first launch) the
    // display is asked while SDL's video starts here.
    const bool playerChose = SDL_GetHint(SDL_HINT_RENDER_DRIVER) != nullptr;
    const std::string rememberedChoice = playerChose || dataDir.empty() ? std::string() : ReadRememberedRenderChoice(dataDir);
    if (!playerChose && rememberedChoice.empty()) probe.Start();
#endif
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        result.error = SDL_GetError();
        return result;
    }
    // Without a display SDL may fall back on a driver that shows nothing; a player would stare
    // at a terminal that seems to hang. Those count as "no display" unless asked for by name.
    const char* driver = SDL_GetCurrentVideoDriver();
    const char* asked = SDL_getenv("SDL_VIDEODRIVER");
    const std::string name = driver ? driver : "";
#ifdef __EMSCRIPTEN__
    (void)asked;  // the page's canvas is the display
#else
    if ((name == "offscreen" || name == "dummy" || name == "evdev") && !(asked && name == asked)) {
        result.error = "only the '" + name + "' video driver is available";
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return result;
    }
#endif
    log::Info("Window", "video driver {}", name);
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    // In the browser the page sizes the canvas (the whole viewport, web/tiletrio.html); a resizable
    // window takes that size and follows it.
    WindowSize size{540, 960};
#ifndef __EMSCRIPTEN__
    // The first window takes most of the display's height in the game's shape; later ones open
    // at the size the player gave the last one, if the display still has room for it.
    SDL_Rect usable{0, 0, 0, 0};
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 0 && usable.h > 0) {
        size = DefaultWindowSize(usable.w, usable.h);
        if (!remembered.empty()) {
            if (auto wanted = ParseWindowSize(remembered, usable.w, usable.h)) size = *wanted;
            else log::Err("Window", "the remembered window size does not fit this display; opening at {}x{}",
                          size.width, size.height);
        }
    }
    log::Info("Window", "opening at {}x{}", size.width, size.height);
#else
    (void)remembered;
#endif
    // A machine without a graphics chip gets OpenGL from a CPU rasteriser: SDL's own 2D renderer
    // draws the same frame for a fraction of its cost, straight into the window. Which of the two
    // this display has is remembered (render_choice.h); only a display not seen before is asked
    // (render_probe.h), and the window is then made for the renderer it will keep. A driver the
    // player chose (SDL_RENDER_DRIVER) is used as it is.
    std::optional<RenderChoice> choice = RenderChoice::Accelerated;
#ifdef __EMSCRIPTEN__
    (void)dataDir;  // the browser's WebGL
#else
    if (!playerChose) {
        const std::string displayKey = CurrentDisplayKey(name);
        choice = ParseRenderChoice(rememberedChoice, displayKey);
        if (!choice) {
            std::string glName;
            const std::optional<RenderChoice> found = probe.Answer(name, glName);
            if (found && !dataDir.empty()) RememberRenderChoice(dataDir, displayKey, *found);
            if (!found)
                log::Err("Render", "the display gave no answer about its OpenGL; drawing with SDL's software renderer");
            else if (*found == RenderChoice::Software)
                log::Info("Render", "no OpenGL from a graphics chip here{}; drawing with SDL's software renderer",
                          glName.empty() ? std::string() : " (" + glName + " is the CPU's)");
            else
                log::Info("Render", "OpenGL here is drawn by a graphics chip");
            choice = found.value_or(RenderChoice::Software);
        } else if (choice == RenderChoice::Software) {
            log::Info("Render", "drawing with SDL's software renderer, as chosen before on this display");
        }
    } else if (const char* named = SDL_GetHint(SDL_HINT_RENDER_DRIVER); named && SDL_strcasecmp(named, "software") == 0) {
        // The player's choice of SDL's software renderer: the game's own frame does what it would.
        choice = RenderChoice::Software;
    }
#endif
    SDL_Window* w = SDL_CreateWindow("", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, size.width, size.height,
                                     SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!w) {
        result.error = fmt::format("cannot open a window ({}); run with --headless", SDL_GetError());
        return result;
    }
#ifndef __EMSCRIPTEN__
    SDL_SetWindowMinimumSize(w, kMinWindowSize.width, kMinWindowSize.height);
#endif
    SDL_Renderer* r = nullptr;
    if (choice == RenderChoice::Accelerated) {
        r = SDL_CreateRenderer(w, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
        if (!r) log::Info("Render", "no accelerated renderer ({}), drawing in software", SDL_GetError());
    }
    SDL_RendererInfo info{};
    if (r && SDL_GetRendererInfo(r, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE)) {
        // An accelerated renderer that turned out SDL's software one: the game's own frame does
        // what it would.
        SDL_DestroyRenderer(r);
        r = nullptr;
    }
    // In software the game draws into a frame of its own and copies it into the window's pixels.
    if (!r) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (r) SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_BLEND);
    auto window = std::make_unique<DesktopWindow>(w, r);
    if (!window->GetRenderer() || (!r && !SDL_GetWindowSurface(w))) {
        result.error = fmt::format("cannot draw into the window ({})", SDL_GetError());
        return result;
    }
    result.window = std::move(window);
    return result;
}

}  // namespace engine::detail
