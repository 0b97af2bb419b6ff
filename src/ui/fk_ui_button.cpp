/*
 * Turns a tap into a timed sequence: the press animation's length, taken once in OnPointerClick,
 * drives the lock of this button, the block on all buttons and the completed event. The start
 * event and the animation come at once, while listeners of the completed event wait until the
 * animation's time is over. Without an animation the length is 0 and the same path runs with zero
 * waits. disablePending_ marks a timed lock, which tells it apart from a button switched off by
 * other code, and isClickAvaiable is shared by every button.
 */
#include "ui/fk_ui_button.h"

#include "engine/log.h"
#include "ui/ui_button.h"
#include "ui/ui_sounds.h"

namespace {

// The controls' waits follow the shared setting: real seconds by default.
engine::Routine Wait(float seconds) {
    if (UIAnimationSettings::ignoreTimeScale)
        co_await engine::WaitSecondsRealtime{seconds};
    else
        co_await engine::WaitSeconds{seconds};
}

// One listener shared by every button: the click sound on an accepted tap.
void PlayClickSound() { ui_sounds::PlayClick(); }

}  // namespace

// ---------------------------------------------------------------- FKUIButtonBehavior

float FKUIButtonBehavior::GetTotalDuration() {
    const UIAnimation* a = uiAnimationData.Get();
    switch (ButtonAnimationType) {
        case PUNCH:
            if (!a) return 0;
            PunchAnimation = *a;
            return PunchAnimation.TotalDuration();
        case STATE:
            if (!a) return 0;
            StateAnimation = *a;
            return StateAnimation.TotalDuration();
        default: return 0;
    }
}

// Refreshes the stored copy from uiAnimationData at each play, so a change in the data reaches the
// next tap. An animation of the same kind is stopped first, so that a quick second tap does not
// run two of them over each other.
void FKUIButtonBehavior::PlayAnimation(FKUIButton& button) {
    const UIAnimation* a = uiAnimationData.Get();
    switch (ButtonAnimationType) {
        case PUNCH:
            animatedButton = &button;
            if (!a) return;
            PunchAnimation = *a;
            button.StopAnimations(UIAnimationKind::Punch, true);
            button.PlayAnimation(PunchAnimation);
            break;
        case STATE:
            animatedButton = &button;
            if (!a) return;
            StateAnimation = *a;
            button.StopAnimations(UIAnimationKind::State, true);
            button.PlayAnimation(StateAnimation);
            break;
        default: break;
    }
}

// ---------------------------------------------------------------- FKUIButton

FKUIButton::FKUIButton(std::string_view pressAnimationPath) : UseOnPointerClick(true) {
    OnPointerClick_FKUIButtonBehavior.uiAnimationData = UIAnimationData::Load(pressAnimationPath, UIAnimationKind::Punch);
}

std::unique_ptr<engine::Component> FKUIButton::Clone() const {
    auto copy = std::make_unique<FKUIButton>(*this);
    // Timers and the looked-up button belong to the original.
    copy->disableTimer_ = {};
    copy->blockTimer_ = {};
    copy->completedTimer_ = {};
    copy->disablePending_ = false;
    copy->button_.Reset();
    copy->OnPointerClick_FKUIButtonBehavior.animatedButton.Reset();
    return copy;
}

void FKUIButton::Awake() {
    UIComponentBase::Awake();
    engine::Node* n = GetNode();
    if (!n->GetComponent<engine::TouchArea>()) n->AddComponent<engine::TouchArea>();
    Button();
}

void FKUIButton::Start() { OnPointerClickCallBack_Start.AddListener(&PlayClickSound); }

void FKUIButton::OnDisable() {
    StopAnimations(UIAnimationKind::Punch, true);
    StopAnimations(UIAnimationKind::State, true);
    ResetToStartValues();
    // Without this a button hidden in the middle of its lock would come back dead. A button
    // switched off by other code has no pending lock and stays off.
    if (disablePending_) {
        // The engine already stopped the timers of a hidden object; a button merely disabled
        // still has its timer running, so stop it here as well.
        StopRoutine(disableTimer_);
        disableTimer_ = {};
        disablePending_ = false;
        SetInteractable(true);
    }
}

