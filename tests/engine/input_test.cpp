// Pointer input: the nearest touch area under the finger gets it; press, release, click,
// enter and leave in order, including sliding across areas and releasing elsewhere; disabled
// areas are skipped; events bubble to the nearest ancestor with a handler; an area that goes
// away while pressed is simply gone.
#include "engine/input.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/scene.h"
#include "lifecycle_probe.h"

namespace engine {
namespace {

using Journal = std::vector<std::string>;

// Records pointer events as "tag:event" and the finger count seen inside each handler.
class Listener : public ComponentBase<Listener>, public PointerHandler {
public:
    // The journal is borrowed: several listeners write to the fixture's single one, so the order
    // of events across nodes can be checked, and it has to outlive them.
    Listener(Journal* j, std::string tag) : journal(j), tag(std::move(tag)) {}
    Journal* journal;
    std::string tag;
    // One entry per event this listener heard, in the order heard, so a tap leaves five: enter,
    // down, up, click, exit.
    std::vector<int> fingers;
    // Lets a test change the scene from inside a handler, for example destroy the listener's own
    // node during "up".
    std::function<void(Listener&, std::string_view)> hook;

    void OnPointerDown(Vec2) override { Note("down"); }
    void OnPointerUp(Vec2) override { Note("up"); }
    void OnPointerClick(Vec2) override { Note("click"); }
    void OnPointerEnter(Vec2) override { Note("enter"); }
    void OnPointerExit(Vec2) override { Note("exit"); }
    bool WantsUpdate() const override { return false; }

private:
    // The event and the finger count are stored before the hook runs, because the hook may switch
    // off or destroy this very node; the event that triggers it is therefore still in the journal.
    void Note(std::string_view ev) {
        journal->push_back(tag + ":" + std::string(ev));
        fingers.push_back(GetInput().FingerCount());
        if (hook) hook(*this, ev);
    }
};

// The tests drive the one input object that GetInput() returns, so the fixture resets it before
// and after each test and lends it a resolver that reads the fixture's own ranks.
class InputTest : public ::testing::Test {
protected:
    void SetUp() override {
        log::SetEnabled(false);
        GetInput().Reset();
        // Screen points are world points; the drawing rank is a per-node number.
        PickResolver r;
        r.toSpace = [](const Node&, Vec2 screen, Vec2& space) {
            space = screen;
            return true;
        };
        // The lambda holds the fixture's address, which is why TearDown has to swap the resolver
        // out before the fixture is gone.
        r.rank = [this](const Node& n, int64_t& high, int64_t& low) {
            auto it = ranks.find(&n);
            // A node missing from the table ranks 0, which suits tests with a single area, such as
            // the rotated bar. The table is looked up on each call, so a test can reorder the
            // drawing just by writing a new rank.
            high = it == ranks.end() ? 0 : it->second;
            low = 0;
        };
        GetInput().SetResolver(r);
    }
    void TearDown() override {
        // The nodes go first, while the journal and ranks they are tied to still exist; the
        // fixture's members would otherwise be destroyed in reverse order, journal and ranks
        // before the scene.
        scene.Clear();
        GetInput().Reset();
        // An empty resolver replaces the one that points into this fixture.
        GetInput().SetResolver({});
    }
    /// A square area of side 100 centred at (x, y) with a listener, drawn at rank.
    Node* Area(const std::string& tag, float x, float y, int rank, Node* parent = nullptr) {
        Node* n = parent ? parent->AddChild(tag) : scene.CreateRoot(tag);
        // A world position, so an area under a parent lands on the same screen points as a root
        // one. With x = 50 and side 100 it spans 0..100.
        n->SetWorldPosition({x, y, 0});
        n->AddComponent<TouchArea>(Vec2{100, 100});
        n->AddComponent<Listener>(&journal, tag);
        // Assigned on each creation, so a new node that happens to reuse a freed node's address
        // gets its own rank and not the old one.
        ranks[n] = rank;
        return n;
    }
    // Hands over the events since the last call and leaves the journal empty, so each check sees
    // just what happened after the previous one.
    Journal Take() { return std::exchange(journal, {}); }

