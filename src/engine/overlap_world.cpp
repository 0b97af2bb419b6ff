/*
 * Keeps a set of boxes and turns changes to them into begin and end events. Setters edit the box
 * and queue its slot in dirty_; Step then settles the queued boxes in the grid, updates the
 * contact lists, sorts the collected events and calls the listeners. Contact lists are symmetric:
 * if slot 3 lists slot 5, slot 5 lists slot 3, and every change to a pair must touch both. A
 * destroyed box holds its slot until the end of the next Step, so its data can still be named in
 * end events.
 */
#include "engine/overlap_world.h"

#include <algorithm>
#include <cmath>

#include "engine/log.h"

namespace engine {
namespace {

constexpr std::string_view kLogTag = "Overlap";
// A box spanning more grid cells than this is kept in a plain list and tested against every
// box instead: a huge or runaway box must not fill the grid with cells.
constexpr int64_t kMaxGridCells = 256;
// Grid coordinates are clamped here so that far-away or huge boxes cannot overflow them.
constexpr float kMaxCell = 1 << 30;

// Going through uint32_t keeps a negative cy from spreading its sign bits over the cx half. Cell
// (1, -1) becomes 0x00000001FFFFFFFF, and no two cells share a key.
uint64_t CellKey(int32_t cx, int32_t cy) { return (uint64_t(uint32_t(cx)) << 32) | uint32_t(cy); }

// Fills the hole with the last element, so removal shifts nothing but the order of the list is
// lost. A value that is not in the list is ignored.
void SwapRemove(std::vector<uint32_t>& list, uint32_t value) {
    auto it = std::find(list.begin(), list.end(), value);
    if (it == list.end()) return;
    *it = list.back();
    list.pop_back();
}

}  // namespace

OverlapWorld::OverlapWorld(float cellSize, float touchTolerance)
    : cellSize_(cellSize), touchTolerance_(touchTolerance) {
    // Written as a negated comparison because NaN fails every comparison, so NaN lands here along
    // with zero and negative sizes.
    if (!(cellSize_ > 0) || !std::isfinite(cellSize_)) {
        log::Err(kLogTag, "grid cell size {} is not a positive number; using 2.4", cellSize);
        cellSize_ = 2.4f;
    }
    if (!(touchTolerance_ >= 0) || !std::isfinite(touchTolerance_)) {
        log::Err(kLogTag, "touch tolerance {} is not a non-negative number; using 1e-4", touchTolerance);
        touchTolerance_ = 1e-4f;
    }
    invCellSize_ = 1.0f / cellSize_;
    // Occupies id 0 with an empty name, so the first interned tag gets id 1 and TagName(0) needs
    // no special case.
    tagNames_.emplace_back();
}

// ---- tags ----

OverlapTag OverlapWorld::InternTag(std::string_view name) {
    if (name.empty()) return 0;
    if (auto it = tagIds_.find(name); it != tagIds_.end()) return it->second;
    auto id = OverlapTag(tagNames_.size());
    tagNames_.emplace_back(name);
    tagIds_.emplace(std::string(name), id);
    return id;
}

OverlapTag OverlapWorld::FindTag(std::string_view name) const {
    auto it = tagIds_.find(name);
    return it == tagIds_.end() ? 0 : it->second;
}

// The view points into tagNames_, which can move its strings when it grows, so don't hold it
// across an InternTag that may add a name.
std::string_view OverlapWorld::TagName(OverlapTag tag) const {
    return tag < tagNames_.size() ? std::string_view(tagNames_[tag]) : std::string_view();
}

// ---- boxes ----

const OverlapWorld::Box* OverlapWorld::Lookup(OverlapBoxId id, const char* what) const {
    // The pointer goes into boxes_ and is good only until CreateBox grows that vector.
    if (IsValid(id)) return &boxes_[id.index];
    // Setters pass their name to get a log line; the read-only queries pass nullptr and fail
    // silently.
    if (what) log::Err(kLogTag, "{}: box id {}:{} is stale or null; ignored", what, id.index, id.generation);
    return nullptr;
}

OverlapWorld::Box* OverlapWorld::Lookup(OverlapBoxId id, const char* what) {
    return const_cast<Box*>(static_cast<const OverlapWorld*>(this)->Lookup(id, what));
}

// A destroyed box is still alive until its slot is freed, so dying has to be tested as well. The
// generation test rejects ids from an earlier use of the slot.
bool OverlapWorld::IsValid(OverlapBoxId id) const {
    if (id.IsNull() || id.index >= boxes_.size()) return false;
    const Box& b = boxes_[id.index];
    return b.alive && !b.dying && b.generation == id.generation;
}

bool OverlapWorld::StoreBounds(Box& box, Vec2 center, Vec2 halfExtents, const char* what) {
    Vec2 half{std::fabs(halfExtents.x), std::fabs(halfExtents.y)};
    // The edges are worked out in locals first, so a refused call leaves the box untouched.
    // Testing the edges rather than the inputs also catches overflow: a center of 3e38 with a half
    // extent of 1e38 is finite, but their sum is not.
    float minX = center.x - half.x, maxX = center.x + half.x;
    float minY = center.y - half.y, maxY = center.y + half.y;
    if (!std::isfinite(minX) || !std::isfinite(maxX) || !std::isfinite(minY) || !std::isfinite(maxY)) {
        log::Err(kLogTag, "{}: bounds center ({}, {}) half ({}, {}) are not finite; kept the old bounds", what,
                 center.x, center.y, halfExtents.x, halfExtents.y);
        return false;
    }
    if (halfExtents.x < 0 || halfExtents.y < 0)
        log::Err(kLogTag, "{}: negative half extents ({}, {}); using their size", what, halfExtents.x,
                 halfExtents.y);
    box.center = center;
    box.half = half;
    box.minX = minX;
    box.maxX = maxX;
    box.minY = minY;
    box.maxY = maxY;
    return true;
}

OverlapBoxId OverlapWorld::CreateBox(const OverlapBoxDef& def) {
    uint32_t index;
    if (!freeSlots_.empty()) {
        index = freeSlots_.back();
        freeSlots_.pop_back();
    } else {
        index = uint32_t(boxes_.size());
        boxes_.emplace_back();
    }
    // Take this reference only after emplace_back, which may have moved every box. The slot's
    // generation is deliberately not reset below, since it is what tells the new box from earlier
    // ones.
    Box& b = boxes_[index];
    // A reused slot still has the previous box's bounds, so bad input falls back to a zero-size
    // box at the origin. With no width it can't exceed the touch tolerance and so overlaps nothing
    // until it gets real bounds.
    if (!StoreBounds(b, def.center, def.halfExtents, "CreateBox")) StoreBounds(b, {}, {}, "CreateBox");
    b.tag = def.tag < tagNames_.size() ? def.tag : 0;
    if (b.tag != def.tag) log::Err(kLogTag, "CreateBox: unknown tag id {}; box left untagged", def.tag);
    b.listener = def.listener;
    b.user = def.user;
    b.userValue = def.userValue;
    b.alive = true;
    b.dying = false;
    b.enabled = def.enabled;
    b.inGrid = false;
    b.oversize = false;
    b.dropPairs = false;
    b.contacts.clear();
    ++liveCount_;
    MarkDirty(index);
    return {index, b.generation};
}

void OverlapWorld::DestroyBox(OverlapBoxId id) {
    Box* b = Lookup(id, "DestroyBox");
    if (!b) return;
    // Tag, user pointer and user value stay in place because Deliver copies them into the end
    // events of the other boxes.
    b->dying = true;
    b->dropPairs = true;
    b->listener = nullptr;  // its owner is going away: never call it again
    --liveCount_;
    MarkDirty(id.index);
}

void OverlapWorld::SetBounds(OverlapBoxId id, Vec2 center, Vec2 halfExtents) {
    Box* b = Lookup(id, "SetBounds");
    if (!b) return;
    // Unchanged bounds cost nothing in the next Step. The sizes are compared without sign, as
    // StoreBounds stores them.
    if (b->center == center && b->half == Vec2{std::fabs(halfExtents.x), std::fabs(halfExtents.y)}) return;
    if (StoreBounds(*b, center, halfExtents, "SetBounds")) MarkDirty(id.index);
}

void OverlapWorld::SetCenter(OverlapBoxId id, Vec2 center) {
    Box* b = Lookup(id, "SetCenter");
    if (!b) return;
    SetBounds(id, center, b->half);
}

void OverlapWorld::SetEnabled(OverlapBoxId id, bool enabled) {
    Box* b = Lookup(id, "SetEnabled");
    if (!b || b->enabled == enabled) return;
    b->enabled = enabled;
    // Switching the box on again does not clear this flag. That is how Step knows to end the old
    // pairs even though it finds the box enabled.
    if (!enabled) b->dropPairs = true;
    MarkDirty(id.index);
}

void OverlapWorld::SetListener(OverlapBoxId id, OverlapListener* listener) {
    if (Box* b = Lookup(id, "SetListener")) b->listener = listener;
}

void OverlapWorld::SetUser(OverlapBoxId id, void* user) {
    if (Box* b = Lookup(id, "SetUser")) b->user = user;
}

void OverlapWorld::SetUserValue(OverlapBoxId id, int64_t value) {
    if (Box* b = Lookup(id, "SetUserValue")) b->userValue = value;
}

bool OverlapWorld::IsEnabled(OverlapBoxId id) const {
    const Box* b = Lookup(id, nullptr);
    return b && b->enabled;
}

Vec2 OverlapWorld::GetCenter(OverlapBoxId id) const {
    const Box* b = Lookup(id, nullptr);
    return b ? b->center : Vec2{};
}

Vec2 OverlapWorld::GetHalfExtents(OverlapBoxId id) const {
    const Box* b = Lookup(id, nullptr);
    return b ? b->half : Vec2{};
}

OverlapTag OverlapWorld::GetTag(OverlapBoxId id) const {
    const Box* b = Lookup(id, nullptr);
    return b ? b->tag : 0;
}

void* OverlapWorld::GetUser(OverlapBoxId id) const {
    const Box* b = Lookup(id, nullptr);
    return b ? b->user : nullptr;
}

int64_t OverlapWorld::GetUserValue(OverlapBoxId id) const {
    const Box* b = Lookup(id, nullptr);
    return b ? b->userValue : 0;
}

// Contacts change in Step, so a box that was just switched off still reports its old count until
// then.
int OverlapWorld::OverlapCount(OverlapBoxId id) const {
    const Box* b = Lookup(id, nullptr);
    return b ? int(b->contacts.size()) : 0;
}

bool OverlapWorld::AreOverlapping(OverlapBoxId a, OverlapBoxId b) const {
    const Box* ba = Lookup(a, nullptr);
    const Box* bb = Lookup(b, nullptr);
    if (!ba || !bb) return false;
    // Either list can answer because contacts are symmetric, so the shorter one is searched for
    // the other box's slot.
    const auto& list = ba->contacts.size() <= bb->contacts.size() ? ba->contacts : bb->contacts;
    uint32_t other = ba->contacts.size() <= bb->contacts.size() ? b.index : a.index;
    return std::find(list.begin(), list.end(), other) != list.end();
}

void OverlapWorld::MarkDirty(uint32_t index) {
    Box& b = boxes_[index];
    // Keeps each slot in dirty_ at most once. A box moved and then destroyed would otherwise be
    // queued twice, and Step would free its slot twice and hand it to two boxes.
    if (b.dirty) return;
    b.dirty = true;
    dirty_.push_back(index);
}

// ---- broad phase ----

bool OverlapWorld::Overlaps(const Box& a, const Box& b) const {
    // The intersection's width is the smaller right edge minus the larger left edge, negative when
    // there is a gap. With half extents of 0.6, centers at x 0 and 1.2 give 0.6 - 0.6 = 0, no
    // overlap; centers at 0 and 1.0 give 0.6 - 0.4 = 0.2, an overlap if y agrees.
    return std::min(a.maxX, b.maxX) - std::max(a.minX, b.minX) > touchTolerance_ &&
           std::min(a.maxY, b.maxY) - std::max(a.minY, b.minY) > touchTolerance_;
}

int32_t OverlapWorld::CellOf(float v) const {
    // Rounds down rather than toward zero, so cells stay equally wide across the origin: with a
    // cell size of 2.4, -0.6 is in cell -1 and 0.6 in cell 0. The clamp must come before the cast,
    // as converting an out-of-range float to an integer is undefined.
    return int32_t(std::clamp(std::floor(v * invCellSize_), -kMaxCell, kMaxCell));
}

void OverlapWorld::GridInsert(uint32_t index) {
    Box& b = boxes_[index];
    // The cell range is remembered in the box because GridRemove runs after the bounds have
    // changed and must visit the cells that were filled here.
    b.cx0 = CellOf(b.minX);
    b.cy0 = CellOf(b.minY);
    b.cx1 = CellOf(b.maxX);
    b.cy1 = CellOf(b.maxY);
    b.inGrid = true;
    // Counted in 64 bits, since each side can span about 2^31 cells. A box of 16 by 16 cells makes
    // 256 and stays in the grid; 16 by 17 makes 272 and goes to the oversize list.
    b.oversize = (int64_t(b.cx1) - b.cx0 + 1) * (int64_t(b.cy1) - b.cy0 + 1) > kMaxGridCells;
    if (b.oversize) {
        oversize_.push_back(index);
        return;
    }
    for (int32_t cx = b.cx0; cx <= b.cx1; ++cx)
        for (int32_t cy = b.cy0; cy <= b.cy1; ++cy) cells_[CellKey(cx, cy)].push_back(index);
}

void OverlapWorld::GridRemove(uint32_t index) {
    Box& b = boxes_[index];
    if (!b.inGrid) return;
    b.inGrid = false;
    if (b.oversize) {
        SwapRemove(oversize_, index);
        return;
    }
    // Emptied cell lists stay in cells_ so their storage can be reused by the next box that
    // enters.
    for (int32_t cx = b.cx0; cx <= b.cx1; ++cx)
        for (int32_t cy = b.cy0; cy <= b.cy1; ++cy)
            if (auto it = cells_.find(CellKey(cx, cy)); it != cells_.end()) SwapRemove(it->second, index);
}

// ---- pairs ----

void OverlapWorld::EndPair(uint32_t a, uint32_t b) {
    // Removing the pair from both lists also means it is reported once, even when both boxes are
    // dirty.
    SwapRemove(boxes_[a].contacts, b);
    SwapRemove(boxes_[b].contacts, a);
    events_.push_back({std::min(a, b), std::max(a, b), false});
}

void OverlapWorld::EndAllPairs(uint32_t index) {
    Box& b = boxes_[index];
    // Only the other boxes' lists are edited inside the loop; this box's own list is being walked
    // and is cleared afterwards.
    for (uint32_t o : b.contacts) {
        SwapRemove(boxes_[o].contacts, index);
        events_.push_back({std::min(index, o), std::max(index, o), false});
    }
    b.contacts.clear();
}

void OverlapWorld::TryBegin(uint32_t d, uint32_t o) {
    Box& bd = boxes_[d];
    Box& bo = boxes_[o];
    // QueryNew stamps the querying box itself first, so this also stops a box from pairing with
    // itself.
    if (bo.queryStamp == stamp_) return;  // already seen through another cell
    bo.queryStamp = stamp_;
    if (!Overlaps(bd, bo)) return;
    // A pair that was already overlapping gets no second begin event. This also covers two dirty
    // boxes that find each other in turn.
    const auto& shorter = bd.contacts.size() <= bo.contacts.size() ? bd.contacts : bo.contacts;
    uint32_t wanted = bd.contacts.size() <= bo.contacts.size() ? o : d;
    if (std::find(shorter.begin(), shorter.end(), wanted) != shorter.end()) return;
    bd.contacts.push_back(o);
    bo.contacts.push_back(d);
    events_.push_back({std::min(d, o), std::max(d, o), true});
}

void OverlapWorld::QueryNew(uint32_t index) {
    Box& b = boxes_[index];
    // Stamp 0 is skipped because a new box starts with queryStamp 0 and would look already
    // visited.
    if (++stamp_ == 0) {  // the stamp wrapped: forget every old mark
        for (Box& x : boxes_) x.queryStamp = 0;
        stamp_ = 1;
    }
    b.queryStamp = stamp_;
    // An oversize box is in no cell, so it scans all slots, and inGrid leaves out free, disabled
    // and dying ones.
    if (b.oversize) {
        for (uint32_t o = 0; o < boxes_.size(); ++o)
            if (boxes_[o].inGrid) TryBegin(index, o);
        return;
    }
    for (int32_t cx = b.cx0; cx <= b.cx1; ++cx)
        for (int32_t cy = b.cy0; cy <= b.cy1; ++cy) {
            // Uses find so that looking into an empty area adds no cell to the map.
            auto it = cells_.find(CellKey(cx, cy));
            if (it == cells_.end()) continue;
            for (uint32_t o : it->second) TryBegin(index, o);
        }
    // Oversize boxes are missing from the cells, so every grid box has to be tested against them
    // separately.
    for (uint32_t o : oversize_) TryBegin(index, o);
}

void OverlapWorld::Step() {
    // A nested Step would clear events_ while the outer one is still walking it.
    if (dispatching_) {
        log::Err(kLogTag, "Step called from an overlap callback; ignored");
        return;
    }
    if (dirty_.empty()) return;
    events_.clear();

    // First every changed box takes its final place: boxes switched off or destroyed drop
    // their pairs and leave the grid, moved boxes change cells. Only then are new overlaps
    // looked for, so no pair can begin with a box that is on its way out in this same Step.
    for (uint32_t d : dirty_) {
        Box& b = boxes_[d];
        bool active = b.alive && !b.dying && b.enabled;
        if (b.dropPairs || !active) EndAllPairs(d);
        b.dropPairs = false;
        if (!active) {
            // Does nothing for a box that never entered the grid, such as one created disabled.
            GridRemove(d);
        } else if (!b.inGrid || CellOf(b.minX) != b.cx0 || CellOf(b.minY) != b.cy0 ||
                   CellOf(b.maxX) != b.cx1 || CellOf(b.maxY) != b.cy1) {
            // Reached only when the covered cells differ. With a cell size of 2.4, a box of half
            // extent 0.6 moving from x 1.0 to 1.2 stays in column 0 and skips this, but its pairs
            // are still tested again below.
            GridRemove(d);
            GridInsert(d);
        }
        if (b.dying) pendingFree_.push_back(d);
    }
    for (uint32_t d : dirty_) {
        Box& b = boxes_[d];
        // The flag is cleared and dirty_ emptied before any listener runs, so changes made in
        // callbacks queue up afresh for the next Step.
        b.dirty = false;
        if (!b.inGrid) continue;
        // Pairs that no longer overlap end (iterating backwards as EndPair swap-removes).
        for (size_t i = b.contacts.size(); i-- > 0;) {
            uint32_t o = b.contacts[i];
            if (!Overlaps(b, boxes_[o])) EndPair(d, o);
        }
        QueryNew(d);
    }
    dirty_.clear();

    // A pair has at most one end and one begin per Step, so no two events compare equal and the
    // result doesn't depend on how std::sort treats ties. For a box switched off and on, the end
    // of pair (3, 5) comes before its new begin.
    std::sort(events_.begin(), events_.end(), [](const PairEvent& x, const PairEvent& y) {
        if (x.begin != y.begin) return !x.begin;
        if (x.lo != y.lo) return x.lo < y.lo;
        return x.hi < y.hi;
    });

    // Listeners may change the world now; those changes only mark boxes dirty for the next
    // Step, so events_ stays as it is while it is walked.
    dispatching_ = true;
    for (const PairEvent& e : events_) {
        Deliver(e, e.lo, e.hi);
        Deliver(e, e.hi, e.lo);
    }
    dispatching_ = false;

    // Destroyed slots become reusable only now, so no id handed out during the callbacks can
    // share a slot with a box still named in this Step's events.
    for (uint32_t d : pendingFree_) {
        Box& b = boxes_[d];
        b.alive = false;
        b.dying = false;
        // A new generation makes old ids of this slot invalid. Zero is skipped on wrap-around
        // because it marks the null id.
        if (++b.generation == 0) b.generation = 1;
        freeSlots_.push_back(d);
    }
    pendingFree_.clear();
}

void OverlapWorld::Deliver(const PairEvent& e, uint32_t self, uint32_t other) {
    const Box& s = boxes_[self];
    // Checked at each delivery because an earlier callback in the same Step may have destroyed
    // this box or cleared its listener.
    if (!s.alive || s.dying || !s.listener) return;
    const Box& o = boxes_[other];
    // The contact holds copies, since the callback may create a box and move boxes_, leaving s and
    // o dangling. Nothing may read them after the call.
    OverlapContact c{this, {self, s.generation}, {other, o.generation}, o.tag, o.user, o.userValue};
    if (e.begin)
        s.listener->OnOverlapBegin(c);
    else
        s.listener->OnOverlapEnd(c);
}

}  // namespace engine
