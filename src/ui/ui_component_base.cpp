/*
 * Turns an animation description into tweens that move a node between its recorded start values
 * and places derived from them. PlayAnimation picks a path by kind, and each path creates one
 * independent tween per enabled part, so parts overlap freely with their own delays and durations.
 * The start values are shared by all paths and must be recorded before a tween changes the node,
 * or a displaced pose would become the rest pose. Position, rotation and scale live on the node
 * itself, while alpha lives in a UICanvasGroup that is added only when needed.
 */
#include "ui/ui_component_base.h"

#include "engine/canvas.h"
#include "engine/screen_fit.h"
#include "engine/tween_manager.h"
#include "ui/ui_canvas_group.h"

using engine::Node;
using engine::Tweens;
using engine::Vec2;
using engine::Vec3;

// Copies the start values but neither recorded_ nor kindIds_. The copy therefore records its own
// values on Awake or first play, and stopping its animations cannot touch those of the original,
// because its identity addresses differ.
UIComponentBase::UIComponentBase(const UIComponentBase& other)
    : Component(other),
      startPosition_(other.startPosition_),
      startRotation_(other.startRotation_),
      startScale_(other.startScale_),
      startAlpha_(other.startAlpha_) {}

void UIComponentBase::Awake() { RecordStartValues(); }

// Without a node the old values and recorded_ stay as they are, so a later play tries again.
// Calling this in mid-animation would take the displaced pose as the place at rest.
void UIComponentBase::RecordStartValues() {
    Node* n = GetNode();
    if (!n) return;
    startPosition_ = n->LocalPosition();
    startRotation_ = n->LocalRotation();
    startScale_ = n->LocalScale();
    startAlpha_ = Alpha();
    recorded_ = true;
}

// Sets field and node together, so a recording made afterwards reads the same position back.
void UIComponentBase::MoveStartPosition(Vec3 position) {
    startPosition_ = position;
    if (Node* n = GetNode()) n->SetLocalPosition(position);
}

void UIComponentBase::ResetPosition() {
    if (Node* n = GetNode()) n->SetLocalPosition(startPosition_);
}
void UIComponentBase::ResetRotation() {
    if (Node* n = GetNode()) n->SetLocalRotation(startRotation_);
}
void UIComponentBase::ResetScale() {
    if (Node* n = GetNode()) n->SetLocalScale(startScale_);
}
void UIComponentBase::ResetAlpha() {
    // A control that never faded has nothing to restore; no group is added for it.
    if (UICanvasGroup* g = Group()) g->SetAlpha(startAlpha_);
}
void UIComponentBase::ResetToStartValues() {
    ResetPosition();
    ResetRotation();
    ResetScale();
    ResetAlpha();
}

UICanvasGroup* UIComponentBase::Group() const { return GetNode() ? GetNode()->GetComponent<UICanvasGroup>() : nullptr; }

float UIComponentBase::Alpha() const {
    UICanvasGroup* g = Group();
    return g ? g->Alpha() : 1.f;
}

// Asking for full alpha on a control without a group adds nothing, since that is how it is already
// drawn.
void UIComponentBase::SetAlpha(float alpha) {
    UICanvasGroup* g = Group();
    if (!g) {
        if (alpha == 1.f || !GetNode()) return;
        g = GetNode()->AddComponent<UICanvasGroup>();
    }
    g->SetAlpha(alpha);
}

// The address of the kind's slot is the tween identity, so kindIds_ needs one element for each
// UIAnimationKind value, and the control must not be relocated in memory while tweens run.
engine::TargetRef UIComponentBase::KindTarget(UIAnimationKind kind) const {
    return engine::TargetRef{&kindIds_[int(kind)], LifeToken()};
}

void UIComponentBase::StopAnimations(UIAnimationKind kind, bool complete) {
    Tweens().KillTweensOf(&kindIds_[int(kind)], complete);
}

int UIComponentBase::RunningAnimations(UIAnimationKind kind) const { return Tweens().CountOf(&kindIds_[int(kind)]); }