    Scene scene{"Input"};
    std::unordered_map<const Node*, int> ranks;
    Journal journal;
};

// Two overlapping areas: Low spans x 0..100, High spans x 50..150 and is drawn on top.
constexpr Vec2 kLowOnly{20, 50}, kBoth{75, 50}, kHighOnly{130, 50}, kNowhere{500, 500};

// At x = 75 both areas contain the point, so the rank decides: 2 beats 1 and high wins, then low
// is raised to 3 and wins. Neither pick needs a press or a refresh in between.
TEST_F(InputTest, PickTakesTheNearestAreaUnderThePoint) {
    Node* low = Area("low", 50, 50, 1);
    Node* high = Area("high", 100, 50, 2);
    EXPECT_EQ(GetInput().Pick(kLowOnly), low->GetComponent<TouchArea>());
    EXPECT_EQ(GetInput().Pick(kBoth), high->GetComponent<TouchArea>());
    EXPECT_EQ(GetInput().Pick(kHighOnly), high->GetComponent<TouchArea>());
    EXPECT_EQ(GetInput().Pick(kNowhere), nullptr);
    ranks[low] = 3;  // the order of drawing changed
    EXPECT_EQ(GetInput().Pick(kBoth), low->GetComponent<TouchArea>());
}

TEST_F(InputTest, PickFollowsTheNodeTransform) {
    // A thin bar 100 x 10, rotated a quarter turn and doubled: it covers x 90..110, y -100..100.
    Node* bar = scene.CreateRoot("Bar");
    // The half size 50 x 5 doubles to 100 x 10, and the quarter turn swaps the axes, which gives
    // 100 ± 10 across and 0 ± 100 up.
    bar->SetLocalPosition({100, 0, 0});
    bar->SetLocalRotation(90);
    bar->SetLocalScale({2, 2, 1});
    bar->AddComponent<TouchArea>(Vec2{100, 10});
    // 90 up the bar is inside the doubled half length of 100, but would miss the unscaled 50.
    EXPECT_NE(GetInput().Pick({100, 90}), nullptr);
    // 8 off the axis is inside the doubled half thickness of 10, but would miss the unscaled 5.
    EXPECT_NE(GetInput().Pick({108, -90}), nullptr);
    // This point would be a hit if the rotation were ignored, since the unturned bar would cover x
    // 0..200 and y -10..10.
    EXPECT_EQ(GetInput().Pick({150, 0}), nullptr);
    EXPECT_EQ(GetInput().Pick({100, 120}), nullptr);
}

TEST_F(InputTest, PressReleaseClickEnterLeaveSequences) {
    enum Op { Press, Move, Release };
    struct Act {
        Op op;
        Vec2 at;
    };
    // Each case is a script of one finger's actions and the full journal it must leave; an event
    // too many fails it as surely as a missing one.
    struct Case {
        const char* name;
        std::vector<Act> acts;
        Journal expected;
    };
    const Case cases[] = {
        {"tap", {{Press, kLowOnly}, {Release, kLowOnly}}, {"low:enter", "low:down", "low:up", "low:click", "low:exit"}},
        {"tap on the overlap goes to the top one",
         {{Press, kBoth}, {Release, kBoth}},
         {"high:enter", "high:down", "high:up", "high:click", "high:exit"}},
        {"move within the area",
         {{Press, kLowOnly}, {Move, {30, 60}}, {Release, {30, 60}}},
         {"low:enter", "low:down", "low:up", "low:click", "low:exit"}},
        {"release outside without moving first: up, no click",
         {{Press, kLowOnly}, {Release, kNowhere}},
         {"low:enter", "low:down", "low:up", "low:exit"}},
        {"slide out, then release outside: up, no click",
         {{Press, kLowOnly}, {Move, kNowhere}, {Release, kNowhere}},
         {"low:enter", "low:down", "low:exit", "low:up"}},
        {"release over another area: up to the pressed one, no click anywhere",
         {{Press, kLowOnly}, {Move, kHighOnly}, {Release, kHighOnly}},
         {"low:enter", "low:down", "low:exit", "high:enter", "low:up", "high:exit"}},
        {"slide across and back, release at home: click",
         {{Press, kLowOnly}, {Move, kBoth}, {Move, kNowhere}, {Move, kLowOnly}, {Release, kLowOnly}},
         {"low:enter", "low:down", "low:exit", "high:enter", "high:exit", "low:enter", "low:up", "low:click",
          "low:exit"}},
        {"press on nothing, slide onto an area: hover only",
         {{Press, kNowhere}, {Move, kLowOnly}, {Release, kLowOnly}},
         {"low:enter", "low:exit"}},
        {"move without a finger down does nothing", {{Move, kLowOnly}}, {}},
        {"release without a press does nothing", {{Release, kLowOnly}}, {}},
        {"press again without a release lifts the old touch there first (no click: it left the area)",
         {{Press, kLowOnly}, {Press, kHighOnly}, {Release, kHighOnly}},
         {"low:enter", "low:down", "low:up", "low:exit", "high:enter", "high:down", "high:up", "high:click",
          "high:exit"}},
    };
    // Both areas are made once and shared by all the cases, so a case must not move or remove
    // them.
    Area("low", 50, 50, 1);
    Area("high", 100, 50, 2);
    for (const Case& k : cases) {
        for (const Act& a : k.acts) {
            if (a.op == Press) GetInput().Press(a.at);
            if (a.op == Move) GetInput().Move(a.at);
            if (a.op == Release) GetInput().Release(a.at);
        }
        EXPECT_EQ(Take(), k.expected) << k.name;
        // Zero is also expected after a release that had no press, so a stray release must not
        // push the count below zero.
        EXPECT_EQ(GetInput().FingerCount(), 0) << k.name;
        // Drops any touch a failed case may have left, so that it can't spill into the next one.
        GetInput().Reset();
    }
}

TEST_F(InputTest, DisabledAndInactiveAreasAreSkipped) {
    Area("low", 50, 50, 1);
    Node* high = Area("high", 100, 50, 2);
    auto* area = high->GetComponent<TouchArea>();
    struct Case {
        const char* name;
        std::function<void()> change;
        const char* expectedTag;  // who gets the press on the overlap
    };
    // The cases build on each other and their order matters: each change applies to the state the
    // previous one left, and the destroyed node comes last because nothing brings it back.
    const Case cases[] = {
        {"both on", [] {}, "high"},
        {"top area disabled", [&] { area->SetEnabled(false); }, "low"},
        {"enabled again", [&] { area->SetEnabled(true); }, "high"},
        {"top node inactive", [&] { high->SetActive(false); }, "low"},
        {"active again", [&] { high->SetActive(true); }, "high"},
        {"top node destroyed", [&] { high->Destroy(); }, "low"},
    };
    for (const Case& k : cases) {
        // Neither Refresh nor FlushDestroyed runs between the change and the press, so a
        // switched-off or destroyed area must be skipped at once.
        k.change();
        GetInput().Press(kBoth);
        GetInput().Release(kBoth);
        Journal j = Take();
        // An assertion that stops the test, since the next check reads the first entry.
        ASSERT_FALSE(j.empty()) << k.name;
        EXPECT_EQ(j[0], std::string(k.expectedTag) + ":enter") << k.name;
        // Five events make a whole tap, so the area that got the enter also got the click and the
        // other one heard nothing.
        EXPECT_EQ(j.size(), 5u) << k.name;
    }
}

TEST_F(InputTest, FingerCountInsideHandlers) {
    Node* low = Area("low", 50, 50, 1);
    Node* high = Area("high", 100, 50, 2);
    // The second argument tells the fingers apart; each has its own press, hover and click.
    GetInput().Press(kLowOnly, 0);
    GetInput().Press(kHighOnly, 1);
    EXPECT_EQ(GetInput().FingerCount(), 2);
    GetInput().Release(kHighOnly, 1);
    GetInput().Release(kLowOnly, 0);
    EXPECT_EQ(GetInput().FingerCount(), 0);
    // enter, down while the fingers are down; up, click, exit after the finger lifted.
    EXPECT_EQ(low->GetComponent<Listener>()->fingers, (std::vector<int>{1, 1, 0, 0, 0}));
    // High is pressed second, so it sees 2 on enter and down; when its finger lifts, the one on
    // low is still down, hence 1 for up, click and exit.
    EXPECT_EQ(high->GetComponent<Listener>()->fingers, (std::vector<int>{2, 2, 1, 1, 1}));
    EXPECT_EQ(Take(), (Journal{"low:enter", "low:down", "high:enter", "high:down", "high:up", "high:click",
                               "high:exit", "low:up", "low:click", "low:exit"}));
}

TEST_F(InputTest, EventsBubbleToTheNearestAncestorWithAHandler) {
    //  Grand(listener) ─ Parent(listener) ─ Mid(disabled listener) ─ Leaf(area only)
    Node* grand = scene.CreateRoot("Grand");
    grand->AddComponent<Listener>(&journal, "grand");
    Node* parent = grand->AddChild("Parent");
    auto* parentListener = parent->AddComponent<Listener>(&journal, "parent");
    Node* mid = parent->AddChild("Mid");
    // A disabled handler must be passed over, not stop the search, so the events go on up to the
    // parent.
    mid->AddComponent<Listener>(&journal, "mid")->SetEnabled(false);
    Node* leaf = mid->AddChild("Leaf");
    leaf->AddComponent<TouchArea>(Vec2{100, 100});

    // No node here was moved, so the leaf's area is centred on the origin and this point hits it.
    GetInput().Press({0, 0});
    GetInput().Release({0, 0});
    EXPECT_EQ(Take(), (Journal{"parent:enter", "parent:down", "parent:up", "parent:click", "parent:exit"}));

    // Now two disabled listeners in a row lie between the leaf and the grandparent.
    parentListener->SetEnabled(false);
    GetInput().Press({0, 0});
    GetInput().Release({0, 0});
    EXPECT_EQ(Take(), (Journal{"grand:enter", "grand:down", "grand:up", "grand:click", "grand:exit"}));

    // A handler on the area's own node comes first.
    leaf->AddComponent<Listener>(&journal, "leaf");
    GetInput().Press({0, 0});
    GetInput().Release({0, 0});
    EXPECT_EQ(Take(), (Journal{"leaf:enter", "leaf:down", "leaf:up", "leaf:click", "leaf:exit"}));
}

TEST_F(InputTest, AreaDestroyedWhilePressed) {
    struct Case {
        const char* name;
        // Destroy alone leaves the node to be freed by FlushDestroyed; the flag chooses whether
        // the input still holds a touch on a node that is merely marked or on one already freed.
        bool flushBeforeRelease;
        bool moveAfter;
    };
    const Case cases[] = {
        {"destroyed, released in the same frame", false, false},
        {"destroyed and freed, then released", true, false},
        {"destroyed and freed, moved, then released", true, true},
    };
    for (const Case& k : cases) {
        Node* low = Area("low", 50, 50, 1);
        GetInput().Press(kLowOnly);
        // Throws away the enter and down of the press, so that the check below covers just what
        // follows the destruction.
        Take();
        low->Destroy();
        if (k.flushBeforeRelease) scene.FlushDestroyed();
        if (k.moveAfter) GetInput().Move({30, 30});
        // Runs with the finger still down on the lost area, so the hover update has to cope with
        // that as well as the release.
        GetInput().Refresh();
        GetInput().Release(kLowOnly);
        // The listener went with its node: it hears nothing more, not even the release.
        EXPECT_EQ(Take(), Journal{}) << k.name;
        EXPECT_EQ(GetInput().FingerCount(), 0) << k.name;
        // In the first case the node has not been freed yet at this point, and still it must not
        // be picked.
        EXPECT_EQ(GetInput().Pick(kLowOnly), nullptr) << k.name;
        // Frees the node of the case that skipped the flush, before the next one creates another
        // "low" in the same place.
        scene.FlushDestroyed();
    }
}

TEST_F(InputTest, AreaSwitchedOffInItsOwnDownHandlerGetsNoClick) {
    Node* low = Area("low", 50, 50, 1);
    // The node goes inactive while its own press is still being delivered. Just the click is
    // checked; whether up or exit are heard is left open.
    low->GetComponent<Listener>()->hook = [&](Listener&, std::string_view ev) {
        if (ev == "down") low->SetActive(false);
    };
    GetInput().Press(kLowOnly);
    GetInput().Release(kLowOnly);
    Journal j = Take();
    EXPECT_EQ(std::count(j.begin(), j.end(), "low:click"), 0);
}

TEST_F(InputTest, RefreshDeliversEnterAndLeaveToAStillFinger) {
    Area("low", 50, 50, 1);
    GetInput().Press(kBoth);
    EXPECT_EQ(Take(), (Journal{"low:enter", "low:down"}));
    Node* high = Area("high", 100, 50, 2);  // appears on top under the finger
    // The finger has not moved, so it is Refresh that must pick again and notice the new area.
    GetInput().Refresh();
    EXPECT_EQ(Take(), (Journal{"low:exit", "high:enter"}));
    // Switched off: its handlers are out of the active tree and hear nothing, the area below
    // gets the finger back.
    high->SetActive(false);
    GetInput().Refresh();
    EXPECT_EQ(Take(), (Journal{"low:enter"}));
    // The press began on low and the finger is over low again at release, so it counts as a click
    // although high had the finger in between.
    GetInput().Release(kBoth);
    EXPECT_EQ(Take(), (Journal{"low:up", "low:click", "low:exit"}));
}

TEST_F(InputTest, TileDestroyedInItsUpHandlerGetsNoClick) {
    Node* low = Area("low", 50, 50, 1);
    // "low:up" is in the journal because the listener records before it calls the hook; the click
    // and exit that would normally follow must not reach the destroyed node.
    low->GetComponent<Listener>()->hook = [&](Listener&, std::string_view ev) {
        if (ev == "up") low->Destroy();
    };
    GetInput().Press(kLowOnly);
    GetInput().Release(kLowOnly);
    EXPECT_EQ(Take(), (Journal{"low:enter", "low:down", "low:up"}));
    scene.FlushDestroyed();
    GetInput().Refresh();
    // A second tap on the same spot, after the node is freed, must find no area and leave no trace
    // of the first touch.
    GetInput().Press(kLowOnly);
    GetInput().Release(kLowOnly);
    EXPECT_EQ(Take(), Journal{});
}

}  // namespace
}  // namespace engine

