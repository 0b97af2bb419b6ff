// Overlap areas: begin and end events, switching, destruction, tags, event order, changes
// made from callbacks, stale ids, a random run against brute force, and a tiny cover board.
#include "engine/overlap_world.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <new>
#include <functional>
#include <ostream>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/log.h"

#include "support/allocation_counter.h"
#include "support/log_capture.h"

namespace engine {
namespace {

// One delivered event: which box heard what about which other box.
struct Heard {
    bool begin;
    uint32_t self;
    uint32_t other;
    OverlapTag otherTag;
    bool operator==(const Heard&) const = default;
};

void PrintTo(const Heard& h, std::ostream* os) {
    *os << (h.begin ? "begin " : "end ") << h.self << "->" << h.other << " tag " << h.otherTag;
}

// Records every event of every box it listens to, in delivery order; an optional hook runs
// inside the callback so tests can change the world mid-dispatch.
class Recorder : public OverlapListener {
public:
    std::vector<Heard> heard;
    std::function<void(const OverlapContact&, bool begin)> hook;

    void OnOverlapBegin(const OverlapContact& c) override {
        heard.push_back({true, c.self.index, c.other.index, c.otherTag});
        if (hook) hook(c, true);
    }
    void OnOverlapEnd(const OverlapContact& c) override {
        heard.push_back({false, c.self.index, c.other.index, c.otherTag});
        if (hook) hook(c, false);
    }
    std::vector<Heard> Take() { return std::exchange(heard, {}); }
};

using test_support::LogCapture;

class OverlapWorldTest : public ::testing::Test {
protected:
    OverlapWorld world;
    Recorder rec;

