/*
 * Joins a view's show to an endless tween: Start subscribes PlayEffect to the completed show, and
 * OnDestroy removes that link and kills the tween. PlayEffect kills a running tween first, so
 * repeated shows do not stack their turns.
 */
#include "ui/back_light_rotate_effect.h"

#include "engine/tween_manager.h"
#include "ui/fk_ui_view.h"

void BackLightRotateEffect::Start() {
    if (FKUIView* v = view.Get())
        listener_ = v->ShowBehavior.onCallback_Completed.AddListener(AsTarget(), [this] { PlayEffect(); });
}

void BackLightRotateEffect::OnDestroy() {
    if (FKUIView* v = view.Get()) v->ShowBehavior.onCallback_Completed.RemoveListener(listener_);
    listener_ = 0;
    tween_.Kill();
}

void BackLightRotateEffect::OnCloned(const engine::CloneMap& map) {
    view = map.Remap(view);
    objBackLight = map.Remap(objBackLight);
    // A copied handle would let the clone kill the original's tween; the clone's own Start
    // subscribes afresh.
    tween_ = {};
    listener_ = 0;
}

void BackLightRotateEffect::PlayEffect() {
    engine::Node* light = objBackLight.Get();
    if (!light) return;
    tween_.Kill();
    // Relative and incremental: every loop adds another 90 degrees to the last.
    tween_ = engine::Tweens()
                 .To(light->AsTarget(), [light] { return light->LocalRotation(); },
                     [light](float v) { light->SetLocalRotation(v); }, 90.f, 1.f)
                 .SetRelative(true)
                 .SetEase(engine::Ease::Linear)
                 .SetLoops(-1, engine::LoopType::Incremental);
}
