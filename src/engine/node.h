#pragma once
// The object tree: named nodes with a 2D transform (position, rotation about z, scale),
// sibling order, active flags and components. The tree owns its nodes, a node owns its
// components, and destruction is deferred to the end of the frame.
//
// Lifecycle of a component (see docs/engine.md):
//   Awake    when the component exists on a node that is active in the tree (at once, or at the
//            node's first activation); parent components before child components.
//   OnEnable right after Awake, and whenever the node becomes active again (parent first).
//   Start    once, on the first frame after it was enabled, before its first Update.
//   Update   every frame while enabled and active, in tree order (parent first, siblings in order).
//   LateUpdate after every Update and routine of the frame.
//   OnDisable when the node leaves the active tree or the component is disabled (children first).
//   OnDestroy at the end of the frame in which Destroy was called (children first).
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "engine/handle.h"
#include "engine/math_types.h"

namespace engine {

class Node;
class Component;
class Scene;
struct Routine;
class RoutineHandle;

/// Maps originals to copies while a node is cloned, so references inside the copied subtree
/// point at the copies.
class CloneMap {
public:
    void Add(const void* original, void* copy) { map_[original] = copy; }
    /// The copy of an original in the cloned subtree; the original itself when it lies outside.
    template <class T>
    T* Remap(T* original) const {
        if (!original) return nullptr;
        auto it = map_.find(static_cast<const void*>(original));
        return it == map_.end() ? original : static_cast<T*>(it->second);
    }
    template <class T>
    WeakRef<T> Remap(const WeakRef<T>& ref) const { return WeakRef<T>(Remap(ref.Get())); }

private:
    std::unordered_map<const void*, void*> map_;
};

/// Base of every behaviour attached to a node.
class Component : public LifeTracked {
public:
    Component() = default;
    Component(const Component& other) : LifeTracked(other), enabled_(other.enabled_) {}
    ~Component() override;

    Node* GetNode() const { return node_; }
    /// Enables or disables this component (OnEnable/OnDisable when the node is active).
    void SetEnabled(bool enabled);
    bool IsEnabled() const { return enabled_; }
    /// Enabled, and its node active in the tree.
    bool IsActiveAndEnabled() const;

    /// Starts a timed routine owned by this component; it stops when the node leaves the
    /// active tree or is destroyed.
    RoutineHandle StartRoutine(Routine routine);
    /// Stops one routine of this component.
    void StopRoutine(RoutineHandle& handle);
    /// Stops every routine this component started.
    void StopAllRoutines();

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    /// dt: seconds of game time (scaled) this frame.
    virtual void Update(float dt) { (void)dt; }
    virtual void LateUpdate(float dt) { (void)dt; }
    virtual void OnDisable() {}
    virtual void OnDestroy() {}

    /// A copy of this component for Node::Clone; ComponentBase<T> provides it.
    virtual std::unique_ptr<Component> Clone() const = 0;
    /// Called on each copy after a whole subtree was cloned, to point references at the copies.
    virtual void OnCloned(const CloneMap& map) { (void)map; }

    /// True when the type overrides Update/LateUpdate; lets the frame loop skip idle components.
    virtual bool WantsUpdate() const { return true; }

private:
    friend class Node;
    friend class Scene;
    friend class App;
    Node* node_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool enabledCalled_ = false;  // OnEnable delivered and OnDisable not yet
};

/// CRTP helper giving a component its Clone().
template <class T>
class ComponentBase : public Component {
public:
    std::unique_ptr<Component> Clone() const override { return std::make_unique<T>(static_cast<const T&>(*this)); }
};

/// A named object in the tree.
class Node : public LifeTracked {
public:
    explicit Node(std::string name = "Node");
    ~Node() override;
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;

    // --- identity
    const std::string& Name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    Scene* GetScene() const { return scene_; }

    // --- hierarchy
    Node* Parent() const { return parent_; }
    size_t ChildCount() const { return children_.size(); }
    Node* Child(size_t index) const { return children_[index].get(); }
    const std::vector<std::unique_ptr<Node>>& Children() const { return children_; }
    /// Creates a new child at the end of the sibling list.
    Node* AddChild(std::string name);
    /// Moves this node under newParent (nullptr: a root of its scene). With keepWorld the world
    /// position, rotation and scale stay as they were.
    void SetParent(Node* newParent, bool keepWorld = true);
    int SiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsLastSibling();
    void SetAsFirstSibling();
    /// First descendant (depth first) with the name, or a path "a/b/c" below this node.
    Node* Find(std::string_view nameOrPath) const;
    bool IsDescendantOf(const Node* ancestor) const;

    // --- activity
    bool ActiveSelf() const { return activeSelf_; }
    /// Active only when it and all its ancestors are active.
    bool ActiveInHierarchy() const;
    /// Switches the node on or off; components hear OnEnable/OnDisable at once.
    void SetActive(bool active);

