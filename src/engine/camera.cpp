/*
 * Converts points between world space, window pixels and reference pixels, and keeps the list from
 * which the main camera is picked. Cameras join the list when enabled and leave it when disabled
 * or destroyed. The point conversions build a fresh CameraView from the node and the screen, so
 * nothing needs updating after a move or a resize. Reference pixels are reached by way of window
 * pixels.
 */
#include "engine/camera.h"

#include <algorithm>
#include <vector>

#include "engine/screen.h"

namespace engine {
namespace {
// Cameras in the order they were enabled; the first is the main one.
std::vector<Camera*>& Enabled() {
    static std::vector<Camera*>& list = *new std::vector<Camera*>;  // outlives every node
    return list;
}
}  // namespace

// With halfHeight 5 on a 1080 x 1920 screen, k is 1920 / 10 = 192, so a point one unit right of
// and above the centre lands at (540 + 192, 960 - 192) = (732, 768).
Vec2 CameraView::WorldToScreen(Vec2 world) const {
    const float k = PixelsPerUnit();
    return {screenPx.x * 0.5f + (world.x - position.x) * k, screenPx.y * 0.5f - (world.y - position.y) * k};
}

Vec2 CameraView::ScreenToWorld(Vec2 px) const {
    const float k = PixelsPerUnit();
    return {position.x + (px.x - screenPx.x * 0.5f) / k, position.y - (px.y - screenPx.y * 0.5f) / k};
}

Node::Affine CameraView::WorldToScreenMatrix() const {
    const float k = PixelsPerUnit();
    Node::Affine m;
    m.a = k;
    m.d = -k;
    m.tx = screenPx.x * 0.5f - position.x * k;
    m.ty = screenPx.y * 0.5f + position.y * k;
    return m;
}

Camera* Camera::Main() {
    for (Camera* c : Enabled())
        if (c->IsActiveAndEnabled()) return c;
    return nullptr;
}

void Camera::OnEnable() {
    auto& list = Enabled();
    // A camera that is disabled and enabled again goes to the end of the list, so it can lose its
    // place as the main one.
    if (std::find(list.begin(), list.end(), this) == list.end()) list.push_back(this);
}

// A pointer left in the list would dangle in Main(). Removing a camera that has already left
// changes nothing.
Camera::~Camera() { OnDisable(); }

void Camera::OnDisable() {
    auto& list = Enabled();
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

float Camera::Aspect() const { return screen::Aspect(); }

CameraView Camera::View() const {
    CameraView v;
    if (GetNode()) v.position = GetNode()->WorldPosition().XY();
    v.halfHeight = orthographicSize;
    v.screenPx = screen::Size();
    return v;
}

Vec2 Camera::WorldToScreenPoint(Vec3 world) const { return View().WorldToScreen(world.XY()); }
Vec3 Camera::ScreenToWorldPoint(Vec2 windowPx) const { return Vec3(View().ScreenToWorld(windowPx), 0); }
Vec2 Camera::WorldToReferencePoint(Vec3 world) const { return WindowToReference(WorldToScreenPoint(world)); }
Vec3 Camera::ReferenceToWorldPoint(Vec2 referencePx) const { return ScreenToWorldPoint(ReferenceToWindow(referencePx)); }

// A 540 x 960 window has a canvas scale of 0.5, which gives 2 reference pixels per window pixel.
float ReferenceScale() {
    const Vec2 s = screen::Size();
    const float match = screen_fit::CanvasMatchForScreen(s.x, s.y);
    return 1.f / screen_fit::CanvasScaleFactor(s, screen_fit::kReferenceResolution, match);
}

Vec2 WindowToReference(Vec2 windowPx) { return windowPx * ReferenceScale(); }
Vec2 ReferenceToWindow(Vec2 referencePx) { return referencePx / ReferenceScale(); }

}  // namespace engine
