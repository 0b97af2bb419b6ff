#pragma once
// Fitting the 9:16 reference screen to other screens. Each component applies its rule at start and
// again whenever the screen (window) size changes:
//   FKCanvasScaler   the canvas on the same node matches the height on screens wider than
//                    9:16 and the width on narrower ones;
//   CameraFitWidth   the main camera's orthographic size keeps the reference visible width;
//   BackgroundFitAll a background grows uniformly on wider screens so no edge shows.
#include "engine/handle.h"
#include "engine/node.h"
#include "engine/screen_fit.h"

namespace engine {
class Camera;
class Canvas;
}  // namespace engine

class FKCanvasScaler : public engine::ComponentBase<FKCanvasScaler> {
public:
    /// The scaler to set: the Canvas of the same node, taken when created.
    engine::WeakRef<engine::Canvas> canvasScaler;

    void Awake() override;
    void Start() override { Apply(); }
    void Update(float) override;
    /// Sets the match value for the current screen.
    void Apply();

private:
    int fittedVersion_ = -1;
};

class CameraFitWidth : public engine::ComponentBase<CameraFitWidth> {
public:
    /// Orthographic half-height of the main camera at the target aspect, world units.
    float initialSize = engine::screen_fit::kInitialCameraSize;
    /// The reference screen's width/height ratio.
    float targetAspect = engine::screen_fit::kTargetAspect;

    void Awake() override { Apply(); }
    void Update(float) override;
    /// Sets the main camera's size for the current screen.
    void Apply();

private:
    int fittedVersion_ = -1;
};

class BackgroundFitAll : public engine::ComponentBase<BackgroundFitAll> {
public:
    /// The reference screen's width/height ratio.
    float targetAspect = engine::screen_fit::kTargetAspect;
    /// The camera that shows the background (the main camera when not set).
    engine::WeakRef<engine::Camera> cameraBG;

    void Start() override { Apply(); }
    void Update(float) override;
    /// Sets the node's scale for the current screen, logging the aspects and the scale.
    void Apply();
    void OnCloned(const engine::CloneMap& map) override { cameraBG = map.Remap(cameraBG); }

private:
    int fittedVersion_ = -1;
};
