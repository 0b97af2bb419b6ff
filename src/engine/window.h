#pragma once
// The window back end: one small interface with two implementations beside it.
//   window_desktop.cpp  an SDL window (portrait, resizable; at first 90% of the display's
//                       usable height at 9:16, later the size the player last gave it, see
//                       window_size.h) with an accelerated, vsynced renderer, or, where
//                       OpenGL is drawn by the CPU (render_choice.h), SDL's software renderer
//                       drawing into a frame in memory copied into the window; in the
//                       WebAssembly build the same window is the page's canvas, sized by the page;
//   window_headless.cpp no display at all: a software renderer drawing into a 1080 x 1920
//                       surface, for automation runs, screenshots and tests.
// A back end must: create its SDL renderer, keep engine::screen's size equal to the drawable
// size, pump SDL events to the app, present a frame, and free every GPU texture of its renderer
// (Texture::ReleaseAllFor) before destroying it.
#include <SDL.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "engine/window_size.h"

namespace engine {

class Window {
public:
    /// Result of Create: the window, or an error line saying why none could be made.
    struct CreateResult {
        std::unique_ptr<Window> window;
        std::string error;
    };

    /// Creates the desktop window, or the headless back end. Never throws; on failure the
    /// result holds no window and a one-line error (e.g. no display found).
    [[nodiscard]] static CreateResult Create(bool headless);
    /// As Create; the desktop window opens at `remembered` (the text of window_size.h's file)
    /// when that is a size that fits the display, else at the display's default size. With a
    /// data folder, the renderer chosen for the display is remembered there (render_choice.h).
    [[nodiscard]] static CreateResult Create(bool headless, std::string_view remembered,
                                             const std::filesystem::path& dataDir = {});

    virtual ~Window() = default;
    /// The SDL renderer drawing into this window's frame.
    virtual SDL_Renderer* GetRenderer() const = 0;
    /// Drawable size in pixels.
    virtual int Width() const = 0;
    virtual int Height() const = 0;
    /// True for the display-less back end.
    virtual bool IsHeadless() const = 0;
    /// Handles pending SDL events: resizes are applied here, then every event is handed to
    /// onEvent. Returns false once the user asked to quit.
    virtual bool PumpEvents(const std::function<void(const SDL_Event&)>& onEvent) = 0;
    /// Shows the drawn frame.
    virtual void Present() = 0;
    /// Shows the drawn frame where only these rectangles of it (game-area pixels) changed since
    /// the last present; none: all of it.
    virtual void PresentParts(std::span<const SDL_Rect> parts) {
        (void)parts;
        Present();
    }
    /// The frame's own pixels when the renderer draws into memory (headless, and a window drawn
    /// in software, whose frame stays between presents): a screenshot is written from them
    /// without a copy, and the drawing by hand of frame_pixels.h draws into them. nullptr for a
    /// window with a renderer of its own.
    virtual SDL_Surface* FrameSurface() const { return nullptr; }
    /// Called just before the renderer and the frame go (a window drawn in software makes its
    /// frame anew when it is resized): what was made for them is let go; GetRenderer and
    /// FrameSurface give the new ones afterwards.
    virtual void OnRendererLost(std::function<void()> lost) { (void)lost; }
    /// The size the player has given the window, in window points; nothing while it is
    /// maximised or full screen (that is not a size to open at), nothing headless.
    virtual std::optional<WindowSize> RestorableSize() const { return std::nullopt; }
    /// Sets the window title (nothing headless).
    virtual void SetTitle(const std::string& title) { (void)title; }
    /// Maps a point in window coordinates (mouse events) to the game's drawn area, in pixels
    /// from its top left corner; the area may be letterboxed inside the window.
    virtual void WindowPointToGame(float& x, float& y) const { (void)x, (void)y; }
    /// The inverse of WindowPointToGame: a point of the game's drawn area to window coordinates.
    virtual void GamePointToWindow(float& x, float& y) const { (void)x, (void)y; }
};

namespace detail {
/// The desktop back end (window_desktop.cpp).
Window::CreateResult CreateDesktopWindow(std::string_view remembered, const std::filesystem::path& dataDir);
/// The headless back end (window_headless.cpp), frame size in pixels.
Window::CreateResult CreateHeadlessWindow(int widthPx, int heightPx);
}  // namespace detail

}  // namespace engine
