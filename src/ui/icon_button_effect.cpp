#include "ui/icon_button_effect.h"

#include "engine/tween_manager.h"
#include "ui/fk_ui_view.h"

using engine::Vec3;

void IconButtonEffect::Start() {
    if (FKUIView* v = view.Get())
        listener_ = v->ShowBehavior.onCallback_Completed.AddListener(AsTarget(), [this] { PlayEffect(); });
}

void IconButtonEffect::OnDestroy() {
    // Only our own listener goes: the popup's listeners on the same event stay.
    if (FKUIView* v = view.Get()) v->ShowBehavior.onCallback_Completed.RemoveListener(listener_);
    listener_ = 0;
    sequence_.Kill();
}

void IconButtonEffect::OnCloned(const engine::CloneMap& map) {
    view = map.Remap(view);
    iconEffect = map.Remap(iconEffect);
    sequence_ = {};
    listener_ = 0;
    restRecorded_ = false;
}

void IconButtonEffect::PlayEffect() {
    engine::Node* icon = iconEffect.Get();
    if (!icon) return;
    sequence_.Kill();
    // A later show restarts the effect from the icon's resting look: a pass cut short would
    // otherwise leave it enlarged or tilted, and every pass after would pulse around that.
    if (!restRecorded_) {
        restScale_ = icon->LocalScale();
        restRotation_ = icon->LocalRotation();
        restRecorded_ = true;
    }
    icon->SetLocalScale(restScale_);
    icon->SetLocalRotation(restRotation_);
    auto& tw = engine::Tweens();
    const engine::TargetRef target = icon->AsTarget();
    auto get = [icon] { return icon->LocalScale(); };
    auto set = [icon](Vec3 v) { icon->SetLocalScale(v); };
    auto getRot = [icon] { return icon->LocalRotation(); };
    auto setRot = [icon](float v) { icon->SetLocalRotation(v); };

    sequence_ = tw.CreateSequence(target);
    // Five swings between the icon's scale and 1.1: an odd count, so the pulse ends enlarged.
    sequence_.Insert(0.f, tw.To(target, get, set, Vec3{1.1f, 1.1f, 1.1f}, 0.4f)
                              .SetEase(engine::Ease::Linear)
                              .SetLoops(5, engine::LoopType::Yoyo));
    sequence_.Insert(2.f, tw.Punch(target, getRot, setRot, 20.f, 1.f, 6, 2.f).SetEase(engine::Ease::OutQuart));
    sequence_.Insert(2.f, tw.Punch(target, get, set, Vec3{0.1f, 0.1f, 0.1f}, 1.f, 2, 1.f).SetEase(engine::Ease::OutQuart));
    sequence_.SetLoops(-1, engine::LoopType::Yoyo);
}
