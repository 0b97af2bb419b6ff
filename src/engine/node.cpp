/*
 * Owns the tree of nodes and their components, decides when components hear Awake, OnEnable,
 * OnDisable and OnDestroy, and works out world transforms. A parent holds its children through
 * unique_ptr, the scene holds the roots, and parent_ points back up, so activity and transforms
 * are found by walking to the root. Activity changes of a subtree go through ActivateTree;
 * SetEnabled and AttachComponent handle a single component with the same awoken_ and
 * enabledCalled_ flags. Destroy marks a node and tells its scene, while DestroyNow is the separate
 * pass that delivers OnDestroy.
 */
#include "engine/node.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/log.h"
#include "engine/routine.h"
#include "engine/scene.h"

namespace engine {

// ---------------------------------------------------------------- Component

Component::~Component() { Node::TreeChanged(); }

bool Component::IsActiveAndEnabled() const { return enabled_ && node_ && node_->ActiveInHierarchy(); }

void Component::SetEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    Node::TreeChanged();
    // Outside the active tree only the flag changes; ActivateTree reads it when the node becomes
    // active and delivers the calls then.
    if (!node_ || !node_->ActiveInHierarchy() || node_->destroyed_) return;
    if (enabled) {
        // awoken_ keeps Awake to one call per component, and enabledCalled_ pairs each OnDisable
        // with an earlier OnEnable.
        if (!awoken_) {
            awoken_ = true;
            Awake();
        }
        if (!enabledCalled_) {
            enabledCalled_ = true;
            OnEnable();
        }
    } else if (enabledCalled_) {
        enabledCalled_ = false;
        OnDisable();
    }
}

RoutineHandle Component::StartRoutine(Routine routine) { return Routines().Start(this, std::move(routine)); }

void Component::StopRoutine(RoutineHandle& handle) { Routines().Stop(handle); }

void Component::StopAllRoutines() { Routines().StopAllOf(this); }

// ---------------------------------------------------------------- Node

Node::Node(std::string name) : name_(std::move(name)) { TreeChanged(); }

Node::~Node() {
    TreeChanged();
    // Children go first, then our components: each part's destructor may still look upward.
    children_.clear();
    components_.clear();
}

// The child has no components yet, so there is nothing to wake. The returned pointer stays good
// when children_ grows, because the vector moves the unique_ptr and not the node.
Node* Node::AddChild(std::string name) {
    auto child = std::make_unique<Node>(std::move(name));
    Node* raw = child.get();
    raw->parent_ = this;
    raw->scene_ = scene_;
    children_.push_back(std::move(child));
    TreeChanged();
    return raw;
}

void Node::SetSceneRecursive(Scene* scene) {
    scene_ = scene;
    for (auto& c : children_) c->SetSceneRecursive(scene);
}

void Node::SetParent(Node* newParent, bool keepWorld) {
    if (newParent == parent_ || newParent == this) return;
    // Such a move would make the node own itself through its descendant and cut the whole loop off
    // from the scene.
    if (newParent && newParent->IsDescendantOf(this)) {
        log::Err("Node", "SetParent: '{}' cannot become a child of its own descendant '{}'", name_, newParent->name_);
        return;
    }
    // Activity and world placement are computed through parent_, so they must be read before the
    // node is detached.
    const bool wasActive = ActiveInHierarchy();
    Affine world = WorldMatrix();
    Vec2 worldScale = LossyScale();
    float worldRot = WorldRotation();

    std::unique_ptr<Node> self;
    if (parent_) {
        auto& sib = parent_->children_;
        auto it = std::find_if(sib.begin(), sib.end(), [&](auto& p) { return p.get() == this; });
        self = std::move(*it);
        sib.erase(it);
    } else if (scene_) {
        self = scene_->DetachRoot(this);
    }
    if (!self) {
        log::Err("Node", "SetParent: '{}' is not owned by a tree", name_);
        return;
    }
    parent_ = newParent;
    PlaceChanged();
    TreeChanged();
    if (newParent) {
        newParent->children_.push_back(std::move(self));
        // The whole subtree changes scene with the node, since every node keeps its own scene_
        // pointer.
        if (newParent->scene_ != scene_) SetSceneRecursive(newParent->scene_);
    } else {
        scene_->AttachRoot(std::move(self));
    }
    // Solves for the local values that give the old world placement under the new parent. Without
    // keepWorld the local values stay and the node may jump.
    if (keepWorld) {
        Affine parentInv = parent_ ? parent_->WorldMatrix().Inverse() : Affine{};
        Vec2 lp = parentInv.Apply({world.tx, world.ty});
        float parentZ = parent_ ? parent_->WorldMatrix().z : 0.f;
        localPosition_ = {lp.x, lp.y, world.z - parentZ};
        // The anchor offset is part of the local matrix; take it back out.
        if (parent_) {
            Vec2 anchorPt{(anchor_.x - parent_->pivot_.x) * parent_->size_.x,
                          (anchor_.y - parent_->pivot_.y) * parent_->size_.y};
            localPosition_.x -= anchorPt.x;
            localPosition_.y -= anchorPt.y;
        }
        Vec2 ps = parent_ ? parent_->LossyScale() : Vec2{1, 1};
        // Undoes the parent's scale: world scale 2 under a parent of 4 gives 0.5 locally. A parent
        // scaled to zero cannot be undone, so the world scale is stored as it is.
        localScale_.x = ps.x != 0 ? worldScale.x / ps.x : worldScale.x;
        localScale_.y = ps.y != 0 ? worldScale.y / ps.y : worldScale.y;
        localRotation_ = worldRot - (parent_ ? parent_->WorldRotation() : 0.f);
    }
    const bool nowActive = ActiveInHierarchy();
    // Handlers run last, so they see the new parent, scene and local values. A move between two
    // active places delivers nothing.
    if (wasActive != nowActive) ActivateTree(nowActive);
}