// Gives the offset in the parent's units, so the canvas size is divided by the parent's scale
// relative to the root canvas. With a canvas 1000 wide, a root scale of 2 and a parent world scale
// of 1, the relative scale is 0.5 and Left gives x = -2000. The caller must have checked that
// there is a node.
Vec2 UIComponentBase::DirectionOffset(UIMoveDirection dir) const {
    // One whole canvas away is off screen from anywhere on it.
    Vec2 size = engine::screen_fit::kReferenceResolution;
    if (engine::Canvas* c = engine::Canvas::RootOf(GetNode())) size = c->CanvasSize();
    Vec2 parentScale{1, 1};
    if (Node* p = GetNode()->Parent()) {
        parentScale = p->LossyScale();
        if (engine::Canvas* c = engine::Canvas::RootOf(GetNode()); c && c->GetNode()) {
            const Vec2 rootScale = c->GetNode()->LossyScale();
            parentScale = {parentScale.x / (rootScale.x != 0 ? rootScale.x : 1),
                           parentScale.y / (rootScale.y != 0 ? rootScale.y : 1)};
        }
        // A parent collapsed to zero scale would otherwise cause a division by zero below.
        if (parentScale.x == 0) parentScale.x = 1;
        if (parentScale.y == 0) parentScale.y = 1;
    }
    switch (dir) {
        case UIMoveDirection::Left: return {-size.x / parentScale.x, 0};
        case UIMoveDirection::Right: return {size.x / parentScale.x, 0};
        case UIMoveDirection::Top: return {0, size.y / parentScale.y};
        case UIMoveDirection::Bottom: return {0, -size.y / parentScale.y};
        case UIMoveDirection::Custom: break;
    }
    return {};
}

// Running tweens are not stopped here; a caller that wants to replace an animation calls
// StopAnimations first.
void UIComponentBase::PlayAnimation(const UIAnimation& a) {
    if (!GetNode()) return;
    // Covers a control played before its Awake; it must come before any path moves the node.
    if (!recorded_) RecordStartValues();
    switch (a.kind) {
        case UIAnimationKind::Show: PlayShowHide(a, true); break;
        case UIAnimationKind::Hide: PlayShowHide(a, false); break;
        case UIAnimationKind::Punch: PlayPunch(a); break;
        case UIAnimationKind::State: PlayState(a); break;
    }
}

namespace {

// Getters and setters capture the node: every tween is bound to its control, which dies with
// the node, so a tween never touches a node that is gone.
auto PosGet(Node* n) { return [n] { return n->LocalPosition(); }; }
auto PosSet(Node* n) { return [n](Vec3 v) { n->SetLocalPosition(v); }; }
auto RotGet(Node* n) { return [n] { return n->LocalRotation(); }; }
auto RotSet(Node* n) { return [n](float v) { n->SetLocalRotation(v); }; }
auto ScaleGet(Node* n) { return [n] { return n->LocalScale(); }; }
auto ScaleSet(Node* n) { return [n](Vec3 v) { n->SetLocalScale(v); }; }

// Applies the settings common to all parts; the handle refers to a tween that already exists.
engine::TweenHandle& Configure(engine::TweenHandle& h, const UIAnimationPart& p) {
    h.SetEase(p.ease).SetDelay(p.startDelay).SetUpdate(UIAnimationSettings::ignoreTimeScale);
    return h;
}

}  // namespace

