/*
 * Tests a point against the local rectangle of each enabled mask, walking from the node up to its
 * root.
 */
#include "engine/rect_mask.h"

namespace engine {

bool RectMask::ShowsPoint(const Node& node, Vec2 rootSpacePoint) {
    for (const Node* n = &node; n; n = n->Parent()) {
        const auto* mask = n->GetComponent<RectMask>();
        if (!mask || !mask->IsEnabled()) continue;
        if (!n->LocalRect().Contains(n->WorldToLocal(rootSpacePoint))) return false;
    }
    return true;
}

}  // namespace engine
