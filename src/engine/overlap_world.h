#pragma once
// Overlap areas: axis-aligned boxes that report when they start and stop overlapping.
//
// An overlap area (engine/overlap_area.h) puts one box on a node and hears its events. The
// world knows nothing about nodes; the owner of a box keeps the box's bounds in step with
// its node and destroys the box with it.
//
// Overlap rule
//   Two boxes overlap when their intersection is wider than the touch tolerance on both
//   axes (1e-4 world units by default). Boxes that only touch along an edge or at a corner
//   do not overlap, and neither do boxes that touch up to float rounding: tiles laid on a
//   1.2 grid sit edge to edge with their neighbours and must not see each other.
//
// When events happen
//   Create, Destroy, SetBounds and SetEnabled only record the change. Step() (once per frame,
//   by the app) works out what changed since the previous Step and delivers the events. So a
//   box switched off now reports its ending overlaps in the next Step, as does a destroyed box.
//   - A box switched on (or created enabled) begins an overlap with every enabled box it
//     overlaps; both boxes get a begin event.
//   - A box switched off ends every overlap it had; both boxes get an end event.
//   - A destroyed box ends every overlap it had; only the other boxes get the end event (the
//     destroyed box's listener is never called again). Its id is invalid at once.
//   - Moving boxes begin and end overlaps as their bounds dictate.
//   - A box switched off and on again between two Steps still ends its overlaps and begins
//     them again, as if the Step had run in between; a tile that is taken and put back in the
//     same frame sees its cover counts fall and rise again instead of going stale.
//
// Order of events in one Step (deterministic: the same calls give the same event list)
//   All end events first, then all begin events. Within each group, pairs are sorted by
//   (smaller box index, larger box index), and each pair notifies the box with the smaller
//   index first. Box indices are slot numbers (OverlapBoxId::index), handed out in a fixed
//   order, so the order depends only on the sequence of calls.
//
// Changing the world from a listener
//   Listeners may create, destroy, move and switch boxes during Step's callbacks. The
//   changes take effect at the next Step; the current Step still delivers the rest of its
//   events, except that a box destroyed in a callback receives no further events. Calling
//   Step() from a callback is refused with a log line.
//
// Cost
//   Only boxes changed since the last Step are tested, through a uniform grid of enabled
//   boxes, against the boxes near them; pairs that overlap are kept from Step to Step. A Step
//   with nothing changed returns at once. In steady play nothing is allocated: storage grows
//   to the largest board seen and is reused.
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/math_types.h"

namespace engine {

/// Generation-checked id of one box. A destroyed box's id stays invalid even after its slot
/// is reused by another box. A default-constructed id is null and never valid.
struct OverlapBoxId {
    uint32_t index = 0;       ///< slot number
    uint32_t generation = 0;  ///< 0 = null id
    /// True for the null id, which never names a box.
    constexpr bool IsNull() const { return generation == 0; }
    constexpr bool operator==(const OverlapBoxId&) const = default;
};

/// Interned tag: compare ids, not strings. 0 is "no tag".
using OverlapTag = uint32_t;

class OverlapWorld;

/// What a listener is told about one overlap of its own box.
struct OverlapContact {
    OverlapWorld* world = nullptr;
    OverlapBoxId self;            ///< the listener's box
    OverlapBoxId other;           ///< the box it overlaps (invalid when that box was destroyed)
    OverlapTag otherTag = 0;      ///< the other box's tag
    void* otherUser = nullptr;    ///< the other box's user pointer; may dangle once `other` is invalid
    int64_t otherUserValue = 0;   ///< the other box's user value, safe to read even after it was destroyed
};

/// Receives the overlap events of the boxes it is attached to. The owner of a box must
/// destroy the box (or clear its listener) before the listener itself goes away.
class OverlapListener {
public:
    virtual ~OverlapListener() = default;
    /// The box `contact.self` began to overlap `contact.other`.
    virtual void OnOverlapBegin(const OverlapContact& contact) = 0;
    /// The box `contact.self` stopped overlapping `contact.other`.
    virtual void OnOverlapEnd(const OverlapContact& contact) = 0;
};

/// Everything needed to create a box. Bounds are in world units.
struct OverlapBoxDef {
    Vec2 center;
    Vec2 halfExtents;
    OverlapTag tag = 0;
    bool enabled = true;
    OverlapListener* listener = nullptr;
    void* user = nullptr;
    /// A number the owner wants the other boxes to see (a tile keeps its floor here), passed
    /// with every event, also the end events of a destroyed box.
    int64_t userValue = 0;
};

class OverlapWorld {
public:
    /// `cellSize`: side of a broad-phase grid cell in world units (about twice a box's side is
    /// right). `touchTolerance`: how far, in world units, boxes must reach into each other to
    /// count as overlapping.
    explicit OverlapWorld(float cellSize = 2.4f, float touchTolerance = 1e-4f);
    OverlapWorld(const OverlapWorld&) = delete;
    OverlapWorld& operator=(const OverlapWorld&) = delete;

    /// The id of a tag name, registering it on first use; "" is tag 0.
    OverlapTag InternTag(std::string_view name);
    /// The id of an already registered tag name, or 0 when it was never registered.
    OverlapTag FindTag(std::string_view name) const;
    /// The name of a tag id ("" for 0 and for unknown ids).
    std::string_view TagName(OverlapTag tag) const;