// Show and hide share the same two end points and only swap them. With a start rotation of 10 and
// an amount of 90, a show turns from 100 to 10 and a hide from 10 to 100.
void UIComponentBase::PlayShowHide(const UIAnimation& a, bool show) {
    Node* n = GetNode();
    const engine::TargetRef target = KindTarget(a.kind);
    // Where each property is off its place, relative to the start values.
    const Vec2 moveOffset = a.move.direction == UIMoveDirection::Custom ? a.move.vec : DirectionOffset(a.move.direction);
    const Vec3 offPosition = startPosition_ + Vec3(moveOffset, 0);
    const float offRotation = startRotation_ + a.rotate.amount;
    // Scale is absolute here, unlike move and rotate, and z keeps its start value because
    // descriptions only carry x and y.
    const Vec3 offScale{a.scale.vec.x, a.scale.vec.y, startScale_.z};
    const float offAlpha = a.fade.amount;

    // A show starts each enabled property off its place, a hide at its start value, whatever
    // an earlier animation left there.
    if (a.move.enabled) {
        // The property is placed before the tween is made, so a delayed show already waits off its
        // place instead of being visible at rest during the delay.
        n->SetLocalPosition(show ? offPosition : startPosition_);
        auto h = Tweens().To(target, PosGet(n), PosSet(n), show ? startPosition_ : offPosition, a.move.duration);
        Configure(h, a.move);
    } else {
        ResetPosition();
    }
    if (a.rotate.enabled) {
        n->SetLocalRotation(show ? offRotation : startRotation_);
        auto h = Tweens().To(target, RotGet(n), RotSet(n), show ? startRotation_ : offRotation, a.rotate.duration);
        Configure(h, a.rotate);
    } else {
        ResetRotation();
    }
    if (a.scale.enabled) {
        n->SetLocalScale(show ? offScale : startScale_);
        auto h = Tweens().To(target, ScaleGet(n), ScaleSet(n), show ? startScale_ : offScale, a.scale.duration);
        Configure(h, a.scale);
    } else {
        ResetScale();
    }
    if (a.fade.enabled) {
        UICanvasGroup* g = Group();
        if (!g) g = n->AddComponent<UICanvasGroup>();
        g->SetAlpha(show ? offAlpha : startAlpha_);
        // The group is a separate component from the control that the tween is bound to, so it is
        // held weakly and the setter does nothing once it is gone.
        engine::WeakRef<UICanvasGroup> gw(g);
        auto h = Tweens().To(
            target, [gw] { return gw ? gw->Alpha() : 1.f; }, [gw](float v) { if (gw) gw->SetAlpha(v); },
            show ? startAlpha_ : offAlpha, a.fade.duration);
        Configure(h, a.fade);
    } else {
        ResetAlpha();
    }
}

// Disabled parts are left alone, unlike in show and hide, and the fade part is ignored.
void UIComponentBase::PlayPunch(const UIAnimation& a) {
    Node* n = GetNode();
    const engine::TargetRef target = KindTarget(a.kind);
    // Each punch starts from the start value, so presses in a row never drift.
    if (a.move.enabled) {
        ResetPosition();
        auto h = Tweens().Punch(target, PosGet(n), PosSet(n), Vec3(a.move.vec, 0), a.move.duration, a.move.vibrato,
                                a.move.elasticity);
        Configure(h, a.move);
    }
    if (a.rotate.enabled) {
        ResetRotation();
        auto h = Tweens().Punch(target, RotGet(n), RotSet(n), a.rotate.amount, a.rotate.duration, a.rotate.vibrato,
                                a.rotate.elasticity);
        Configure(h, a.rotate);
    }
    if (a.scale.enabled) {
        ResetScale();
        auto h = Tweens().Punch(target, ScaleGet(n), ScaleSet(n), Vec3(a.scale.vec, 0), a.scale.duration,
                                a.scale.vibrato, a.scale.elasticity);
        Configure(h, a.scale);
    }
}

// Nothing is reset first, so the motion continues from wherever the control is. Targets are
// computed from the start values, so repeats do not add up: a start x of 100 with a move of 20
// ends at 120 every time.
void UIComponentBase::PlayState(const UIAnimation& a) {
    Node* n = GetNode();
    const engine::TargetRef target = KindTarget(a.kind);
    if (a.move.enabled) {
        auto h = Tweens().To(target, PosGet(n), PosSet(n), startPosition_ + Vec3(a.move.vec, 0), a.move.duration);
        Configure(h, a.move);
    }
    if (a.rotate.enabled) {
        auto h = Tweens().To(target, RotGet(n), RotSet(n), startRotation_ + a.rotate.amount, a.rotate.duration);
        Configure(h, a.rotate);
    }
    if (a.scale.enabled) {
        const Vec3 to{startScale_.x + a.scale.vec.x, startScale_.y + a.scale.vec.y, startScale_.z};
        auto h = Tweens().To(target, ScaleGet(n), ScaleSet(n), to, a.scale.duration);
        Configure(h, a.scale);
    }
    // Fade is the exception: its amount is the final alpha itself, not a change to the start
    // alpha.
    if (a.fade.enabled) {
        UICanvasGroup* g = Group();
        if (!g) g = n->AddComponent<UICanvasGroup>();
        engine::WeakRef<UICanvasGroup> gw(g);
        auto h = Tweens().To(
            target, [gw] { return gw ? gw->Alpha() : 1.f; }, [gw](float v) { if (gw) gw->SetAlpha(v); },
            a.fade.amount, a.fade.duration);
        Configure(h, a.fade);
    }
}
