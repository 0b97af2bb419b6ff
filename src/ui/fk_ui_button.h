#pragma once
// FKUIButton: every tappable control of the game. It turns a tap into a guarded click: taps
// are refused while another press runs, an accepted tap plays the click sound and the press
// animation, raises OnPointerClickCallBack_Start at once and OnPointerClickCallBack_Completed
// once the press animation has had its full time d. Screens bind their actions to the
// completed event, so an action never runs during a press.
//
// While d runs the button is not interactable (unless AllowMultipleClicks) and, with
// BlockAllButtonClicks, every FKUIButton is blocked (SettingFKUIButton::isClickAvaiable).
// When the timers end together the disable and block timers finish first, so a completed
// listener finds the button interactable and every button unblocked.
//
// The block timer does not belong to the button: it runs on the app's routine runner, so the
// block always ends after d even when the button that started it is hidden or destroyed
// meanwhile. Hiding a button drops its pending completed event and restores its start values.
//
// The node needs a TouchArea to get taps and a UIButton for the interactable flag; Awake adds
// both when they are missing. Set UseOnPointerClick to true for taps to count.
#include "engine/input.h"
#include "engine/routine.h"
#include "ui/ui_animation.h"
#include "ui/ui_component_base.h"
#include "ui/ui_event.h"

class FKUIButton;
class UIButton;

/// The one flag that blocks every button at once; shared by all scenes.
struct SettingFKUIButton {
    /// False while every button is blocked.
    static inline bool isClickAvaiable = true;
};

/// The press animation of a button.
struct FKUIButtonBehavior {
    static constexpr int PUNCH = 0;
    static constexpr int STATE = 1;

    /// 0 punch, 1 state; any other value: no animation and a press duration of 0.
    int ButtonAnimationType = PUNCH;
    /// The description to play.
    UIAnimationData uiAnimationData;
    /// Working copies made at each play and each duration query.
    UIAnimation PunchAnimation;
    UIAnimation StateAnimation;
    /// The button given to the last play.
    engine::WeakRef<FKUIButton> animatedButton;

    /// Seconds the press lasts: the description's total duration (0 for other types or none).
    float GetTotalDuration();
    /// Plays the press animation on the button.
    void PlayAnimation(FKUIButton& button);
};

class FKUIButton : public UIComponentBase, public engine::PointerHandler {
public:
    FKUIButton() = default;
    /// A button that handles taps, with the press description at path (e.g. "Anim/button_press").
    explicit FKUIButton(std::string_view pressAnimationPath);

    bool AllowMultipleClicks = false;
    bool BlockAllButtonClicks = true;
    bool UseOnPointerClick = false;
    FKUIButtonBehavior OnPointerClick_FKUIButtonBehavior;
    UIEvent OnPointerClickCallBack_Start;
    UIEvent OnPointerClickCallBack_Completed;
    /// A tap on the button while it is shown but not interactable (an offer used up, nothing
    /// to buy now): the screen answers it, so that no tap goes unanswered. Not raised while
    /// the button's own press runs or every button is blocked.
    UIEvent OnPointerClickCallBack_Refused;
    bool UseOnPointerDown = false;
    UIEvent OnPointerDownCallBack;
    bool UseOnPointerUp = false;
    UIEvent OnPointerUpCallBack;

    /// A tap: accepted only when UseOnPointerClick, isClickAvaiable and Interactable.
    void OnPointerClick();
    /// Raises OnPointerDownCallBack when UseOnPointerDown (never gated by blocks).
    void OnPointerDown();
    /// Raises OnPointerUpCallBack when UseOnPointerUp (never gated by blocks).
    void OnPointerUp();
    void OnSelect() {}
    void OnDeselect() {}
    void TouchClick() {}

    // Pointer input from the engine.
    void OnPointerClick(engine::Vec2) override { OnPointerClick(); }
    void OnPointerDown(engine::Vec2) override { OnPointerDown(); }
    void OnPointerUp(engine::Vec2) override { OnPointerUp(); }
    // Hovering changes nothing on a button (a finger has no hover).
    void OnPointerEnter(engine::Vec2) override {}
    void OnPointerExit(engine::Vec2) override {}

    /// The UIButton of the same node (added when missing).
    UIButton* Button();
    bool Interactable();
    void SetInteractable(bool interactable);

    /// Makes the button not interactable, with no timer.
    void DisableButton();
    /// Makes the button not interactable for duration seconds (nothing when it already is not).
    void DisableButton(float duration);
    /// Blocks every button for duration seconds.
    void DisableAllFKUIButton(float duration);
    /// Makes the button interactable.
    void EnableButton();
    /// Raises OnPointerClickCallBack_Completed after duration seconds.
    void CallBack_OnPointerClick_Completed(float duration);

    /// True while this button's own disable timer runs.
    bool IsPressed() const { return disablePending_; }

    void Awake() override;
    void Start() override;
    void OnDisable() override;
    std::unique_ptr<engine::Component> Clone() const override;

private:
    engine::Routine DisableButtonEnumerator(float duration);
    engine::Routine CompletedEnumerator(float duration);
    static engine::Routine DisableAllFKUIButtonEnumerator(float duration);

    engine::RoutineHandle disableTimer_;
    engine::RoutineHandle blockTimer_;
    engine::RoutineHandle completedTimer_;
    bool disablePending_ = false;
    engine::WeakRef<UIButton> button_;
};
