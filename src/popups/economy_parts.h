#pragma once
// Small helpers the economy popups (spin, reward, booster, chest, shop) share: showing and hiding a part with its view, laying out
// a row of entries, the light rays' turn.
#include <vector>

#include "engine/app_time.h"
#include "engine/node.h"
#include "engine/routine.h"
#include "engine/tween.h"

class FKUIView;
class FKUIButton;

namespace economy_parts {

/// A popup's timeline of timed steps: `co_await timeline.At(0.4f)` waits until 0.4 s of game
/// time after the timeline began, so every step lands on its own frame however the earlier
/// steps' frames fell; a moment already passed goes on at once.
class Timeline {
public:
    struct Wait {
        engine::WaitSeconds inner;
        bool ready;
        bool await_ready() const noexcept { return ready; }
        void await_suspend(engine::Routine::Handle h) const noexcept { inner.await_suspend(h); }
        void await_resume() const noexcept {}
    };
    Timeline() : start_(engine::app_time::Time()) {}
    Wait At(float seconds) const {
        const double left = start_ + double(seconds) - engine::app_time::Time();
        return Wait{engine::WaitSeconds{float(left)}, left <= 1e-6};
    }

private:
    double start_;
};

/// Activates the node and plays its view's show animation (just activates it without one).
void ShowPart(engine::Node* node);
/// Deactivates the node at once; its view counts as hidden, so the next show animates again.
void HidePart(engine::Node* node);
/// The node of a button or view (null safe).
engine::Node* NodeOf(FKUIButton* button);
engine::Node* NodeOf(FKUIView* view);
/// Places the live children of parent in a centred row, spacing apart, in child order.
void LayoutRow(engine::Node* parent, float spacing);
/// Destroys every child of parent (at the end of the frame; they are deactivated at once).
void ClearChildren(engine::Node* parent);
/// Turns a node about the screen normal by -90 degrees a second without end.
engine::TweenHandle StartLightTurn(engine::Node* light);

}  // namespace economy_parts
