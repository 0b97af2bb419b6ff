#pragma once
// A node's overlap area: a box in the app's overlap world that follows the node. Overlap
// begins and ends go to the OverlapHandler components on the same node.
//
// The box follows the node's world position and scale (rotation is ignored: boxes stay
// axis-aligned). Switching the component (or its node) off switches the box off, so the
// areas it overlapped hear their ends at the next step; switching it on begins overlaps
// with every area it already lies on.
#include <string>

#include "engine/node.h"
#include "engine/overlap_world.h"

namespace engine {

class OverlapArea;

/// Implemented by components that want to hear their node's overlap events.
class OverlapHandler {
public:
    virtual ~OverlapHandler() = default;
    /// other: the area now overlapping ours.
    virtual void OnOverlapBegin(OverlapArea& self, OverlapArea& other) = 0;
    /// other: the area that stopped overlapping, or null when it was destroyed;
    /// otherValue is its user value either way.
    virtual void OnOverlapEnd(OverlapArea& self, OverlapArea* other, int64_t otherValue) = 0;
};

class OverlapArea : public ComponentBase<OverlapArea>, public OverlapListener {
public:
    OverlapArea() = default;
    OverlapArea(Vec2 size, std::string tag) : size(size), tag(std::move(tag)) {}
    OverlapArea(const OverlapArea& other);
    ~OverlapArea() override;

    Vec2 size{1, 1};    ///< box size in the node's local units (scaled with the node)
    Vec2 offset{};      ///< box centre in the node's local space
    std::string tag;    ///< compared by name through the world's interned ids
    int64_t userValue = 0;  ///< a number the other areas see in their events

    /// True when the other area carries the tag.
    bool HasTag(std::string_view name) const { return tag == name; }
    OverlapBoxId BoxId() const { return box_; }

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    bool WantsUpdate() const override { return false; }

    void OnOverlapBegin(const OverlapContact& contact) override;
    void OnOverlapEnd(const OverlapContact& contact) override;

    /// Brings every enabled area's box to its node and steps the world (once per frame, by the app).
    static void StepAll();
    /// Updates this area's box to its node's current place at once.
    void SyncBounds();

private:
    void Register();
    void Unregister();
    template <class Fn>
    void Notify(Fn&& fn);

    OverlapBoxId box_;
    Vec2 lastCenter_{1e30f, 1e30f};
    Vec2 lastHalf_{};
    uint64_t syncedAt_ = 0;  // the place clock's moment the box last followed its node (0: never)
    Vec2 syncedSize_{};      // the size and offset it followed then
    Vec2 syncedOffset_{};
    bool registered_ = false;
};

/// The app's overlap world.
OverlapWorld& Overlaps();

}  // namespace engine
