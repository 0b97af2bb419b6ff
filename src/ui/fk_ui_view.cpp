/*
 * Runs a view's show and hide as routines built on one shared waiting loop. ShowView and HideView
 * decide whether there is anything to animate, then start a routine that awaits PlayBehavior,
 * which plays the animation, sets the visibility and times the start event. What is played is the
 * working copy, so Init must have run first, in Awake or in a Set call. Both directions write
 * m_visibility, and each reads it to avoid starting itself twice.
 */
#include "ui/fk_ui_view.h"

#include "engine/app_time.h"
#include "engine/log.h"

// Later changes to the description have no effect until Init runs again.
void FKUIViewBehavior::Init() { Animation = uIAnimationData.IsSet() ? *uIAnimationData.Get() : UIAnimation{}; }

std::string_view ViewVisibilityName(ViewVisibility v) {
    switch (v) {
        case ViewVisibility::Visible: return "Visible";
        case ViewVisibility::NotVisible: return "NotVisible";
        case ViewVisibility::Hiding: return "Hiding";
        case ViewVisibility::Showing: return "Showing";
    }
    // Reached only by a value outside the four enumerators, such as a cast integer.
    return "Visible";
}

FKUIView::FKUIView(std::string_view showAnimationPath, std::string_view hideAnimationPath) {
    if (!showAnimationPath.empty()) {
        UseShowBehavior = true;
        ShowBehavior.uIAnimationData = UIAnimationData::Load(showAnimationPath, UIAnimationKind::Show);
    }
    if (!hideAnimationPath.empty()) {
        UseHideBehavior = true;
        HideBehavior.uIAnimationData = UIAnimationData::Load(hideAnimationPath, UIAnimationKind::Hide);
    }
}

std::unique_ptr<engine::Component> FKUIView::Clone() const {
    auto copy = std::make_unique<FKUIView>(*this);
    // The member copy also takes the original's routine handles; the clone has started no routine,
    // so it must not hold them.
    copy->showTimer_ = {};
    copy->hideTimer_ = {};
    return copy;
}

void FKUIView::Awake() {
    UIComponentBase::Awake();
    InitBehaviors();
}

void FKUIView::InitBehaviors() {
    if (UseShowBehavior) ShowBehavior.Init();
    if (UseHideBehavior) HideBehavior.Init();
}

void FKUIView::SetShowAnimation(std::string_view path) {
    SetShowAnimation(UIAnimationData::Load(path, UIAnimationKind::Show));
}
void FKUIView::SetHideAnimation(std::string_view path) {
    SetHideAnimation(UIAnimationData::Load(path, UIAnimationKind::Hide));
}
void FKUIView::SetShowAnimation(UIAnimationData data) {
    UseShowBehavior = true;
    ShowBehavior.uIAnimationData = std::move(data);
    // Awake may already have made its working copy, so a new one is taken at once; otherwise the
    // next show would play the old description.
    ShowBehavior.Init();
}
void FKUIView::SetHideAnimation(UIAnimationData data) {
    UseHideBehavior = true;
    HideBehavior.uIAnimationData = std::move(data);
    HideBehavior.Init();
}

void FKUIView::ShowView() {
    engine::Node* n = GetNode();
    if (!n) return;
    n->SetActive(true);
    if (!UseShowBehavior || !ShowBehavior.Animation.IsEnabled() || m_visibility == ViewVisibility::Showing) return;
    // SetActive(true) above sets only this node's own flag, so an inactive ancestor can still keep
    // it out of the running hierarchy.
    if (!n->ActiveInHierarchy()) {
        engine::log::Info("FKUIView", "{}: ShowView while a parent is inactive; shown without animation", n->Name());
        return;
    }
    showTimer_ = StartRoutine(ShowEnumerator());
}

void FKUIView::HideView() {
    engine::Node* n = GetNode();
    if (!n) return;
    if (!UseHideBehavior) {
        n->SetActive(false);
        return;
    }
    n->SetActive(true);
    if (!HideBehavior.Animation.IsEnabled() || m_visibility == ViewVisibility::Hiding) return;
    if (!n->ActiveInHierarchy()) {
        engine::log::Info("FKUIView", "{}: HideView while a parent is inactive; nothing to animate", n->Name());
        return;
    }
    hideTimer_ = StartRoutine(HideEnumerator());
}

// Plays a behaviour's animation and waits, frame by frame on real time, until `margin` seconds
// past its end; raises the behaviour's start event once its delay is over.
engine::Routine FKUIView::PlayBehavior(FKUIViewBehavior& b, ViewVisibility during, double margin) {
    // A copy keeps the timing fixed for this run, even if a Set call replaces the behaviour's
    // animation meanwhile.
    const UIAnimation a = b.Animation;
    StopAnimations(a.kind, true);
    PlayAnimation(a);
    m_visibility = during;
    const double t0 = engine::app_time::RealTime();
    const double total = a.TotalDuration();
    const double delay = a.StartDelay();
    bool startRaised = false;
    double elapsed = 0;
    while (elapsed <= total + margin) {
        // Measured before the wait, so the loop leaves one frame after the limit is passed: with a
        // total of 0.5 and a margin of 0.1, a pass that measures 0.61 still waits for one more
        // frame.
        elapsed = engine::app_time::RealTime() - t0;
        if (!startRaised && elapsed > delay) {
            startRaised = true;
            b.onCallback_Start.Invoke();
        }
        co_await engine::NextFrame{};
    }
}

engine::Routine FKUIView::ShowEnumerator() {
    // A show completes a tenth of a second after its animation, so what it shows has settled.
    co_await PlayBehavior(ShowBehavior, ViewVisibility::Showing, 0.1);
    // Listeners still see Showing here, so a ShowView called from one starts no second routine.
    ShowBehavior.onCallback_Completed.Invoke();
    m_visibility = ViewVisibility::Visible;
    showTimer_ = {};
}

engine::Routine FKUIView::HideEnumerator() {
    co_await PlayBehavior(HideBehavior, ViewVisibility::Hiding, 0.0);
    HideBehavior.onCallback_Completed.Invoke();
    m_visibility = ViewVisibility::NotVisible;
    hideTimer_ = {};
    // Deactivation comes last because it ends the routines of this node; the event and the state
    // must be done by then.
    if (engine::Node* n = GetNode()) n->SetActive(false);
}
