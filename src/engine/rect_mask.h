#pragma once
// RectMask: clips what its node's subtree draws, and the touches it takes, to the node's own
// rectangle (a scrolling list's frame). Masks nest: a subtree under two masks shows only where
// both rectangles overlap. Only UI nodes (under a canvas) are clipped; the clip is the
// rectangle's screen-aligned bounds, so a rotated mask clips to its bounding box.
#include "engine/math_types.h"
#include "engine/node.h"

namespace engine {

class RectMask : public ComponentBase<RectMask> {
public:
    bool WantsUpdate() const override { return false; }

    /// True when no enabled mask at or above the node hides the point (given in the space of
    /// the node's root: canvas units under a canvas).
    static bool ShowsPoint(const Node& node, Vec2 rootSpacePoint);
};

}  // namespace engine