int Node::SiblingIndex() const {
    // A node with neither parent nor scene searches its own children, does not find itself and
    // gets 0.
    const auto& sib = parent_ ? parent_->children_ : scene_ ? scene_->roots_ : children_;
    for (size_t i = 0; i < sib.size(); ++i)
        if (sib[i].get() == this) return int(i);
    return 0;
}

void Node::SetSiblingIndex(int index) {
    auto* sibp = parent_ ? &parent_->children_ : scene_ ? &scene_->roots_ : nullptr;
    if (!sibp) return;
    auto& sib = *sibp;
    int from = SiblingIndex();
    // The index is the place in the finished list: moving A to 2 in A, B, C leaves B, C after the
    // erase, and inserting at 2 gives B, C, A.
    index = std::clamp(index, 0, int(sib.size()) - 1);
    if (from == index) return;
    auto self = std::move(sib[size_t(from)]);
    sib.erase(sib.begin() + from);
    sib.insert(sib.begin() + index, std::move(self));
    TreeChanged();
}

// SetSiblingIndex clamps the large number to the last place.
void Node::SetAsLastSibling() { SetSiblingIndex(1 << 30); }
void Node::SetAsFirstSibling() { SetSiblingIndex(0); }

// True when n carries the first name of the path and each further name is a child of the
// node before it ("a/b/c": c is a child of b, which is a child of a).
static Node* MatchPathAt(const Node& n, std::string_view path) {
    // Without a slash, substr(0, npos) is the whole remaining path, so the last name is compared
    // in full.
    auto slash = path.find('/');
    if (n.IsDestroyed() || n.Name() != path.substr(0, slash)) return nullptr;
    if (slash == std::string_view::npos) return const_cast<Node*>(&n);
    for (auto& c : n.Children())
        if (Node* r = MatchPathAt(*c, path.substr(slash + 1))) return r;
    return nullptr;
}

Node* Node::Find(std::string_view path) const {
    // Depth first, each child before its own descendants; the path may start at any of them.
    for (auto& c : children_) {
        // A destroyed child hides its whole subtree from the search, even though its descendants
        // are not marked themselves.
        if (c->destroyed_) continue;
        if (Node* n = MatchPathAt(*c, path)) return n;
        if (Node* n = c->Find(path)) return n;
    }
    return nullptr;
}

bool Node::IsDescendantOf(const Node* ancestor) const {
    // The walk starts at this node, so a node counts as its own descendant; Clone relies on that
    // when the parent is the node being copied.
    for (const Node* n = this; n; n = n->parent_)
        if (n == ancestor) return true;
    return false;
}

bool Node::ActiveInHierarchy() const {
    for (const Node* n = this; n; n = n->parent_)
        if (!n->activeSelf_ || n->destroyed_) return false;
    return true;
}

void Node::SetActive(bool active) {
    if (activeSelf_ == active || destroyed_) return;
    // Under an inactive ancestor only the flag changes; the handlers wait until that ancestor is
    // switched on. The flag is set before ActivateTree, whose waking branch checks it.
    const bool parentActive = !parent_ || parent_->ActiveInHierarchy();
    activeSelf_ = active;
    TreeChanged();
    if (parentActive) ActivateTree(active);
}

