#pragma once
// The frame-time line: fennik::FPSDisplay's smoothed frame time and the frames the loop drew in
// the last second ("16.7 ms (60 fps), drawn 60/s"), in the screen's top strip, above everything,
// in every scene. Off by default; --fps switches it on from the start and, on the desktop, the F3
// key switches it on and off.
#include "engine/handle.h"
#include "engine/node.h"
#include "util/fps_display.h"

namespace engine {
class TextLabel;
}

class FpsOverlay : public engine::ComponentBase<FpsOverlay> {
public:
    /// The desktop key that switches the line on and off (SDL's key code of F3).
    static int ToggleKey();

    fennik::FPSDisplay display;
    engine::WeakRef<engine::TextLabel> label;

    /// Creates the persistent overlay (hidden) if there is none; returns it.
    static FpsOverlay* CreatePersistent();
    /// The overlay of the persistent scene, or null before it was created.
    static FpsOverlay* Find();

    void SetShown(bool shown);
    bool IsShown() const;
    void Toggle() { SetShown(!IsShown()); }

    void Update(float dt) override;

private:
    char text_[80] = {};
};
