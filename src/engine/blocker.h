#pragma once
// A full-screen touch blocker: an invisible image (alpha 0, raycastTarget on) with a touch area,
// keeping its node's rectangle the size of the root canvas, so that while it is active nothing
// drawn below it can be touched. Popups raise one while they animate.
//
// Input only hits touch areas, so the blocker carries one from the moment it is added (also on
// a node that is still inactive). The blocker itself takes the pointer events that land on it
// and does nothing with them: without that, an event would climb from the blocker to the
// nearest ancestor with a handler (a popup's root or background) and act there.
#include "engine/input.h"
#include "engine/node.h"
#include "engine/ui_image.h"

namespace engine {

class Blocker : public ComponentBase<Blocker>, public PointerHandler {
public:
    /// Makes sure the node has an invisible Image and a TouchArea, and sizes it to the canvas.
    void Awake() override;
    void OnEnable() override { Fit(); }
    void LateUpdate(float) override { Fit(); }

    /// Sets the node's rectangle to cover the whole root canvas.
    void Fit();
};

/// Adds a Blocker with its invisible Image and its TouchArea to a UI node, active or not;
/// returns the Image.
Image* AddBlocker(Node* node);

}  // namespace engine