// Delivers Awake/OnEnable parent first when the subtree joins the active tree, and
// OnDisable children first when it leaves it. A routine stops with its node's activity.
void Node::ActivateTree(bool becameActive) {
    if (becameActive) {
        // A handler may switch this node (or an ancestor) off again while we walk; from then on
        // nothing below it is in the active tree, so nothing more is woken.
        if (!ActiveInHierarchy()) return;
        // Going by index lets Awake attach components to this node. AttachComponent wakes those
        // itself, and their flags stop a second call when the loop reaches them.
        for (size_t i = 0; i < components_.size(); ++i) {
            Component* c = components_[i].get();
            if (!c->enabled_) continue;
            if (!c->awoken_) {
                c->awoken_ = true;
                c->Awake();
            }
            if (!ActiveInHierarchy()) return;
            // enabled_ is read again because Awake may have switched its own component off.
            if (!c->enabledCalled_ && c->enabled_) {
                c->enabledCalled_ = true;
                c->OnEnable();
            }
        }
        // Index loop: a handler may add children while we walk.
        for (size_t i = 0; i < children_.size(); ++i) {
            if (!ActiveInHierarchy()) return;
            children_[i]->ActivateTree(true);
        }
    } else {
        // A child whose own flag is off was not active, so its subtree has no OnDisable to hear.
        for (size_t i = 0; i < children_.size(); ++i)
            if (children_[i]->activeSelf_) children_[i]->ActivateTree(false);
        for (size_t i = 0; i < components_.size(); ++i) {
            Component* c = components_[i].get();
            Routines().StopAllOf(c);
            if (c->enabledCalled_) {
                c->enabledCalled_ = false;
                c->OnDisable();
            }
        }
    }
}

// node_ is set before Awake so the component can use its node. On an inactive node, or when
// disabled, it is only stored, and ActivateTree or SetEnabled wakes it later.
void Node::AttachComponent(std::unique_ptr<Component> c) {
    c->node_ = this;
    Component* raw = c.get();
    components_.push_back(std::move(c));
    TreeChanged();
    if (ActiveInHierarchy() && raw->enabled_) {
        raw->awoken_ = true;
        raw->Awake();
        if (raw->enabled_ && ActiveInHierarchy() && !raw->enabledCalled_) {
            raw->enabledCalled_ = true;
            raw->OnEnable();
        }
    }
}

void Node::Destroy() {
    if (destroyed_) return;
    const bool wasActive = ActiveInHierarchy();
    // OnDisable goes out before the mark is set, so handlers still find the node active.
    // Afterwards the mark alone makes every descendant inactive, because ActiveInHierarchy looks
    // upward.
    if (wasActive) ActivateTree(false);
    destroyed_ = true;
    TreeChanged();
    if (scene_) scene_->NoteDestroyed(this);
}

// Children hear OnDestroy before their parent's components, and a component that never had Awake
// does not hear it. Nothing is freed here.
void Node::DestroyNow() {
    for (auto& child : children_) child->DestroyNow();
    for (auto& c : components_) {
        Routines().StopAllOf(c.get());
        if (c->awoken_) c->OnDestroy();
    }
}

Node* Node::Clone(Node* parent, Scene* scene) const {
    CloneMap map;
    // The parent's scene wins, then the scene passed in, then this node's own.
    Scene* target = parent ? parent->scene_ : scene ? scene : scene_;
    if (!target) {
        log::Err("Node", "Clone: '{}' has no scene to clone into", name_);
        return nullptr;
    }
    // Copying straight into our own subtree would walk into the copy as it grows; build it as
    // a root and move it under the parent once it is complete.
    const bool underSelf = parent && parent->IsDescendantOf(this);
    Node* copy = CloneInto(underSelf ? nullptr : parent, target, map);
    // Remap references first, then let the copy wake up as if it were newly created.
    std::vector<Node*> stack{copy};
    // Runs only once the whole copy exists, so the map already holds every copied node and
    // component, whichever way a reference points.
    while (!stack.empty()) {
        Node* n = stack.back();
        stack.pop_back();
        for (auto& c : n->components_) c->OnCloned(map);
        for (auto& ch : n->children_) stack.push_back(ch.get());
    }
    if (underSelf) copy->SetParent(parent, false);
    // This is the copy's one wake-up. The SetParent above can at most call ActivateTree(false),
    // which delivers no OnDisable because no copied component has had OnEnable.
    if (copy->ActiveInHierarchy()) copy->ActivateTree(true);
    return copy;
}

Node* Node::CloneInto(Node* parent, Scene* scene, CloneMap& map) const {
    Node* copy;
    if (parent) {
        copy = parent->AddChild(name_);
    } else {
        copy = scene->CreateRoot(name_);
    }
    map.Add(this, copy);
    copy->activeSelf_ = activeSelf_;
    copy->localPosition_ = localPosition_;
    copy->localRotation_ = localRotation_;
    copy->localScale_ = localScale_;
    copy->size_ = size_;
    copy->pivot_ = pivot_;
    copy->anchor_ = anchor_;
    copy->PlaceChanged();
    for (auto& c : components_) {
        auto cc = c->Clone();
        map.Add(c.get(), cc.get());
        // Added directly and not through AttachComponent, which could call Awake before Clone has
        // remapped the references.
        cc->node_ = copy;
        // The copy starts its life afresh, whatever state the original was in, so it gets its own
        // Awake and OnEnable.
        cc->awoken_ = cc->started_ = cc->enabledCalled_ = false;
        copy->components_.push_back(std::move(cc));
        TreeChanged();
    }
    for (auto& ch : children_)
        if (!ch->destroyed_) ch->CloneInto(copy, scene, map);
    return copy;
}

