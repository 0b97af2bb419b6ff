#pragma once
// The fade between scenes: when a scene replaces another, the last picture of the old one is
// kept and drawn over the new one, fading out in kSeconds of real time. The new scene starts at
// once, as it would without the fade, so its own timelines count from its first frame; the
// fade is drawing only and never delays or changes the game.
//
// The picture is taken just before the old scene is destroyed (SceneManager's beforeSwitch,
// installed with the render hooks), drawn by the same renderer at the frame's size and freed when
// the fade is over or the renderer goes. Where the renderer draws into a frame held in memory
// (RGBA32: headless), the old scene is drawn into that frame itself, by the frame's own fast
// paths, its pixels kept, and each frame of the fade blends them over by hand (frame_pixels.h)
// with the bytes SDL would give; elsewhere the picture is a render target drawn over by SDL.
#include <SDL.h>

#include <functional>

namespace engine {

class SceneFade {
public:
    /// Seconds of real time the old scene's picture takes to fade out.
    static constexpr float kSeconds = 0.3f;

    /// Draws the old scene into a new picture with `draw` (on renderer r, w x h pixels) and
    /// starts the fade. frame: the renderer's frame when it draws into memory (else nullptr).
    /// Without render targets nothing is kept and the change is a cut.
    void Capture(SDL_Renderer* r, SDL_Surface* frame, int w, int h, const std::function<void()>& draw);
    /// Advances the fade by seconds of real time.
    void Advance(float seconds);
    /// Draws the old picture over the frame at the fade's opacity (nothing when idle).
    void DrawOver() const;
    /// True while the old picture still shows.
    bool IsActive() const { return (texture_ || pixels_) && elapsed_ < kSeconds; }
    /// Opacity of the old picture now, 1 at the change, 0 once over.
    float Alpha() const;
    /// Frees the picture (before its renderer is destroyed).
    void Release();

private:
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    SDL_Surface* frame_ = nullptr;   // the frame the kept pixels are blended over
    SDL_Surface* pixels_ = nullptr;  // the old scene's pixels (RGBA32), when drawn into frame_
    float elapsed_ = 0;
};

/// The app's one scene fade.
SceneFade& Fade();

}  // namespace engine