    // --- transform (local: relative to the parent; world: the scene's space)
    Vec3 LocalPosition() const { return localPosition_; }
    void SetLocalPosition(Vec3 p) { Place(localPosition_, p); }
    float LocalRotation() const { return localRotation_; }  ///< degrees about z
    void SetLocalRotation(float degrees) { Place(localRotation_, degrees); }
    Vec3 LocalScale() const { return localScale_; }
    void SetLocalScale(Vec3 s) { Place(localScale_, s); }
    Vec3 WorldPosition() const;
    void SetWorldPosition(Vec3 p);
    float WorldRotation() const;
    Vec2 LossyScale() const;
    /// Maps a point of this node's local space to world space, and back.
    Vec2 LocalToWorld(Vec2 p) const;
    Vec2 WorldToLocal(Vec2 p) const;
    /// When the node's world place (position, rotation, scale, and the parent's size and pivot
    /// it is anchored to) may last have changed, on one clock all nodes share: each change of a
    /// node's own place or parent takes the clock's next moment, and what follows a node (an
    /// overlap area) keeps the moment it last followed and asks only whether it is still so.
    static uint64_t PlaceClock() { return placeClock_; }
    /// True when neither this node nor any of its ancestors changed its place after `moment`.
    bool PlaceUnchangedSince(uint64_t moment) const;
    /// Counts every change of which components the frame runs and in what order: a node or a
    /// component made or gone, a node added, moved among its siblings or to another parent,
    /// switched on or off or destroyed, a component attached, enabled or disabled. The app keeps
    /// its list of components between steps while this stays the same.
    static uint64_t TreeClock() { return treeClock_; }

    // --- rectangle (UI nodes; world nodes leave size at 0)
    /// Size of the node's rectangle in its own units (reference pixels under a canvas).
    Vec2 Size() const { return size_; }
    void SetSize(Vec2 s) { Place(size_, s); }
    /// Pivot of the rectangle, (0,0) bottom left to (1,1) top right.
    Vec2 Pivot() const { return pivot_; }
    void SetPivot(Vec2 p) { Place(pivot_, p); }
    /// Point of the parent's rectangle the local position is measured from, (0.5,0.5) centre.
    Vec2 Anchor() const { return anchor_; }
    void SetAnchor(Vec2 a) { Place(anchor_, a); }
    /// The node's rectangle in its local space (before its own scale and rotation).
    Rect LocalRect() const { return {-pivot_.x * size_.x, -pivot_.y * size_.y, size_.x, size_.y}; }

    // --- components
    template <class T, class... Args>
    T* AddComponent(Args&&... args) {
        auto c = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = c.get();
        AttachComponent(std::move(c));
        return raw;
    }
    template <class T>
    T* GetComponent() const {
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        if (auto* t = GetComponent<T>()) return t;
        for (auto& child : children_)
            if (includeInactive || child->activeSelf_)
                if (auto* t = child->GetComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <class T>
    T* GetComponentInParent() const {
        for (const Node* n = this; n; n = n->parent_)
            if (auto* t = n->GetComponent<T>()) return t;
        return nullptr;
    }
    template <class T>
    void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const {
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        for (auto& child : children_)
            if (includeInactive || child->activeSelf_) child->GetComponentsInChildren<T>(out, includeInactive);
    }
    const std::vector<std::unique_ptr<Component>>& Components() const { return components_; }

    // --- templates and destruction
    /// A deep copy of this node (children and components) under parent (nullptr: a root of
    /// the given scene, or of this node's scene). References inside the copy are remapped.
    Node* Clone(Node* parent, Scene* scene = nullptr) const;
    /// Marks the node for destruction at the end of the frame; it leaves the active tree at once.
    void Destroy();
    bool IsDestroyed() const { return destroyed_; }

    /// The node's world transform as a 2D affine map (a c tx / b d ty).
    struct Affine {
        float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0, z = 0;
        Vec2 Apply(Vec2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
        Affine operator*(const Affine& o) const;
        Affine Inverse() const;
    };
    Affine WorldMatrix() const;
    Affine LocalMatrix() const;

private:
    friend class Scene;
    friend class Component;
    void AttachComponent(std::unique_ptr<Component> c);
    void ActivateTree(bool becameActive);  // after an activity change
    void DestroyNow();                     // OnDestroy and free (end of frame)
    Node* CloneInto(Node* parent, Scene* scene, CloneMap& map) const;
    void SetSceneRecursive(Scene* scene);

    // Sets a part of the node's place, taking the place clock's next moment when it changes.
    template <class T>
    void Place(T& field, const T& value) {
        if (field == value) return;
        field = value;
        PlaceChanged();
    }
    void PlaceChanged() { placedAt_ = ++placeClock_; }
    static void TreeChanged() { ++treeClock_; }
    static inline uint64_t treeClock_ = 0;

    static inline uint64_t placeClock_ = 0;
    uint64_t placedAt_ = ++placeClock_;
    std::string name_;
    Scene* scene_ = nullptr;
    Node* parent_ = nullptr;
    std::vector<std::unique_ptr<Node>> children_;
    std::vector<std::unique_ptr<Component>> components_;
    bool activeSelf_ = true;
    bool destroyed_ = false;
    Vec3 localPosition_{};
    float localRotation_ = 0;
    Vec3 localScale_{1, 1, 1};
    Vec2 size_{};
    Vec2 pivot_{0.5f, 0.5f};
    Vec2 anchor_{0.5f, 0.5f};
};

}  // namespace engine
