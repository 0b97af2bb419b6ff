#pragma once
// The frame kept between presents. A window's back buffer holds nothing usable after a present,
// so the game draws into a picture of its own that stays: each present draws only the parts of
// it that changed since the last (Renderer::ChangedRegions), then copies the whole picture to
// the window. A still screen with one small thing moving (the menu's floating logo, a pulsing
// button under a popup) then costs the drawing of that thing, not of every layer of the screen.
#include <SDL.h>

#include <cstdint>
#include <vector>

namespace engine {

class Renderer;

class RetainedFrame {
public:
    RetainedFrame() = default;
    RetainedFrame(const RetainedFrame&) = delete;
    RetainedFrame& operator=(const RetainedFrame&) = delete;
    ~RetainedFrame() { Release(); }

    enum class Result {
        kDrawn,      ///< brought up to date and copied to the SDL renderer's target
        kUnchanged,  ///< nothing it shows changed (what changed is hidden): nothing copied
        kUnavailable ///< the renderer cannot draw into a picture: the caller draws the frame
    };
    /// Brings the kept picture up to date with the renderer's last collection (after its
    /// LookSignature): all of it when whole is asked, when the picture is new or of another size,
    /// else only what changed; marks the collection shown; copies the picture to the SDL
    /// renderer's own target when it drew anything.
    Result Update(Renderer& renderer, SDL_Renderer* sdl, int width, int height, bool whole);
    /// As Update, for a renderer whose own frame stays between presents (a window drawn in
    /// software into memory): what changed is drawn straight into that frame, and no picture is
    /// made or copied. The parts drawn are Regions(), or all of it when LastWasWhole().
    Result UpdateInPlace(Renderer& renderer, bool whole);
    /// The window rectangles the last Update drew, when it did not draw the whole frame.
    const std::vector<SDL_Rect>& Regions() const { return regions_; }
    /// Copies the kept picture to the SDL renderer's own target, as drawn last.
    void CopyTo(SDL_Renderer* sdl) const;
    /// Frees the picture (before its SDL renderer goes).
    void Release();

    /// Pixels drawn by the last Update (the whole frame's when it was drawn whole).
    int64_t LastDrawnPixels() const { return lastDrawn_; }
    bool LastWasWhole() const { return lastWhole_; }
    /// The picture, for tests that read it back.
    SDL_Texture* Picture() const { return texture_; }

private:
    SDL_Renderer* owner_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    int width_ = 0, height_ = 0;
    bool unavailable_ = false;
    int64_t lastDrawn_ = 0;
    bool lastWhole_ = false;
    std::vector<SDL_Rect> regions_;
};

}  // namespace engine
