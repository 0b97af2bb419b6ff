#pragma once
// Pointer input: the mouse as one finger plus SDL touch fingers, delivered to touch areas.
// Each event goes to the enabled touch area under the finger that is nearest the viewer
// (drawn on top), and from there to the pointer handlers on that node or its nearest
// ancestor that has one:
//   press     the area under the finger when it goes down;
//   release   the pressed area, wherever the finger is now;
//   click     the pressed area, when the finger is released over it;
//   enter/leave as the area under the finger changes (and leave when the finger lifts).
// A finger that moves kDragThreshold or more from where it went down starts a drag, when the
// pressed area's node or an ancestor has a DragHandler: that handler hears the drag, and the
// release is no click (a flick over a list does not press the button it started on).
// The mouse wheel goes to the nearest ScrollHandler at or above the area under the pointer.
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/math_types.h"
#include "engine/node.h"

namespace engine {

/// Implemented by components that want pointer events.
class PointerHandler {
public:
    virtual ~PointerHandler() = default;
    virtual void OnPointerDown(Vec2 screenRef) { (void)screenRef; }
    virtual void OnPointerUp(Vec2 screenRef) { (void)screenRef; }
    virtual void OnPointerClick(Vec2 screenRef) { (void)screenRef; }
    virtual void OnPointerEnter(Vec2 screenRef) { (void)screenRef; }
    virtual void OnPointerExit(Vec2 screenRef) { (void)screenRef; }
};

/// Implemented by components that follow a finger's drag (scroll views).
class DragHandler {
public:
    virtual ~DragHandler() = default;
    /// The finger moved far enough from `pressAt` to count as a drag; it is now at `at`.
    virtual void OnBeginDrag(Vec2 pressAt, Vec2 at) { (void)pressAt; (void)at; }
    /// The finger moved by `delta` reference pixels (y down) to `at`.
    virtual void OnDrag(Vec2 at, Vec2 delta) = 0;
    /// The finger lifted at `at`.
    virtual void OnEndDrag(Vec2 at) { (void)at; }
};

/// Implemented by components that scroll by the wheel and the automation's `scroll` command.
class ScrollHandler {
public:
    virtual ~ScrollHandler() = default;
    /// Scrolls by dy reference pixels, positive towards the end of the content.
    virtual void OnScroll(float dy) = 0;
};

/// How far (reference pixels) a finger moves before its press becomes a drag.
inline constexpr float kDragThreshold = 10.0f;
/// Reference pixels one notch of the mouse wheel scrolls.
inline constexpr float kWheelStep = 120.0f;

/// A rectangle that can receive touches. World nodes give it a size in world units; UI nodes
/// use their own rectangle when the area's size is left at zero.
class TouchArea : public ComponentBase<TouchArea> {
public:
    TouchArea() = default;
    explicit TouchArea(Vec2 size, Vec2 offset = {}) : size(size), offset(offset) {}

    Vec2 size{};    ///< width and height in the node's local units; zero: the node's rectangle
    Vec2 offset{};  ///< centre of the area in the node's local space

    /// The area in the node's local space.
    Rect LocalRect() const;
    bool WantsUpdate() const override { return false; }
    void OnEnable() override;
    void OnDisable() override;
    ~TouchArea() override;
};

/// How the app maps a screen point into a node's space and ranks areas by drawing order.
/// Installed by the renderer, which knows cameras, canvases and sorting layers.
struct PickResolver {
    /// Screen point (reference pixels, origin top left) to the space of the node's root
    /// (world units, or canvas units under a canvas); false when the node is not on screen.
    std::function<bool(const Node& node, Vec2 screenRef, Vec2& spacePoint)> toSpace;
    /// Drawing rank: a larger rank is drawn later (nearer the viewer).
    std::function<void(const Node& node, int64_t& rankHigh, int64_t& rankLow)> rank;
};

class Input {
public:
    /// Installs how screen points map to nodes; without one, points are taken as world units.
    void SetResolver(PickResolver resolver) { resolver_ = std::move(resolver); }

    /// Feed the finger in reference pixels (1080 x 1920, origin top left).
    void Press(Vec2 screenRef, int fingerId = 0);
    void Move(Vec2 screenRef, int fingerId = 0);
    void Release(Vec2 screenRef, int fingerId = 0);
    /// The mouse wheel at a point: notches, positive away from the user (towards the start).
    void Wheel(Vec2 screenRef, float notches);
    /// Forgets every finger and pressed area (scene loads, focus loss).
    void Reset();

    /// Number of fingers on the screen (the mouse button counts as one).
    int FingerCount() const { return int(fingers_.size()); }
    /// Pointer events taken so far (presses, moves, releases, wheel notches): a change tells
    /// the loop that someone is using the screen.
    uint64_t EventCount() const { return events_; }
    /// Position of the primary finger in reference pixels.
    Vec2 PointerPosition() const { return lastPosition_; }

    /// The touch area that would receive a touch at the point, or null.
    TouchArea* Pick(Vec2 screenRef) const;
    /// Re-checks enter/leave for a finger that did not move while areas changed; once a frame.
    void Refresh();

    /// Called by TouchArea's lifecycle (areas register while enabled and active).
    void Register(TouchArea* area);
    void Unregister(TouchArea* area);

private:
    struct Finger {
        int id = 0;
        Vec2 pos{};
        WeakRef<TouchArea> pressed;
        WeakRef<TouchArea> hovered;
        Vec2 pressPos{};
        Vec2 dragPos{};
        WeakRef<Component> drag;  // the component (a DragHandler) following this finger
        bool dragging = false;
    };
    void BeginDrag(Finger& f);
    Finger* FindFinger(int id);
    void SetHover(Finger& f, TouchArea* area);
    template <class Fn>
    void Deliver(TouchArea* area, Fn&& fn);

    PickResolver resolver_;
    std::vector<TouchArea*> areas_;
    std::vector<Finger> fingers_;
    Vec2 lastPosition_{};
    uint64_t events_ = 0;
};

/// The app's input.
Input& GetInput();

}  // namespace engine