    OverlapBoxId Box(Vec2 c, Vec2 half = {0.6f, 0.6f}, bool enabled = true, OverlapTag tag = 0) {
        return world.CreateBox({c, half, tag, enabled, &rec, nullptr});
    }
    static Heard B(OverlapBoxId s, OverlapBoxId o, OverlapTag t = 0) { return {true, s.index, o.index, t}; }
    static Heard E(OverlapBoxId s, OverlapBoxId o, OverlapTag t = 0) { return {false, s.index, o.index, t}; }
};

TEST_F(OverlapWorldTest, MovingIntoAndOutOfEachOtherReportsBeginAndEndToBoth) {
    auto a = Box({0, 0});
    auto b = Box({5, 0});
    world.Step();
    EXPECT_TRUE(rec.Take().empty());

    world.SetCenter(b, {0.6f, 0.6f});
    world.Step();
    EXPECT_EQ(rec.Take(), (std::vector<Heard>{B(a, b), B(b, a)}));
    EXPECT_TRUE(world.AreOverlapping(a, b));
    EXPECT_EQ(world.OverlapCount(a), 1);

    world.SetCenter(b, {0.3f, 0});  // still overlapping: nothing new
    world.Step();
    EXPECT_TRUE(rec.Take().empty());

    world.SetCenter(b, {9, 9});
    world.Step();
    EXPECT_EQ(rec.Take(), (std::vector<Heard>{E(a, b), E(b, a)}));
    EXPECT_FALSE(world.AreOverlapping(a, b));

    world.Step();  // nothing changed
    EXPECT_TRUE(rec.Take().empty());
}

// Where box b sits relative to a 1.2-wide box at the origin, and whether they overlap.
struct PlaceCase {
    const char* name;
    Vec2 center;
    bool overlaps;
};

TEST_F(OverlapWorldTest, TouchingEdgesAndCornersDoNotOverlap) {
    const PlaceCase cases[] = {
        {"edge to edge on x", {1.2f, 0}, false},
        {"edge to edge on y", {0, -1.2f}, false},
        {"corner to corner", {1.2f, 1.2f}, false},
        {"edge to edge after grid rounding", {3 * 1.2f - 2 * 1.2f, 0}, false},
        {"half a cell over", {0.6f, 0}, true},
        {"a quarter cell over both axes", {0.9f, 0.9f}, true},
        {"just apart", {1.21f, 0}, false},
        {"just inside", {1.19f, 0.5f}, true},
        {"same place", {0, 0}, true},
    };
    for (const PlaceCase& pc : cases) {
        OverlapWorld w;
        Recorder r;
        auto a = w.CreateBox({{0, 0}, {0.6f, 0.6f}, 0, true, &r, nullptr});
        auto b = w.CreateBox({pc.center, {0.6f, 0.6f}, 0, true, &r, nullptr});
        w.Step();
        EXPECT_EQ(w.AreOverlapping(a, b), pc.overlaps) << pc.name;
        EXPECT_EQ(r.heard.size(), pc.overlaps ? 2u : 0u) << pc.name;
    }
}

TEST_F(OverlapWorldTest, SwitchingOffEndsEveryOverlapAndSwitchingOnBeginsThemAgain) {
    auto low1 = Box({0, 0});
    auto low2 = Box({1.2f, 0});
    auto far = Box({10, 0});
    auto top = Box({0.6f, 0}, {0.6f, 0.6f}, /*enabled=*/false);
    world.Step();
    EXPECT_TRUE(rec.Take().empty()) << "a box created switched off overlaps nothing";

    world.SetEnabled(top, true);
    world.Step();
    EXPECT_EQ(rec.Take(), (std::vector<Heard>{B(low1, top), B(top, low1), B(low2, top), B(top, low2)}));

    world.SetEnabled(top, false);
    EXPECT_EQ(world.OverlapCount(low1), 1) << "nothing changes before the next Step";
    world.Step();
    EXPECT_EQ(rec.Take(), (std::vector<Heard>{E(low1, top), E(top, low1), E(low2, top), E(top, low2)}));
    EXPECT_EQ(world.OverlapCount(low1), 0);
    EXPECT_EQ(world.OverlapCount(top), 0);

    // A switched-off box may move freely; it overlaps nothing until it is on again.
    world.SetCenter(top, {10.6f, 0});
    world.Step();
    EXPECT_TRUE(rec.Take().empty());
    world.SetEnabled(top, true);
    world.Step();
    EXPECT_EQ(rec.Take(), (std::vector<Heard>{B(far, top), B(top, far)}));
}

TEST_F(OverlapWorldTest, OffAndOnBetweenTwoStepsEndsThenBeginsAgain) {
    auto low = Box({0, 0});
    auto top = Box({0.6f, 0});
    world.Step();
    rec.Take();

    world.SetEnabled(top, false);
    world.SetEnabled(top, true);
    world.Step();
    EXPECT_EQ(rec.Take(), (std::vector<Heard>{E(low, top), E(top, low), B(low, top), B(top, low)}));

    // On and off again before any Step: never began, so nothing to report.
    auto late = Box({0, 0.3f}, {0.6f, 0.6f}, false);
    world.SetEnabled(late, true);
    world.SetEnabled(late, false);
    world.Step();
    EXPECT_TRUE(rec.Take().empty());
}

TEST_F(OverlapWorldTest, DestroyedBoxEndsOverlapsOfOthersAndItsIdGoesStale) {
    auto a = Box({0, 0});
    auto b = Box({1.2f, 0});
    auto top = Box({0.6f, 0});
    world.Step();
    rec.Take();

    world.DestroyBox(top);
    EXPECT_FALSE(world.IsValid(top)) << "invalid at once";
    EXPECT_EQ(world.BoxCount(), 2);
    world.Step();
    EXPECT_EQ(rec.Take(), (std::vector<Heard>{E(a, top), E(b, top)})) << "the destroyed box hears nothing";

    // The slot is reused with a new generation; the old id stays invalid.
    auto again = Box({0.6f, 0});
    EXPECT_EQ(again.index, top.index);
    EXPECT_NE(again.generation, top.generation);
    EXPECT_FALSE(world.IsValid(top));
    EXPECT_TRUE(world.IsValid(again));
    world.Step();
    EXPECT_EQ(rec.Take(), (std::vector<Heard>{B(a, again), B(again, a), B(b, again), B(again, b)}));

    // Created and destroyed between two Steps: never overlapped, nothing to report.
    auto brief = Box({0, 0});
    world.DestroyBox(brief);
    world.Step();
    EXPECT_TRUE(rec.Take().empty());
}

TEST_F(OverlapWorldTest, TagsAreInternedAndReportedWithTheOtherBox) {
    OverlapTag check = world.InternTag("TileCheckCollision");
    EXPECT_NE(check, 0u);
    EXPECT_EQ(world.InternTag("TileCheckCollision"), check);
    EXPECT_EQ(world.FindTag("TileCheckCollision"), check);
    OverlapTag other = world.InternTag("Touch");
    EXPECT_NE(other, check);
    EXPECT_EQ(world.InternTag(""), 0u);
    EXPECT_EQ(world.FindTag("never"), 0u);
    EXPECT_EQ(world.TagName(check), "TileCheckCollision");
    EXPECT_EQ(world.TagName(999), "");

    auto a = Box({0, 0}, {0.6f, 0.6f}, true, check);
    auto b = Box({0.6f, 0}, {0.6f, 0.6f}, true, other);
    EXPECT_EQ(world.GetTag(a), check);
    world.Step();
    EXPECT_EQ(rec.Take(), (std::vector<Heard>{B(a, b, other), B(b, a, check)}));

    LogCapture logs;
    auto bad = Box({5, 5}, {1, 1}, true, 12345);
    EXPECT_EQ(world.GetTag(bad), 0u);
    EXPECT_EQ(logs.lines.size(), 1u);
}

// A random sequence of changes on a small world, the same in every run for a seed.
std::vector<Heard> RunScript(unsigned seed) {
    OverlapWorld w;
    Recorder r;
    std::mt19937 rng(seed);
    std::vector<OverlapBoxId> ids;
    for (int i = 0; i < 40; ++i)
        ids.push_back(w.CreateBox({{float(rng() % 10), float(rng() % 10)}, {0.6f, 0.6f}, 0, true, &r, nullptr}));
    for (int step = 0; step < 50; ++step) {
        for (int k = 0; k < 5; ++k) {
            auto& id = ids[rng() % ids.size()];
            switch (rng() % 4) {
                case 0: w.SetCenter(id, {float(rng() % 20) * 0.6f, float(rng() % 20) * 0.6f}); break;
                case 1: w.SetEnabled(id, !w.IsEnabled(id)); break;
                case 2: w.DestroyBox(id); id = w.CreateBox({{float(rng() % 10), 0}, {0.6f, 0.6f}, 0, true, &r, nullptr}); break;
                default: break;
            }
        }
        w.Step();
    }
    return r.heard;
}

TEST(OverlapWorldOrder, SameCallsGiveTheSameEventList) {
    auto first = RunScript(7);
    EXPECT_FALSE(first.empty());
    EXPECT_EQ(first, RunScript(7));
}

TEST_F(OverlapWorldTest, EndsComeBeforeBeginsAndPairsInIndexOrder) {
    // Created out of place order; the events still follow box indices, not discovery order.
    auto a = Box({20, 0});
    auto b = Box({0, 0});
    auto c = Box({0.6f, 0});
    auto d = Box({20.6f, 0});
    world.Step();
    EXPECT_EQ(rec.Take(), (std::vector<Heard>{B(a, d), B(d, a), B(b, c), B(c, b)}));

    // d leaves a and joins b and c; b leaves c the other way round.
    world.SetCenter(d, {0.3f, 0});
    world.SetCenter(b, {-0.6f, 0});
    world.Step();
    EXPECT_EQ(rec.Take(), (std::vector<Heard>{E(a, d), E(d, a), E(b, c), E(c, b), B(b, d), B(d, b), B(c, d),
                                              B(d, c)}));

    // Ends go first even when a beginning pair has the smaller indices.
    world.SetCenter(b, {20.3f, 0});
    world.Step();
    EXPECT_EQ(rec.Take(), (std::vector<Heard>{E(b, d), E(d, b), B(a, b), B(b, a)}));
}

TEST_F(OverlapWorldTest, CallbacksMayChangeTheWorldAndTheChangesWaitForTheNextStep) {
    auto a = Box({0, 0});
    auto b = Box({0.6f, 0});
    auto c = Box({0, 0.6f});
    OverlapBoxId created;
    // When a hears of b, a switches c off, moves b away, creates a box and destroys itself.
    rec.hook = [&](const OverlapContact& ct, bool begin) {
        if (!begin || ct.self != a || ct.other != b) return;
        ct.world->SetEnabled(c, false);
        ct.world->SetCenter(b, {30, 0});
        created = ct.world->CreateBox({{0, 0}, {0.6f, 0.6f}, 0, true, &rec, nullptr});
        ct.world->DestroyBox(a);
        ct.world->Step();  // refused: no Step inside a Step
    };
    LogCapture logs;
    world.Step();
    // a's remaining events are dropped (it was destroyed); b and c still hear this Step out.
    EXPECT_EQ(rec.Take(), (std::vector<Heard>{B(a, b), B(b, a), B(c, a), B(b, c), B(c, b)}));
    EXPECT_EQ(logs.lines.size(), 1u);
    EXPECT_TRUE(world.AreOverlapping(b, c)) << "the move waits for the next Step";
    EXPECT_TRUE(world.IsValid(created));
    EXPECT_NE(created.index, a.index) << "a's slot is not reused while its events are out";

    rec.hook = nullptr;
    world.Step();
    // a's destruction ends its overlaps with b and c; c off ends b-c; b moved away; the new
    // box overlaps nothing enabled (c is off, a is gone, b has moved).
    EXPECT_EQ(rec.Take(), (std::vector<Heard>{E(b, a), E(c, a), E(b, c), E(c, b)}));
}

TEST_F(OverlapWorldTest, StaleAndNullIdsAreLoggedAndIgnored) {
    LogCapture logs;
    auto a = Box({0, 0});
    world.DestroyBox(a);
    world.Step();
    const OverlapBoxId bad[] = {a, OverlapBoxId{}, OverlapBoxId{999, 1}};
    for (OverlapBoxId id : bad) {
        logs.lines.clear();
        EXPECT_FALSE(world.IsValid(id));
        world.SetBounds(id, {1, 1}, {1, 1});
        world.SetEnabled(id, true);
        world.DestroyBox(id);
        EXPECT_EQ(logs.lines.size(), 3u);
        EXPECT_FALSE(world.IsEnabled(id));
        EXPECT_EQ(world.GetUser(id), nullptr);
        EXPECT_EQ(world.OverlapCount(id), 0);
    }
    world.Step();
    EXPECT_TRUE(rec.Take().empty());
    EXPECT_EQ(world.BoxCount(), 0);
}

TEST_F(OverlapWorldTest, BadBoundsAreLoggedWithAFallback) {
    LogCapture logs;
    auto a = Box({0, 0});
    auto b = Box({5, 5});
    world.Step();
    world.SetBounds(b, {std::nanf(""), 0}, {1, 1});  // ignored: b stays where it was
    EXPECT_EQ(world.GetCenter(b), Vec2(5, 5));
    world.SetBounds(b, {0.5f, 0}, {-0.6f, -0.6f});  // taken as 0.6
    EXPECT_EQ(world.GetHalfExtents(b), Vec2(0.6f, 0.6f));
    auto huge = Box({0, 0}, {1e30f, 1e30f});  // too big for the grid, still overlaps
    world.Step();
    EXPECT_EQ(logs.lines.size(), 2u);
    EXPECT_TRUE(world.AreOverlapping(a, b));
    EXPECT_TRUE(world.AreOverlapping(a, huge));
    EXPECT_TRUE(world.AreOverlapping(b, huge));
    auto late = Box({-1e5f, 2e5f});  // a box arriving later still finds the huge one
    world.Step();
    EXPECT_TRUE(world.AreOverlapping(late, huge));
}

// Random changes checked against brute force: after every Step the kept pairs are exactly the
// overlapping pairs, and each box's events replayed on its old pairs give its new pairs.
TEST(OverlapWorldRandom, PairsMatchBruteForceAndEventsExplainEveryChange) {
    struct Mirror : OverlapListener {
        std::set<std::pair<uint32_t, uint32_t>> pairs;  // (self, other) as heard
        bool consistent = true;
        void OnOverlapBegin(const OverlapContact& c) override {
            consistent &= pairs.insert({c.self.index, c.other.index}).second;
        }
        void OnOverlapEnd(const OverlapContact& c) override {
            consistent &= pairs.erase({c.self.index, c.other.index}) == 1;
        }
    } mirror;
    OverlapWorld w(1.5f);
    std::mt19937 rng(12345);
    auto coord = [&] { return rng() % 3 == 0 ? float(int(rng() % 30) - 15) * 0.6f : float(int(rng() % 3000) - 1500) / 100.f; };
    // Now and then a box too big for the grid cells.
    auto size = [&] {
        return rng() % 40 == 0 ? Vec2{12, 12} : Vec2{float(1 + rng() % 200) / 100.f, float(1 + rng() % 200) / 100.f};
    };
    std::vector<OverlapBoxId> ids;
    for (int i = 0; i < 80; ++i) ids.push_back(w.CreateBox({{coord(), coord()}, size(), 0, rng() % 4 != 0, &mirror, nullptr}));
    for (int step = 0; step < 300; ++step) {
        int changes = int(rng() % 12);
        for (int k = 0; k < changes; ++k) {
            auto& id = ids[rng() % ids.size()];
            switch (rng() % 5) {
                case 0: case 1: w.SetCenter(id, {coord(), coord()}); break;
                case 2: w.SetBounds(id, w.GetCenter(id), size()); break;
                case 3: w.SetEnabled(id, !w.IsEnabled(id)); break;
                default: {
                    uint32_t gone = id.index;
                    w.DestroyBox(id);
                    // A destroyed box hears nothing more: drop what it had heard.
                    std::erase_if(mirror.pairs, [&](auto& p) { return p.first == gone; });
                    id = w.CreateBox({{coord(), coord()}, size(), 0, true, &mirror, nullptr});
                }
            }
        }
        w.Step();
        ASSERT_TRUE(mirror.consistent) << "step " << step << ": an end without a begin or a begin twice";
        std::set<std::pair<uint32_t, uint32_t>> expected;
        for (auto a : ids)
            for (auto b : ids) {
                if (a == b || !w.IsEnabled(a) || !w.IsEnabled(b)) continue;
                Vec2 ca = w.GetCenter(a), cb = w.GetCenter(b), ha = w.GetHalfExtents(a), hb = w.GetHalfExtents(b);
                bool ox = std::min(ca.x + ha.x, cb.x + hb.x) - std::max(ca.x - ha.x, cb.x - hb.x) > 1e-4f;
                bool oy = std::min(ca.y + ha.y, cb.y + hb.y) - std::max(ca.y - ha.y, cb.y - hb.y) > 1e-4f;
                if (ox && oy) expected.insert({a.index, b.index});
                EXPECT_EQ(w.AreOverlapping(a, b), ox && oy);
            }
        ASSERT_EQ(mirror.pairs, expected) << "step " << step;
    }
}

TEST(OverlapWorldCost, SteadyPlayAllocatesNothing) {
    if (!TILETRIO_COUNT_ALLOCATIONS) GTEST_SKIP() << "allocations are not counted under the sanitizer";
    struct Counter : OverlapListener {
        int events = 0;
        void OnOverlapBegin(const OverlapContact&) override { ++events; }
        void OnOverlapEnd(const OverlapContact&) override { ++events; }
    } counter;
    OverlapWorld w;
    std::vector<OverlapBoxId> ids;
    for (int f = 0; f < 3; ++f)
        for (int i = 0; i < 100; ++i)
            ids.push_back(w.CreateBox({{(i % 10) * 1.2f + f * 0.6f, (i / 10) * 1.2f}, {0.6f, 0.6f}, 0, true, &counter, nullptr}));
    w.Step();
    // Tiles taken and returned, and one flying across the board and back with its box on.
    auto play = [&] {
        for (size_t i = 0; i < ids.size(); i += 7) {
            w.SetEnabled(ids[i], false);
            w.Step();
            w.SetEnabled(ids[i], true);
            w.Step();
        }
        for (int t = 0; t <= 20; ++t) {
            w.SetCenter(ids[0], {t * 0.6f, t * 0.6f});
            w.Step();
        }
        w.SetCenter(ids[0], {0, 0});
        w.Step();
    };
    play();  // the first round may grow storage
    counter.events = 0;
    const long before = test_support::AllocationCount();
    play();
    for (int i = 0; i < 100; ++i) w.Step();  // idle frames
    EXPECT_EQ(test_support::AllocationCount() - before, 0);
    EXPECT_GT(counter.events, 100);
}

// The board's cover rule on three tiles and two floors: a tile is covered while a tile of a
// strictly higher floor overlaps it. Floor 0 holds `low` in the middle; floor 1 holds `left`
// and `right`, edge to edge, each half over `low`.
class TinyBoardTest : public ::testing::Test {
protected:
    struct Checker : OverlapListener {
        OverlapWorld* world = nullptr;
        OverlapTag checkTag = 0;
        OverlapBoxId box;
        int floorIndex = 0;
        bool onFloor = true;
        int countCollision = 0;

