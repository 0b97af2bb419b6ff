#pragma once
// The window back end: one small interface with two implementations beside it.
//   window_desktop.cpp  an SDL window (portrait, resizable, 540 x 960 at first) with an
//                       accelerated, vsynced renderer; in the WebAssembly build the same
//                       window is the page's canvas, sized by the page;
//   window_headless.cpp no display at all: a software renderer drawing into a 1080 x 1920
//                       surface, for automation runs, screenshots and tests.
// A back end must: create its SDL renderer, keep engine::screen's size equal to the drawable
// size, pump SDL events to the app, present a frame, and free every GPU texture of its renderer
// (Texture::ReleaseAllFor) before destroying it.
#include <SDL.h>

#include <functional>
#include <memory>
#include <string>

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
Window::CreateResult CreateDesktopWindow();
/// The headless back end (window_headless.cpp), frame size in pixels.
Window::CreateResult CreateHeadlessWindow(int widthPx, int heightPx);
}  // namespace detail

}  // namespace engine
