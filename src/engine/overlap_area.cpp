/*
 * Ties boxes in one shared overlap world to nodes. Enabling an area creates its box or switches
 * the old one back on, and lists the area among the enabled ones. StepAll brings the listed boxes
 * to their nodes and then steps the world, which calls back into the areas; these pass each event
 * to the handlers on their node.
 */
#include "engine/overlap_area.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace engine {
namespace {
std::vector<OverlapArea*>& Enabled() {
    static std::vector<OverlapArea*>& list = *new std::vector<OverlapArea*>;  // outlives every node
    return list;
}
}  // namespace

OverlapWorld& Overlaps() {
    static OverlapWorld& world = *new OverlapWorld;  // outlives every node
    return world;
}

// The box id, sync state and registration keep their defaults, so a copy makes its own box when
// first enabled.
OverlapArea::OverlapArea(const OverlapArea& other)
    : ComponentBase<OverlapArea>(other), OverlapListener(),
      size(other.size), offset(other.offset), tag(other.tag), userValue(other.userValue) {}

// The box holds raw pointers to this area, so it must not outlive it.
OverlapArea::~OverlapArea() {
    Unregister();
    if (!box_.IsNull() && Overlaps().IsValid(box_)) Overlaps().DestroyBox(box_);
}

void OverlapArea::Register() {
    if (registered_) return;
    Enabled().push_back(this);
    registered_ = true;
}

void OverlapArea::Unregister() {
    if (!registered_) return;
    std::erase(Enabled(), this);
    registered_ = false;
}

void OverlapArea::SyncBounds() {
    Node* n = GetNode();
    if (!n || box_.IsNull()) return;
    // A box whose node and ancestors kept their places since it last followed them is where it
    // was: a board at rest costs a walk up each tile's few parents, not its world matrix.
    if (syncedAt_ != 0 && size == syncedSize_ && offset == syncedOffset_ && n->PlaceUnchangedSince(syncedAt_)) return;
    syncedAt_ = Node::PlaceClock();
    syncedSize_ = size;
    syncedOffset_ = offset;
    const Vec2 scale = n->LossyScale();
    const Vec2 c = n->LocalToWorld(offset);
    // Mirrored nodes have negative scale: size 2 at scale -1.5 gives half extent 1.5.
    const Vec2 half{std::fabs(size.x * scale.x) * 0.5f, std::fabs(size.y * scale.y) * 0.5f};
    if (c == lastCenter_ && half == lastHalf_) return;
    lastCenter_ = c;
    lastHalf_ = half;
    Overlaps().SetBounds(box_, c, half);
}

void OverlapArea::OnEnable() {
    auto& w = Overlaps();
    if (box_.IsNull() || !w.IsValid(box_)) {
        OverlapBoxDef def;
        def.tag = w.InternTag(tag);
        def.enabled = true;
        def.listener = this;
        def.user = this;
        def.userValue = userValue;
        Node* n = GetNode();
        const Vec2 scale = n->LossyScale();
        def.center = n->LocalToWorld(offset);
        def.halfExtents = {std::fabs(size.x * scale.x) * 0.5f, std::fabs(size.y * scale.y) * 0.5f};
        lastCenter_ = def.center;
        lastHalf_ = def.halfExtents;
        syncedAt_ = Node::PlaceClock();
        syncedSize_ = size;
        syncedOffset_ = offset;
        box_ = w.CreateBox(def);
    } else {
        w.SetUserValue(box_, userValue);
        // While off, the area was not synced by StepAll, so its box may lie at an old place.
        SyncBounds();
        w.SetEnabled(box_, true);
    }
    Register();
}

void OverlapArea::OnDisable() {
    Unregister();
    if (!box_.IsNull() && Overlaps().IsValid(box_)) Overlaps().SetEnabled(box_, false);
}

void OverlapArea::OnDestroy() {
    Unregister();
    if (!box_.IsNull() && Overlaps().IsValid(box_)) Overlaps().DestroyBox(box_);
    // The null id keeps the destructor from destroying the box again.
    box_ = {};
}

template <class Fn>
void OverlapArea::Notify(Fn&& fn) {
    Node* n = GetNode();
    if (!n || n->IsDestroyed()) return;
    // Indexing and rereading the size stay valid if a handler adds a component to this node.
    for (size_t i = 0; i < n->Components().size(); ++i) {
        Component* c = n->Components()[i].get();
        if (auto* h = dynamic_cast<OverlapHandler*>(c)) fn(*h);
    }
}

void OverlapArea::OnOverlapBegin(const OverlapContact& contact) {
    auto* other = static_cast<OverlapArea*>(contact.otherUser);
    // An earlier callback in the same step may have destroyed the other box, leaving its user
    // pointer dangling.
    if (!other || !Overlaps().IsValid(contact.other)) return;
    Notify([&](OverlapHandler& h) { h.OnOverlapBegin(*this, *other); });
}

void OverlapArea::OnOverlapEnd(const OverlapContact& contact) {
    auto* other = Overlaps().IsValid(contact.other) ? static_cast<OverlapArea*>(contact.otherUser) : nullptr;
    Notify([&](OverlapHandler& h) { h.OnOverlapEnd(*this, other, contact.otherUserValue); });
}

void OverlapArea::StepAll() {
    // SyncBounds calls no handlers, so the list stays unchanged during this loop.
    for (OverlapArea* a : Enabled()) a->SyncBounds();
    Overlaps().Step();
}

}  // namespace engine
