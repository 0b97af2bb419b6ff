#pragma once
// The fade between scenes: when a scene replaces another, the last picture of the old one is
// kept and drawn over the new one, fading out in kSeconds of real time. The new scene starts at
// once, as it would without the fade, so its own timelines count from its first frame; the
// fade is drawing only and never delays or changes the game.
//
// The picture is taken just before the old scene is destroyed (SceneManager's beforeSwitch,
// installed with the render hooks), drawn by the same renderer into a texture of the frame's
// size; the texture is freed when the fade is over or the renderer goes.
#include <SDL.h>

#include <functional>

namespace engine {

class SceneFade {
public:
    /// Seconds of real time the old scene's picture takes to fade out.
    static constexpr float kSeconds = 0.3f;

    /// Draws the old scene into a new picture with `draw` (on renderer r, w x h pixels) and
    /// starts the fade. Without render targets nothing is kept and the change is a cut.
    void Capture(SDL_Renderer* r, int w, int h, const std::function<void()>& draw);
    /// Advances the fade by seconds of real time.
    void Advance(float seconds);
    /// Draws the old picture over the frame at the fade's opacity (nothing when idle).
    void DrawOver() const;
    /// True while the old picture still shows.
    bool IsActive() const { return texture_ != nullptr && elapsed_ < kSeconds; }
    /// Opacity of the old picture now, 1 at the change, 0 once over.
    float Alpha() const;
    /// Frees the picture (before its renderer is destroyed).
    void Release();

private:
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    float elapsed_ = 0;
};

/// The app's one scene fade.
SceneFade& Fade();

}  // namespace engine
