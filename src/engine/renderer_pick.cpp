// Which node draws over which, and where a node is on the screen: what a touch and the
// automation driver ask of the last collection.
#include "engine/renderer.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "engine/app_time.h"
#include "engine/canvas.h"
#include "engine/screen.h"

namespace engine {

namespace {
// The highest rank recorded for a node in a list sorted by (node, rank).
int MaxRank(const std::vector<std::pair<const Node*, int>>& list, const Node* node) {
    auto it = std::upper_bound(list.begin(), list.end(), std::make_pair(node, INT32_MAX));
    if (it == list.begin()) return -1;
    --it;
    return it->first == node ? it->second : -1;
}
}  // namespace

int Renderer::SubtreeRank(const Node* node) const { return MaxRank(subtree_, node); }

void Renderer::PickRank(const Node& node, int64_t& rankHigh, int64_t& rankLow) {
    if (scenes_ && collectedFrame_ != app_time::FrameCount()) Collect(*scenes_);
    if (Canvas::RootOf(&node)) {
        rankHigh = 1;
        rankLow = DrawRank(&node);
        return;
    }
    // World: nearer (smaller z) first, in steps of 1/1000 unit; then what draws on top.
    rankHigh = 0;
    const double z = node.WorldPosition().z;
    const int64_t nearness = int64_t(std::llround(-z * 1000.0));
    rankLow = nearness * (int64_t(1) << 24) + int64_t(SubtreeRank(&node) + 1);
}

bool Renderer::ScreenToSpace(const Node& node, Vec2 screenRef, Vec2& spacePoint) {
    const Vec2 window = ReferenceToWindow(screenRef);
    if (const Canvas* root = Canvas::RootOf(&node)) {
        spacePoint = Apply(Invert(root->CanvasToWindow()), window);
        return true;
    }
    CameraView view;
    view.screenPx = screen::Size();
    if (const Camera* cam = Camera::Main()) view = cam->View();
    spacePoint = view.ScreenToWorld(window);
    return true;
}

bool Renderer::NodeToReference(const Node& node, Vec2& screenRef) {
    const Vec2 centre = node.LocalRect().Center();
    Vec2 window;
    if (const Canvas* root = Canvas::RootOf(&node)) {
        window = Apply(Compose(root->CanvasToWindow(), node.WorldMatrix()), centre);
    } else {
        CameraView view;
        view.screenPx = screen::Size();
        if (const Camera* cam = Camera::Main()) view = cam->View();
        window = view.WorldToScreen(node.LocalToWorld(centre));
    }
    screenRef = WindowToReference(window);
    return true;
}

int Renderer::DrawRank(const Node* node) const { return MaxRank(ranks_, node); }

}  // namespace engine
