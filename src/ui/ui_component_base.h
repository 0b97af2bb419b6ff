#pragma once
// UIComponentBase: what buttons and views share. It records the control's start values when
// the object is created (its Awake: anchored position, rotation, scale and alpha), offers
// resets to them, and plays animation descriptions on the control with tweens.
//
// Build a control's node completely (position, scale, children) before adding the component,
// or call RecordStartValues() afterwards: the start values are what the animations return to.
//
// Every animation is bound to the control and to its kind, so StopAnimations(kind) stops, for
// example, only the running punch of a button, and everything dies with the control.
#include "engine/handle.h"
#include "engine/math_types.h"
#include "engine/node.h"
#include "ui/ui_animation.h"

class UICanvasGroup;

/// Settings shared by every control.
struct UIAnimationSettings {
    /// True: animations and the controls' timers count real (unscaled) seconds; false: game
    /// seconds. The game never changes the time scale, so the two agree; views always use real
    /// time for their own events.
    static inline bool ignoreTimeScale = true;
};

class UIComponentBase : public engine::Component {
public:
    UIComponentBase() = default;
    UIComponentBase(const UIComponentBase& other);

    void Awake() override;

    /// Takes the node's current position, rotation, scale and alpha as the start values.
    void RecordStartValues();
    engine::Vec3 StartPosition() const { return startPosition_; }
    /// Moves the control's place at rest (where its animations return to) and the node with it.
    void MoveStartPosition(engine::Vec3 position);
    float StartRotation() const { return startRotation_; }
    engine::Vec3 StartScale() const { return startScale_; }
    float StartAlpha() const { return startAlpha_; }

    void ResetPosition();
    void ResetRotation();
    void ResetScale();
    void ResetAlpha();
    /// All four resets.
    void ResetToStartValues();

    /// The control's alpha (its UICanvasGroup; 1 when it has none).
    float Alpha() const;
    /// Sets the control's alpha, adding a UICanvasGroup to the node when needed.
    void SetAlpha(float alpha);

    /// Plays a description on the control. Show brings the enabled properties in from off their
    /// place to the start values, hide takes them from the start values away; both reset the
    /// disabled ones to their start values;
    /// punch resets the enabled properties and punches them; state moves them relative to the
    /// start values and holds them there.
    void PlayAnimation(const UIAnimation& animation);
    /// Stops the running animations of one kind on the control; with complete they jump to
    /// their end first.
    void StopAnimations(UIAnimationKind kind, bool complete);
    /// Number of running animations of one kind (tests, diagnostics).
    int RunningAnimations(UIAnimationKind kind) const;

    bool WantsUpdate() const override { return false; }

protected:
    /// The identity animations of a kind are bound to.
    engine::TargetRef KindTarget(UIAnimationKind kind) const;

private:
    void PlayShowHide(const UIAnimation& a, bool show);
    void PlayPunch(const UIAnimation& a);
    void PlayState(const UIAnimation& a);
    engine::Vec2 DirectionOffset(UIMoveDirection dir) const;
    UICanvasGroup* Group() const;

    engine::Vec3 startPosition_{};
    float startRotation_ = 0;
    engine::Vec3 startScale_{1, 1, 1};
    float startAlpha_ = 1;
    bool recorded_ = false;
    char kindIds_[4] = {};  // addresses only: one tween target identity per animation kind
};
