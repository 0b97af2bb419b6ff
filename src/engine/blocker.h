#pragma once
// A full-screen touch blocker: an invisible image (alpha 0, raycastTarget on) with a touch area,
// keeping its node's rectangle the size of the root canvas, so that while it is active nothing
// drawn below it can be touched. Popups raise one while they animate.
#include "engine/node.h"
#include "engine/ui_image.h"

namespace engine {

class Blocker : public ComponentBase<Blocker> {
public:
    /// Makes sure the node has an invisible Image and a TouchArea, and sizes it to the canvas.
    void Awake() override;
    void OnEnable() override { Fit(); }
    void LateUpdate(float) override { Fit(); }

    /// Sets the node's rectangle to cover the whole root canvas.
    void Fit();
};

/// Adds a Blocker (with its Image and TouchArea) to a UI node; returns the Image.
Image* AddBlocker(Node* node);

}  // namespace engine