        bool Counts(const OverlapContact& c) const {
            if (c.otherTag != checkTag || !onFloor) return false;
            return floorIndex < c.otherUserValue;  // the other tile's floor
        }
        void OnOverlapBegin(const OverlapContact& c) override { countCollision += Counts(c); }
        void OnOverlapEnd(const OverlapContact& c) override { countCollision -= Counts(c); }
        bool Covered() const { return countCollision >= 1; }
        void Take() { onFloor = false; world->SetEnabled(box, false); }
        void PutBack() { onFloor = true; countCollision = 0; world->SetEnabled(box, true); }
    };

    OverlapWorld world;
    OverlapTag tag = world.InternTag("TileCheckCollision");
    Checker low, left, right;

    void SetUp() override {
        Place(low, 0, {0.6f, 0});
        Place(left, 1, {0, 0});
        Place(right, 1, {1.2f, 0});
        world.Step();
    }
    void Place(Checker& t, int floor, Vec2 at) {
        t.world = &world;
        t.checkTag = tag;
        t.floorIndex = floor;
        t.box = world.CreateBox({at, {0.6f, 0.6f}, tag, true, &t, &t, floor});
    }
};

TEST_F(TinyBoardTest, LowTileIsFreeOnlyAfterBothUpperTilesLeave) {
    EXPECT_EQ(low.countCollision, 2);
    EXPECT_FALSE(left.Covered()) << "same-floor neighbours never cover each other";
    EXPECT_FALSE(right.Covered());

    left.Take();
    world.Step();
    EXPECT_EQ(low.countCollision, 1);
    EXPECT_TRUE(low.Covered());

    right.Take();
    world.Step();
    EXPECT_FALSE(low.Covered());

    left.PutBack();  // undo: covers the tile below again, and starts counting afresh itself
    world.Step();
    EXPECT_EQ(low.countCollision, 1);
    EXPECT_FALSE(left.Covered());
}

TEST_F(TinyBoardTest, DestroyedUpperTileUncoversTheTileBelow) {
    world.DestroyBox(right.box);  // its floor still comes with the end event
    world.Step();
    EXPECT_EQ(low.countCollision, 1);
    world.DestroyBox(left.box);
    world.Step();
    EXPECT_FALSE(low.Covered());
}

TEST_F(TinyBoardTest, UntaggedAreasAreIgnored) {
    Recorder other;
    auto plain = world.CreateBox({{0.6f, 0}, {0.6f, 0.6f}, 0, true, &other, nullptr});
    world.Step();
    EXPECT_EQ(low.countCollision, 2);
    EXPECT_EQ(other.heard.size(), 3u);
    world.DestroyBox(plain);
    world.Step();
    EXPECT_EQ(low.countCollision, 2);
}

}  // namespace
}  // namespace engine
