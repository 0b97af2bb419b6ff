#pragma once
// FKUIView: animates a piece of interface in and out (a popup's panel, a button popping in
// after it, a reward icon). ShowView activates the object and, with an animated show, runs
// the show routine: visibility Showing, the start event once the description's start delay
// has passed, the completed event at the first frame after its total duration plus 0.1 s of
// real time, then Visible. HideView runs the hide routine the same way, without the added
// 0.1 s, ends NotVisible and deactivates the object after its completed event.
//
// A second ShowView while Showing, or HideView while Hiding, changes nothing. Show and hide do
// not cancel each other: a show during a hide runs beside it, and the hide's end deactivates
// the object, which ends the show without its completed event. Whenever the object is
// deactivated from outside, a running routine ends without its completed event and the
// visibility stays Showing or Hiding.
//
// The view blocks no input; popups raise their own blocker while it animates. Both routines
// count real time.
#include <string_view>

#include "engine/routine.h"
#include "ui/ui_animation.h"
#include "ui/ui_component_base.h"
#include "ui/ui_event.h"

enum class ViewVisibility { Visible = 0, NotVisible = 1, Hiding = 2, Showing = 3 };

/// One of a view's two behaviours: the description and its events.
struct FKUIViewBehavior {
    /// The description, set when the view is built.
    UIAnimationData uIAnimationData;
    /// The working copy made by Init.
    UIAnimation Animation;
    /// Raised once the animation's start delay has passed.
    UIEvent onCallback_Start;
    /// Raised when the animation has had its full time.
    UIEvent onCallback_Completed;

    /// Takes a fresh working copy of the description (an empty one when none is set).
    void Init();
};

class FKUIView : public UIComponentBase {
public:
    FKUIView() = default;
    /// A view whose show and hide descriptions are loaded from resource paths; an empty path
    /// leaves that behaviour off.
    FKUIView(std::string_view showAnimationPath, std::string_view hideAnimationPath);

    bool UseShowBehavior = false;
    FKUIViewBehavior ShowBehavior;
    bool UseHideBehavior = false;
    FKUIViewBehavior HideBehavior;

    /// Sets the show description from a path and switches the show behaviour on.
    void SetShowAnimation(std::string_view path);
    /// Sets the hide description from a path and switches the hide behaviour on.
    void SetHideAnimation(std::string_view path);
    /// Sets a description made in code (tests, the gallery) and switches the behaviour on.
    void SetShowAnimation(UIAnimationData data);
    void SetHideAnimation(UIAnimationData data);

    void ShowView();
    void HideView();

    ViewVisibility Visibility() const { return m_visibility; }
    void SetVisibility(ViewVisibility v) { m_visibility = v; }
    bool IsVisible() const { return m_visibility == ViewVisibility::Visible; }
    bool IsHidden() const { return m_visibility == ViewVisibility::NotVisible; }
    bool IsHiding() const { return m_visibility == ViewVisibility::Hiding; }
    bool IsShowing() const { return m_visibility == ViewVisibility::Showing; }

    void Awake() override;
    std::unique_ptr<engine::Component> Clone() const override;

private:
    engine::Routine PlayBehavior(FKUIViewBehavior& behavior, ViewVisibility during, double margin);
    engine::Routine ShowEnumerator();
    engine::Routine HideEnumerator();
    void InitBehaviors();

    ViewVisibility m_visibility = ViewVisibility::Visible;
    engine::RoutineHandle showTimer_;
    engine::RoutineHandle hideTimer_;
};

/// The visibility's name ("Showing").
std::string_view ViewVisibilityName(ViewVisibility v);
