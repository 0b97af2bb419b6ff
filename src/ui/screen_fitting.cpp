/*
 * Refits the canvas, the main camera and a background by one scheme: each Update compares the
 * screen's size version with the one last fitted and calls Apply only when they differ. The ratio
 * rules themselves come from engine::screen_fit.
 */
#include "ui/screen_fitting.h"

#include "engine/camera.h"
#include "engine/canvas.h"
#include "engine/log.h"
#include "engine/screen.h"

namespace sf = engine::screen_fit;

// ---------------------------------------------------------------- FKCanvasScaler

void FKCanvasScaler::Awake() {
    if (!canvasScaler) canvasScaler = GetNode()->GetComponent<engine::Canvas>();
}

void FKCanvasScaler::Apply() {
    // Recorded even when no canvas is found, so Update does not try again until the size changes.
    fittedVersion_ = engine::screen::SizeVersion();
    engine::Canvas* c = canvasScaler.Get();
    if (!c) return;
    c->matchWidthOrHeight = sf::CanvasMatchForScreen(float(engine::screen::Width()), float(engine::screen::Height()));
    c->Refresh();
}

void FKCanvasScaler::Update(float) {
    if (fittedVersion_ != engine::screen::SizeVersion()) Apply();
}

// ---------------------------------------------------------------- CameraFitWidth

void CameraFitWidth::Apply() {
    fittedVersion_ = engine::screen::SizeVersion();
    engine::Camera* cam = engine::Camera::Main();
    if (!cam) return;
    cam->orthographicSize = sf::CameraSizeForAspect(cam->Aspect(), initialSize, targetAspect);
}

void CameraFitWidth::Update(float) {
    if (fittedVersion_ != engine::screen::SizeVersion()) Apply();
}

// ---------------------------------------------------------------- BackgroundFitAll

void BackgroundFitAll::Apply() {
    fittedVersion_ = engine::screen::SizeVersion();
    engine::Camera* cam = cameraBG.Get();
    if (!cam) cam = engine::Camera::Main();
    // Without a camera the screen's own ratio decides.
    const float aspect = cam ? cam->Aspect() : engine::screen::Aspect();
    engine::log::Info("BackgroundFitAll", "{}", aspect);
    engine::log::Info("BackgroundFitAll", "{}", targetAspect);
    engine::Node* n = GetNode();
    // Starting from 1 drops the growth left by an earlier, wider size: with a target of 0.5625,
    // going from aspect 0.75 to 0.5 ends at scale 1.
    n->SetLocalScale({1, 1, 1});
    if (targetAspect < aspect) {
        const float s = sf::BackgroundScaleForAspect(aspect, targetAspect);
        n->SetLocalScale({s, s, 1});
        engine::log::Info("BackgroundFitAll", "{}", s);
    }
}

void BackgroundFitAll::Update(float) {
    if (fittedVersion_ != engine::screen::SizeVersion()) Apply();
}
