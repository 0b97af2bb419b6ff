/*
 * Turns press, move, release and wheel calls into events for the components under a finger. Pick
 * chooses one registered TouchArea, and Deliver climbs from its node to the first node with active
 * pointer handlers. A Finger record lasts from press to release and holds the press point, the
 * drag and the areas pressed and hovered. Handlers can change the scene or the finger list in
 * mid-call, so records hold weak references and fingers are looked up again by id.
 */
#include "engine/input.h"

#include <algorithm>
#include <cmath>

#include "engine/rect_mask.h"

namespace engine {

Input& GetInput() {
    // Never destroyed: scenes still alive when the process exits (the app's own) unregister
    // their areas from their destructors, after function statics made later are gone.
    static Input* input = new Input;
    return *input;
}

Rect TouchArea::LocalRect() const {
    // One positive side is enough to use the area's own size, centred on offset: size (100, 40)
    // with offset (10, 0) gives x -40, y -20. Otherwise the node's rectangle is shifted by offset.
    if (size.x > 0 || size.y > 0) return {offset.x - size.x * 0.5f, offset.y - size.y * 0.5f, size.x, size.y};
    Rect r = GetNode() ? GetNode()->LocalRect() : Rect{};
    r.x += offset.x;
    r.y += offset.y;
    return r;
}

void TouchArea::OnEnable() { GetInput().Register(this); }
void TouchArea::OnDisable() { GetInput().Unregister(this); }
// areas_ holds bare pointers, so the destructor unregisters as well; removing an area that is no
// longer listed does nothing.
TouchArea::~TouchArea() { GetInput().Unregister(this); }

void Input::Register(TouchArea* area) {
    if (std::find(areas_.begin(), areas_.end(), area) == areas_.end()) areas_.push_back(area);
}

void Input::Unregister(TouchArea* area) { std::erase(areas_, area); }

Input::Finger* Input::FindFinger(int id) {
    for (auto& f : fingers_)
        if (f.id == id) return &f;
    return nullptr;
}

TouchArea* Input::Pick(Vec2 screenRef) const {
    TouchArea* best = nullptr;
    int64_t bestHigh = 0, bestLow = 0;
    for (TouchArea* area : areas_) {
        if (!area->IsActiveAndEnabled()) continue;
        const Node& node = *area->GetNode();
        Vec2 p = screenRef;
        if (resolver_.toSpace && !resolver_.toSpace(node, screenRef, p)) continue;
        const Vec2 local = node.WorldToLocal(p);
        if (!area->LocalRect().Contains(local)) continue;
        if (!RectMask::ShowsPoint(node, p)) continue;  // clipped away by a list's frame
        int64_t high = 0, low = 0;
        if (resolver_.rank) resolver_.rank(node, high, low);
        // Ranks compare high first, then low: (2, 0) beats (1, 9). On a full tie the area earlier
        // in areas_ stays, which also decides when no rank function is installed.
        if (!best || high > bestHigh || (high == bestHigh && low > bestLow)) {
            best = area;
            bestHigh = high;
            bestLow = low;
        }
    }
    return best;
}

template <class Fn>
void Input::Deliver(TouchArea* area, Fn&& fn) {
    if (!area) return;
    // The event goes to the handlers of the nearest node, from the area upward, that has any.
    // Handlers out of the active tree (switched off, or destroyed and waiting for the end of
    // the frame) hear nothing: a tile taken away while pressed must not act on its release.
    for (Node* n = area->GetNode(); n; n = n->Parent()) {
        bool any = false;
        // Handlers may change the node's components; index loop and re-check the size.
        for (size_t i = 0; i < n->Components().size(); ++i) {
            Component* c = n->Components()[i].get();
            // Skipped before any is set, so a node whose handlers are all disabled passes the
            // event on to its parent.
            if (!c->IsActiveAndEnabled()) continue;
            if (auto* h = dynamic_cast<PointerHandler*>(c)) {
                any = true;
                WeakRef<Component> alive(c);
                fn(*h);
                // The handler may have destroyed its own component, and the index could then stand
                // for a different one.
                if (!alive) break;
            }
        }
        if (any) return;
    }
}

void Input::SetHover(Finger& f, TouchArea* area) {
    TouchArea* old = f.hovered.Get();
    if (old == area) return;
    // Stored before the handlers run, because they may remove the record f refers to; the position
    // is copied for the same reason.
    f.hovered = WeakRef<TouchArea>(area);
    const Vec2 p = f.pos;
    if (old) Deliver(old, [&](PointerHandler& h) { h.OnPointerExit(p); });
    if (area) Deliver(area, [&](PointerHandler& h) { h.OnPointerEnter(p); });
}

void Input::Press(Vec2 screenRef, int fingerId) {
    ++events_;
    lastPosition_ = screenRef;
    // A second press with the same id first ends the earlier one, so each id has one record and
    // the old area still hears its release.
    if (FindFinger(fingerId)) Release(screenRef, fingerId);
    Finger nf;
    nf.id = fingerId;
    nf.pos = screenRef;
    nf.pressPos = screenRef;
    fingers_.push_back(nf);
    TouchArea* hit = Pick(screenRef);
    if (Finger* f = FindFinger(fingerId)) {
        SetHover(*f, hit);
        // Looked up again because the enter and exit handlers may have changed fingers_.
        if ((f = FindFinger(fingerId))) f->pressed = WeakRef<TouchArea>(hit);
    }
    if (hit && hit->IsActiveAndEnabled()) Deliver(hit, [&](PointerHandler& h) { h.OnPointerDown(screenRef); });
}

void Input::Move(Vec2 screenRef, int fingerId) {
    ++events_;
    lastPosition_ = screenRef;
    Finger* f = FindFinger(fingerId);
    if (!f) return;
    f->pos = screenRef;
    if (!f->dragging && f->pressed) {
        const Vec2 d{screenRef.x - f->pressPos.x, screenRef.y - f->pressPos.y};
        if (std::sqrt(d.x * d.x + d.y * d.y) >= kDragThreshold) BeginDrag(*f);
    }
    if ((f = FindFinger(fingerId)) && f->dragging) {
        const Vec2 delta{screenRef.x - f->dragPos.x, screenRef.y - f->dragPos.y};
        f->dragPos = screenRef;
        if (auto* h = dynamic_cast<DragHandler*>(f->drag.Get()); h && f->drag->IsActiveAndEnabled())
            h->OnDrag(screenRef, delta);
    }
    if ((f = FindFinger(fingerId))) SetHover(*f, Pick(screenRef));
}

void Input::BeginDrag(Finger& f) {
    TouchArea* pressed = f.pressed.Get();
    if (!pressed) return;
    for (Node* n = pressed->GetNode(); n; n = n->Parent()) {
        for (const auto& c : n->Components()) {
            if (!c->IsActiveAndEnabled()) continue;
            if (auto* h = dynamic_cast<DragHandler*>(c.get())) {
                f.dragging = true;
                f.drag = WeakRef<Component>(c.get());
                // Starting from the press point, the first OnDrag covers the whole way so far:
                // pressed at x 0 and moved to 12 it reports 12, and a further move to 15 reports
                // 3.
                f.dragPos = f.pressPos;
                const Vec2 from = f.pressPos, at = f.pos;
                h->OnBeginDrag(from, at);
                return;
            }
        }
    }
}

void Input::Wheel(Vec2 screenRef, float notches) {
    ++events_;
    TouchArea* hit = Pick(screenRef);
    if (!hit) return;
    for (Node* n = hit->GetNode(); n; n = n->Parent())
        for (const auto& c : n->Components())
            if (c->IsActiveAndEnabled())
                if (auto* h = dynamic_cast<ScrollHandler*>(c.get())) {
                    // One notch away from the user gives -120, towards the start.
                    h->OnScroll(-notches * kWheelStep);
                    return;
                }
}

void Input::Release(Vec2 screenRef, int fingerId) {
    ++events_;
    lastPosition_ = screenRef;
    Finger* f = FindFinger(fingerId);
    if (!f) return;
    f->pos = screenRef;
    TouchArea* pressed = f->pressed.Get();
    // Picked before the handlers run, so a change made by OnPointerUp does not alter which area
    // the finger was lifted over.
    TouchArea* over = Pick(screenRef);
    Finger copy = *f;
    // The finger leaves the screen before the handlers run, so they count it as lifted.
    std::erase_if(fingers_, [&](const Finger& x) { return x.id == fingerId; });
    if (copy.dragging)
        if (auto* h = dynamic_cast<DragHandler*>(copy.drag.Get()); h && copy.drag->IsActiveAndEnabled())
            h->OnEndDrag(screenRef);
    if ((pressed = copy.pressed.Get())) Deliver(pressed, [&](PointerHandler& h) { h.OnPointerUp(screenRef); });
    // Read again, since OnPointerUp may have destroyed the area.
    pressed = copy.pressed.Get();
    if (pressed && pressed == over && !copy.dragging) Deliver(pressed, [&](PointerHandler& h) { h.OnPointerClick(screenRef); });
    if (TouchArea* hov = copy.hovered.Get()) Deliver(hov, [&](PointerHandler& h) { h.OnPointerExit(screenRef); });
}

void Input::Refresh() {
    for (size_t i = 0; i < fingers_.size(); ++i) {
        Finger& f = fingers_[i];
        TouchArea* hit = Pick(f.pos);
        if (hit != f.hovered.Get()) SetHover(fingers_[i], hit);
    }
}

void Input::Reset() {
    // Handlers are not told: pressed and hovered areas get neither an up nor an exit.
    fingers_.clear();
}

}  // namespace engine
