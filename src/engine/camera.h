#pragma once
// The orthographic camera of the world. Its node's world position is the centre of the view;
// orthographicSize is half the visible height in world units; the visible width follows the
// screen's aspect. Window pixels have their origin at the top left, y down; reference pixels are
// the root canvas's pixels (1080 x 1920 on a 9:16 screen), origin top left, y down.
#include "engine/math_types.h"
#include "engine/node.h"
#include "engine/screen_fit.h"

namespace engine {

/// The numbers that define one orthographic view; pure math used by Camera and the renderer.
struct CameraView {
    Vec2 position{};                                   ///< world units, centre of the view
    float halfHeight = screen_fit::kInitialCameraSize;  ///< world units
    Vec2 screenPx{1080, 1920};                          ///< window pixels

    /// Window pixels per world unit.
    float PixelsPerUnit() const { return halfHeight > 0 ? screenPx.y / (2 * halfHeight) : 1; }
    /// World point to window pixels.
    Vec2 WorldToScreen(Vec2 world) const;
    /// Window pixels to a world point.
    Vec2 ScreenToWorld(Vec2 px) const;
    /// Maps world space to window pixels.
    Node::Affine WorldToScreenMatrix() const;
};

class Camera : public ComponentBase<Camera> {
public:
    /// Half the visible height, world units.
    float orthographicSize = screen_fit::kInitialCameraSize;
    /// Colour the frame is cleared to.
    Color background = Color::Black();

    /// The main camera: the first enabled camera in the active tree; nullptr when there is none.
    static Camera* Main();
    /// Screen width / height.
    float Aspect() const;
    /// The view for the current screen.
    CameraView View() const;
    /// World point to window pixels (origin top left, y down).
    Vec2 WorldToScreenPoint(Vec3 world) const;
    /// Window pixels to a world point (z = 0).
    Vec3 ScreenToWorldPoint(Vec2 windowPx) const;
    /// World point to reference pixels (root canvas scaled by the default 9:16 rule).
    Vec2 WorldToReferencePoint(Vec3 world) const;
    /// Reference pixels (origin top left) to a world point (z = 0).
    Vec3 ReferenceToWorldPoint(Vec2 referencePx) const;

    Camera() = default;
    Camera(const Camera&) = default;
    ~Camera() override;

    void OnEnable() override;
    void OnDisable() override;
    bool WantsUpdate() const override { return false; }
};

/// Reference pixels per window pixel under the default fitting rule (match width on narrow
/// screens, height on wide ones) at the 1080 x 1920 reference resolution.
float ReferenceScale();
/// Window pixels to reference pixels (origin top left, y down).
Vec2 WindowToReference(Vec2 windowPx);
/// Reference pixels to window pixels.
Vec2 ReferenceToWindow(Vec2 referencePx);

}  // namespace engine