// ---------------------------------------------------------------- transform

Node::Affine Node::Affine::operator*(const Affine& o) const {
    Affine r;
    r.a = a * o.a + c * o.b;
    r.b = b * o.a + d * o.b;
    r.c = a * o.c + c * o.d;
    r.d = b * o.c + d * o.d;
    r.tx = a * o.tx + c * o.ty + tx;
    r.ty = b * o.tx + d * o.ty + ty;
    r.z = z + o.z;
    return r;
}

Node::Affine Node::Affine::Inverse() const {
    Affine r;
    float det = a * d - b * c;
    // A scale of zero on either axis has no inverse; callers then get a default Affine instead of
    // a division by zero.
    if (std::fabs(det) < 1e-12f) return r;
    float inv = 1.0f / det;
    r.a = d * inv;
    r.b = -b * inv;
    r.c = -c * inv;
    r.d = a * inv;
    // The inverse must take the old translation back to the origin, so it is passed through the
    // inverted 2x2 part and negated.
    r.tx = -(r.a * tx + r.c * ty);
    r.ty = -(r.b * tx + r.d * ty);
    r.z = -z;
    return r;
}

Node::Affine Node::LocalMatrix() const {
    const float rad = localRotation_ * float(std::numbers::pi) / 180.0f;
    const float cs = std::cos(rad), sn = std::sin(rad);
    Affine m;
    m.a = cs * localScale_.x;
    m.b = sn * localScale_.x;
    m.c = -sn * localScale_.y;
    m.d = cs * localScale_.y;
    Vec2 anchorPt{};
    if (parent_)
        anchorPt = {(anchor_.x - parent_->pivot_.x) * parent_->size_.x,
                    (anchor_.y - parent_->pivot_.y) * parent_->size_.y};
    m.tx = localPosition_.x + anchorPt.x;
    m.ty = localPosition_.y + anchorPt.y;
    m.z = localPosition_.z;
    return m;
}

Node::Affine Node::WorldMatrix() const {
    Affine m = LocalMatrix();
    // Multiplies upward to the root on each call; nothing is cached, so the cost grows with depth.
    for (const Node* p = parent_; p; p = p->parent_) m = p->LocalMatrix() * m;
    return m;
}

Vec3 Node::WorldPosition() const {
    Affine m = WorldMatrix();
    return {m.tx, m.ty, m.z};
}

void Node::SetWorldPosition(Vec3 p) {
    PlaceChanged();
    // A root has no anchor offset, so its local and world positions are the same.
    if (!parent_) {
        localPosition_ = p;
        return;
    }
    Affine parentWorld = parent_->WorldMatrix();
    Vec2 lp = parentWorld.Inverse().Apply({p.x, p.y});
    Vec2 anchorPt{(anchor_.x - parent_->pivot_.x) * parent_->size_.x,
                  (anchor_.y - parent_->pivot_.y) * parent_->size_.y};
    // Takes out the offset that LocalMatrix adds back: under an unscaled parent at x 100 with an
    // anchor offset of 50, world x 180 becomes 80 and then 30.
    localPosition_ = {lp.x - anchorPt.x, lp.y - anchorPt.y, p.z - parentWorld.z};
}

float Node::WorldRotation() const {
    float r = 0;
    // A plain sum in degrees, not wrapped: 350 and 20 give 370.
    for (const Node* n = this; n; n = n->parent_) r += n->localRotation_;
    return r;
}

// Multiplies the scales axis by axis and ignores rotations between the levels, so under a turned,
// unevenly scaled parent it differs from what WorldMatrix does.
Vec2 Node::LossyScale() const {
    Vec2 s{1, 1};
    for (const Node* n = this; n; n = n->parent_) {
        s.x *= n->localScale_.x;
        s.y *= n->localScale_.y;
    }
    return s;
}

// A move of any ancestor moves this node too, so the whole chain is checked. A stamp equal to
// moment counts as unchanged.
bool Node::PlaceUnchangedSince(uint64_t moment) const {
    for (const Node* n = this; n; n = n->parent_)
        if (n->placedAt_ > moment) return false;
    return true;
}

Vec2 Node::LocalToWorld(Vec2 p) const { return WorldMatrix().Apply(p); }
Vec2 Node::WorldToLocal(Vec2 p) const { return WorldMatrix().Inverse().Apply(p); }

}  // namespace engine