namespace engine {
namespace {

// Records the drag events of a list that holds the tapped areas.
class DragProbe : public ComponentBase<DragProbe>, public DragHandler {
public:
    explicit DragProbe(std::vector<std::string>* j) : journal(j) {}
    std::vector<std::string>* journal;
    // Sum of the steps passed to OnDrag, to be compared with the finger's whole path.
    Vec2 travelled{};
    void OnBeginDrag(Vec2, Vec2) override { journal->push_back("list:begin"); }
    void OnDrag(Vec2, Vec2 d) override {
        travelled = travelled + d;
        journal->push_back("list:drag");
    }
    void OnEndDrag(Vec2) override { journal->push_back("list:end"); }
    bool WantsUpdate() const override { return false; }
};

// The drag ends at (20, 80), still inside the cell's 0..100 square, so the click is missing
// because the list took the finger over and not because it left the cell.
TEST_F(InputTest, AFingerThatTravelsBecomesTheListsDragAndNoClick) {
    struct Case {
        const char* name;
        bool withList;
        Vec2 to;
        Journal expected;
    };
    const Case cases[] = {
        {"a shake under the threshold stays a tap", true, {20 + 3, 50 + 5},
         {"cell:enter", "cell:down", "cell:up", "cell:click", "cell:exit"}},
        {"a drag inside a list: the list follows, the cell hears up but no click", true, {20, 50 + 30},
         {"cell:enter", "cell:down", "list:begin", "list:drag", "list:end", "cell:up", "cell:exit"}},
        {"no list above: the same travel is still a tap", false, {20, 50 + 30},
         {"cell:enter", "cell:down", "cell:up", "cell:click", "cell:exit"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Node* list = scene.CreateRoot("list");
        // Without the probe the parent node is still there but has no drag handler, so the same 30
        // units of travel stay a tap.
        DragProbe* probe = c.withList ? list->AddComponent<DragProbe>(&journal) : nullptr;
        Area("cell", 50, 50, 1, list);
        GetInput().Press({20, 50});
        GetInput().Move(c.to);
        GetInput().Release(c.to);
        EXPECT_EQ(Take(), c.expected);
        // The drag follows the finger from where it went down, threshold included.
        if (probe && c.withList) {
            // For the 30-unit move the sum must be 30, not 30 less the threshold; for the shake no
            // drag starts and it stays 0.
            EXPECT_EQ(probe->travelled.y, c.to.y - 50 > kDragThreshold ? c.to.y - 50 : 0);
        }
        // Frees the list, its cell and the probe, so the pointer above must not be used after
        // this, and the next case starts with an empty scene.
        scene.Clear();
    }
}

}  // namespace
}  // namespace engine