UIButton* FKUIButton::Button() {
    // The cache is a weak reference, so after the UIButton is destroyed the next call finds or
    // adds another. Without a node the result is null, which callers have to check.
    if (UIButton* b = button_.Get()) return b;
    engine::Node* n = GetNode();
    if (!n) return nullptr;
    UIButton* b = n->GetComponent<UIButton>();
    if (!b) b = n->AddComponent<UIButton>();
    button_ = b;
    return b;
}

bool FKUIButton::Interactable() {
    UIButton* b = Button();
    return b && b->Interactable();
}

void FKUIButton::SetInteractable(bool interactable) {
    if (UIButton* b = Button()) b->SetInteractable(interactable);
}

void FKUIButton::OnPointerClick() {
    if (!UseOnPointerClick || !SettingFKUIButton::isClickAvaiable) return;
    if (!GetNode() || !GetNode()->ActiveInHierarchy()) return;
    if (!Interactable()) {
        // During the button's own timed lock a second tap is dropped silently; the refused event
        // is for a button that other code has switched off.
        if (!disablePending_) OnPointerClickCallBack_Refused.Invoke();
        return;
    }
    const float d = OnPointerClick_FKUIButtonBehavior.GetTotalDuration();
    // The three timers start in this order so that, running out together, the button is
    // interactable and unblocked again before the completed event is raised.
    if (!AllowMultipleClicks) DisableButton(d);
    if (BlockAllButtonClicks) DisableAllFKUIButton(d);
    OnPointerClickCallBack_Start.Invoke();
    OnPointerClick_FKUIButtonBehavior.PlayAnimation(*this);
    CallBack_OnPointerClick_Completed(d);
}

void FKUIButton::OnPointerDown() {
    if (UseOnPointerDown) OnPointerDownCallBack.Invoke();
}

void FKUIButton::OnPointerUp() {
    if (UseOnPointerUp) OnPointerUpCallBack.Invoke();
}

void FKUIButton::DisableButton() { SetInteractable(false); }

void FKUIButton::DisableButton(float duration) {
    // A button that is already off is left alone: the timed lock would end in
    // SetInteractable(true) and undo what other code had set.
    if (!Interactable()) return;
    if (!GetNode() || !GetNode()->ActiveInHierarchy()) {
        engine::log::Info("FKUIButton", "{}: DisableButton on an inactive button ignored", GetNode() ? GetNode()->Name() : "?");
        return;
    }
    disablePending_ = true;
    disableTimer_ = StartRoutine(DisableButtonEnumerator(duration));
}

void FKUIButton::DisableAllFKUIButton(float duration) {
    // Set here and not in the routine, so a tap on another button is ignored from this moment on,
    // whenever the routine first runs.
    SettingFKUIButton::isClickAvaiable = false;
    // Owned by no component: the block ends after duration whatever happens to this button.
    blockTimer_ = engine::Routines().Start(nullptr, DisableAllFKUIButtonEnumerator(duration));
}

void FKUIButton::EnableButton() { SetInteractable(true); }

void FKUIButton::CallBack_OnPointerClick_Completed(float duration) {
    if (!GetNode() || !GetNode()->ActiveInHierarchy()) return;  // hidden during the start event
    completedTimer_ = StartRoutine(CompletedEnumerator(duration));
}

engine::Routine FKUIButton::DisableButtonEnumerator(float duration) {
    SetInteractable(false);
    co_await Wait(duration);
    SetInteractable(true);
    disablePending_ = false;
    disableTimer_ = {};
}

engine::Routine FKUIButton::DisableAllFKUIButtonEnumerator(float duration) {
    co_await Wait(duration);
    SettingFKUIButton::isClickAvaiable = true;
}

engine::Routine FKUIButton::CompletedEnumerator(float duration) {
    co_await Wait(duration);
    // Cleared before the event, since a listener may start a new click, whose timer in
    // completedTimer_ would be lost if this came after.
    completedTimer_ = {};
    OnPointerClickCallBack_Completed.Invoke();
}