    /// Creates a box; its overlaps are reported from the next Step on.
    OverlapBoxId CreateBox(const OverlapBoxDef& def);
    /// Destroys a box: the id is invalid at once, the other boxes get their end events at the
    /// next Step. Stale or null ids are logged and ignored.
    void DestroyBox(OverlapBoxId id);
    /// True while the box exists (created and not destroyed).
    bool IsValid(OverlapBoxId id) const;

    /// Moves or resizes a box; center and half extents in world units. Non-finite values are
    /// logged and ignored; negative half extents are taken as their size.
    void SetBounds(OverlapBoxId id, Vec2 center, Vec2 halfExtents);
    /// Moves a box keeping its size; center in world units.
    void SetCenter(OverlapBoxId id, Vec2 center);
    /// Switches a box on or off; the begin or end events come with the next Step.
    void SetEnabled(OverlapBoxId id, bool enabled);
    /// Replaces the listener of a box (nullptr: no events for it).
    void SetListener(OverlapBoxId id, OverlapListener* listener);
    /// Replaces the user pointer of a box.
    void SetUser(OverlapBoxId id, void* user);
    /// Replaces the user value of a box.
    void SetUserValue(OverlapBoxId id, int64_t value);

    /// Whether the box is switched on (as last set, even before the next Step).
    bool IsEnabled(OverlapBoxId id) const;
    /// Box center in world units (zero for an invalid id).
    Vec2 GetCenter(OverlapBoxId id) const;
    /// Box half extents in world units (zero for an invalid id).
    Vec2 GetHalfExtents(OverlapBoxId id) const;
    /// The box's tag (0 for an invalid id).
    OverlapTag GetTag(OverlapBoxId id) const;
    /// The box's user pointer (nullptr for an invalid id).
    void* GetUser(OverlapBoxId id) const;
    /// The box's user value (0 for an invalid id).
    int64_t GetUserValue(OverlapBoxId id) const;

    /// Number of boxes overlapping this one as of the last Step.
    int OverlapCount(OverlapBoxId id) const;
    /// Whether two boxes overlapped as of the last Step.
    bool AreOverlapping(OverlapBoxId a, OverlapBoxId b) const;
    /// Calls `fn(OverlapBoxId other)` for each box overlapping this one as of the last Step,
    /// in no particular order. `fn` must not change the world.
    template <class Fn>
    void ForEachOverlap(OverlapBoxId id, Fn&& fn) const {
        if (!IsValid(id)) return;
        for (uint32_t o : boxes_[id.index].contacts) fn(OverlapBoxId{o, boxes_[o].generation});
    }

    /// Number of existing boxes.
    int BoxCount() const { return liveCount_; }
    /// True while Step is delivering events.
    bool IsDispatching() const { return dispatching_; }

    /// Works out the overlaps changed since the previous Step and delivers their events.
    void Step();

private:
    struct Box {
        Vec2 center, half;
        float minX = 0, minY = 0, maxX = 0, maxY = 0;
        OverlapTag tag = 0;
        OverlapListener* listener = nullptr;
        void* user = nullptr;
        int64_t userValue = 0;
        uint32_t generation = 1;
        uint32_t queryStamp = 0;
        int32_t cx0 = 0, cy0 = 0, cx1 = -1, cy1 = -1;  // grid cells held while in the grid
        bool alive = false;      // created and its slot not yet freed
        bool dying = false;      // destroyed, waiting for the next Step to end its overlaps
        bool enabled = false;    // switched on, as last set
        bool inGrid = false;     // took part in the last Step (in the grid or the oversize list)
        bool oversize = false;   // too many cells for the grid: kept in oversize_
        bool dirty = false;      // in dirty_
        bool dropPairs = false;  // switched off or destroyed since the last Step
        std::vector<uint32_t> contacts;  // boxes overlapping this one as of the last Step
    };
    struct PairEvent {
        uint32_t lo, hi;
        bool begin;
    };

    const Box* Lookup(OverlapBoxId id, const char* what) const;
    Box* Lookup(OverlapBoxId id, const char* what);
    void MarkDirty(uint32_t index);
    bool StoreBounds(Box& box, Vec2 center, Vec2 halfExtents, const char* what);
    bool Overlaps(const Box& a, const Box& b) const;
    int32_t CellOf(float v) const;
    void GridInsert(uint32_t index);
    void GridRemove(uint32_t index);
    void EndPair(uint32_t a, uint32_t b);
    void EndAllPairs(uint32_t index);
    void TryBegin(uint32_t d, uint32_t o);
    void QueryNew(uint32_t index);
    void Deliver(const PairEvent& e, uint32_t self, uint32_t other);

    float cellSize_;
    float invCellSize_;
    float touchTolerance_;
    std::vector<Box> boxes_;
    std::vector<uint32_t> freeSlots_;
    std::vector<uint32_t> dirty_;
    std::vector<uint32_t> pendingFree_;
    std::vector<uint32_t> oversize_;
    std::vector<PairEvent> events_;
    std::unordered_map<uint64_t, std::vector<uint32_t>> cells_;
    std::vector<std::string> tagNames_;
    std::map<std::string, OverlapTag, std::less<>> tagIds_;
    uint32_t stamp_ = 0;
    int liveCount_ = 0;
    bool dispatching_ = false;
};

}  // namespace engine
