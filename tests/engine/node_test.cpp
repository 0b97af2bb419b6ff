// The node tree: component lifecycle order, activity rules, deferred destruction, cloning with
// reference remapping, re-parenting that keeps the world transform, sibling order and lookup.
#include "engine/node.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "lifecycle_probe.h"

namespace engine {
namespace {

using testing::AppSceneTest;
using testing::Journal;
using testing::LogCapture;
using testing::Probe;
using testing::Take;

// One step of a lifecycle table: do something, then expect exactly these callbacks.
struct Beat {
    // Streamed into the failure message, so a mismatch names the beat that caused it.
    const char* what;
    std::function<void()> act;
    // Compared in full and in order. An empty list is a real expectation: the step must stay
    // silent.
    Journal expected;
};

// The probes of a test share the fixture's one journal, so the order of entries across different
// nodes is the true call order, not just the order within one component.
class NodeTest : public AppSceneTest {
protected:
    // Taking the journal after each beat leaves the next one with just its own callbacks. The
    // first beat also collects whatever was recorded before Play, so tests either call Take
    // beforehand or list those entries in that beat. EXPECT rather than ASSERT lets the remaining
    // beats run after a mismatch; they build on each other's state, so read the first failure
    // first.
    void Play(const std::vector<Beat>& beats) {
        for (const Beat& b : beats) {
            b.act();
            EXPECT_EQ(Take(journal), b.expected) << "after: " << b.what;
        }
    }
    // The probe keeps a raw pointer to the fixture's journal, and the tag tells nodes apart in it.
    // With enabled false the component arrives switched off, so adding it records nothing even on
    // an active node.
    Probe* AddProbe(Node* n, const std::string& tag, bool enabled = true) {
        return n->AddComponent<Probe>(&journal, tag, enabled);
    }
};

// ------------------------------------------------------------------ lifecycle order

TEST_F(NodeTest, LifecycleOfOneComponentOnAnActiveNode) {
    Node* a = scene->CreateRoot("A");
    // Three rules in one run: Start waits for the first frame and comes once, however often the
    // node is switched off and on. Repeating a SetActive or Destroy that already took effect is
    // silent. Destroy sends OnDisable at once but leaves OnDestroy to the end of the next Step.
    Play({
        {"add to an active node", [&] { AddProbe(a, "a"); }, {"a:Awake", "a:OnEnable"}},
        {"first frame", [&] { Step(); }, {"a:Start", "a:Update", "a:LateUpdate"}},
        {"second frame", [&] { Step(); }, {"a:Update", "a:LateUpdate"}},
        {"deactivate", [&] { a->SetActive(false); }, {"a:OnDisable"}},
        {"deactivate again", [&] { a->SetActive(false); }, {}},
        {"frame while inactive", [&] { Step(); }, {}},
        {"reactivate", [&] { a->SetActive(true); }, {"a:OnEnable"}},
        {"frame: no second Start", [&] { Step(); }, {"a:Update", "a:LateUpdate"}},
        {"destroy", [&] { a->Destroy(); }, {"a:OnDisable"}},
        {"destroy twice", [&] { a->Destroy(); }, {}},
        {"frame: OnDestroy at its end", [&] { Step(); }, {"a:OnDestroy"}},
        {"later frame", [&] { Step(); }, {}},
    });
}

TEST_F(NodeTest, LifecycleOfATreeBuiltInactiveThenActivated) {
    Node* p = scene->CreateRoot("P");
    // Switched off before any probe is added, so Awake is held back for the whole subtree until
    // the activation beat.
    p->SetActive(false);
    Node* c = p->AddChild("C");
    Node* g = c->AddChild("G");
    // Waking goes parent first, with a node's Awake and OnEnable both delivered before its child's
    // Awake; OnDisable and OnDestroy go the other way. Switching g off under the inactive c only
    // changes g's own flag, which is why c wakes alone afterwards. At the end the components are
    // already disabled, so Destroy has no OnDisable to send, but they were awoken once and so
    // still get OnDestroy.
    Play({
        {"add while the parent is inactive",
         [&] {
             AddProbe(p, "p");
             AddProbe(c, "c");
             AddProbe(g, "g");
         },
         {}},
        {"frames while inactive", [&] { Step(3); }, {}},
        {"activate the parent: parent first",
         [&] { p->SetActive(true); },
         {"p:Awake", "p:OnEnable", "c:Awake", "c:OnEnable", "g:Awake", "g:OnEnable"}},
        {"first frame: all Starts, then Updates in tree order",
         [&] { Step(); },
         {"p:Start", "c:Start", "g:Start", "p:Update", "c:Update", "g:Update", "p:LateUpdate", "c:LateUpdate",
          "g:LateUpdate"}},
        {"deactivate the middle: children first", [&] { c->SetActive(false); }, {"g:OnDisable", "c:OnDisable"}},
        {"frame", [&] { Step(); }, {"p:Update", "p:LateUpdate"}},
        {"a child switched off under an inactive parent stays quiet", [&] { g->SetActive(false); }, {}},
        {"reactivate the middle: only it wakes", [&] { c->SetActive(true); }, {"c:OnEnable"}},
        {"reactivate the child", [&] { g->SetActive(true); }, {"g:OnEnable"}},
        {"deactivate the root: children first",
         [&] { p->SetActive(false); },
         {"g:OnDisable", "c:OnDisable", "p:OnDisable"}},
        {"destroy while inactive: no OnDisable", [&] { p->Destroy(); }, {}},
        {"end of frame: OnDestroy children first", [&] { Step(); }, {"g:OnDestroy", "c:OnDestroy", "p:OnDestroy"}},
    });
}

TEST_F(NodeTest, LifecycleOfComponentEnableSwitch) {
    Node* a = scene->CreateRoot("A");
    // Filled in by the first beat. The whole table is built before any beat runs, so the lambdas
    // must capture this variable by reference; a copy would still hold null.
    Probe* probe = nullptr;
    // A component runs only while its own switch and its node are both on, and a callback comes
    // only when that combined state changes. Disabling it while the node is off is therefore
    // silent, and so is switching the node back on, because the component's own switch is still
    // off. Awake waits for the first time both are on.
    Play({
        {"add disabled", [&] { probe = AddProbe(a, "a", false); }, {}},
        {"frame: no Start while disabled", [&] { Step(); }, {}},
        {"enable", [&] { probe->SetEnabled(true); }, {"a:Awake", "a:OnEnable"}},
        {"frame", [&] { Step(); }, {"a:Start", "a:Update", "a:LateUpdate"}},
        {"disable", [&] { probe->SetEnabled(false); }, {"a:OnDisable"}},
        {"frame while disabled", [&] { Step(); }, {}},
        {"enable again", [&] { probe->SetEnabled(true); }, {"a:OnEnable"}},
        {"node off", [&] { a->SetActive(false); }, {"a:OnDisable"}},
        {"disable while the node is off", [&] { probe->SetEnabled(false); }, {}},
        {"node on: component still disabled", [&] { a->SetActive(true); }, {}},
        {"enable on an active node", [&] { probe->SetEnabled(true); }, {"a:OnEnable"}},
        {"frame", [&] { Step(); }, {"a:Update", "a:LateUpdate"}},
    });
}

// OnDestroy is the counterpart of Awake: a component that was never awoken has nothing to undo, so
// it is dropped without a callback.
TEST_F(NodeTest, ComponentNeverAwokenGetsNoOnDestroy) {
    Node* a = scene->CreateRoot("A");
    a->SetActive(false);
    Play({
        {"add to an inactive node", [&] { AddProbe(a, "a"); }, {}},
        {"destroy", [&] { a->Destroy(); }, {}},
        {"frame", [&] { Step(); }, {}},
    });
}

TEST_F(NodeTest, ReparentingAcrossActivityDeliversEnableAndDisable) {
    Node* on = scene->CreateRoot("On");
    Node* off = scene->CreateRoot("Off");
    off->SetActive(false);
    Node* c = on->AddChild("C");
    AddProbe(c, "c");
    // Drops the Awake and OnEnable from adding the probe; otherwise they would count towards the
    // first beat.
    Take(journal);
    // The node's own active flag stays on throughout; what changes is whether its ancestors are
    // active. A null parent makes it a root of the same scene, still active, so that last move
    // sends nothing.
    Play({
        {"move under an inactive parent", [&] { c->SetParent(off); }, {"c:OnDisable"}},
        {"move back", [&] { c->SetParent(on); }, {"c:OnEnable"}},
        {"move to the root list", [&] { c->SetParent(nullptr); }, {}},
    });
    EXPECT_EQ(c->Parent(), nullptr);
    EXPECT_EQ(c->GetScene(), scene);
}

// A component created during a frame starts on the next frame, before its first Update.
TEST_F(NodeTest, ComponentAddedDuringUpdateStartsNextFrame) {
    Node* a = scene->CreateRoot("A");
    Probe* pa = AddProbe(a, "a");
    Step();
    Take(journal);
    // Installed after the first frame, when updates is already 1. The probe raises the count
    // before it calls the hook, so the next frame arrives here with 2 and spawns b once. Without
    // the count check, the following frame would spawn another B and spoil the second beat.
    pa->hook = [&](Probe& self, std::string_view ev) {
        if (ev != "Update" || self.updates != 2) return;
        Node* b = scene->CreateRoot("B");
        AddProbe(b, "b");
    };
    // Awake and OnEnable run inside a's Update, at the moment b is added. The rest of that frame
    // skips b, including its LateUpdate, so b never sees a LateUpdate before its Start.
    Play({
        {"frame that spawns b", [&] { Step(); }, {"a:Update", "b:Awake", "b:OnEnable", "a:LateUpdate"}},
        {"next frame", [&] { Step(); }, {"b:Start", "a:Update", "b:Update", "a:LateUpdate", "b:LateUpdate"}},
    });
}

TEST_F(NodeTest, EnableDuringOnEnableOfParentDoesNotWakeChildrenOfASwitchedOffNode) {
    // A component that switches its own node off while it is being enabled: the children of
    // that node must not hear OnEnable, since they are not in the active tree.
    Node* p = scene->CreateRoot("P");
    p->SetActive(false);
    Node* c = p->AddChild("C");
    Probe* pp = AddProbe(p, "p");
    AddProbe(c, "c");
    // Re-enters SetActive on the same node: the outer call is still enabling p when this one
    // switches it off. The outer call must look at p's state again before going on to the
    // children.
    pp->hook = [&](Probe&, std::string_view ev) {
        if (ev == "OnEnable") p->SetActive(false);
    };
    p->SetActive(true);
    EXPECT_FALSE(c->ActiveInHierarchy());
    // The entry for c is missing altogether, not just its OnEnable: it was never awoken, so it
    // would still get Awake on a later activation.
    EXPECT_EQ(Take(journal), (Journal{"p:Awake", "p:OnEnable", "p:OnDisable"}));
}

// Never finishes by itself; it ends when its owner is deactivated or the routines are cleared. The
// journal comes in as a pointer because the routine outlives the call that made it, so whatever it
// points to must last as long as the routine can resume.
Routine NoteEachFrame(Journal* j) {
    j->push_back("routine:run");
    for (;;) {
        co_await NextFrame{};
        j->push_back("routine:resume");
    }
}

TEST_F(NodeTest, RoutinesResumeBetweenUpdateAndLateUpdate) {
    // The journal is not cleared here, so the Awake and OnEnable from this call show up in the
    // first beat below.
    Probe* a = AddProbe(scene->CreateRoot("A"), "a");
    Play({
        {"start: runs at once",
         [&] { a->StartRoutine(NoteEachFrame(&journal)); },
         {"a:Awake", "a:OnEnable", "routine:run"}},
        {"frame", [&] { Step(); }, {"a:Start", "a:Update", "routine:resume", "a:LateUpdate"}},
        {"deactivate stops it", [&] { a->GetNode()->SetActive(false); }, {"a:OnDisable"}},
        {"reactivate: it stays stopped", [&] { a->GetNode()->SetActive(true); }, {"a:OnEnable"}},
        {"frame", [&] { Step(); }, {"a:Update", "a:LateUpdate"}},
    });
}

// ------------------------------------------------------------------ activity

TEST_F(NodeTest, ActiveInHierarchyNeedsEveryAncestorActive) {
    // Switches for the top node and the leaf. The node between them stays on in each row, so the
    // parent's state has to reach the leaf across a level that is active itself. In the last row
    // both flags are on, and only the pending destruction of the parent takes the leaf out.
    struct Case {
        bool parent, child, destroyParent;
        bool childInHierarchy;
    };
    const Case cases[] = {
        {true, true, false, true},
        {false, true, false, false},
        {true, false, false, false},
        {false, false, false, false},
        {true, true, true, false},
    };
    for (const Case& k : cases) {
        Node* p = scene->CreateRoot("P");
        Node* g = p->AddChild("Mid")->AddChild("Leaf");
        p->SetActive(k.parent);
        g->SetActive(k.child);
        if (k.destroyParent) p->Destroy();
        EXPECT_EQ(g->ActiveInHierarchy(), k.childInHierarchy) << k.parent << k.child << k.destroyParent;
        // The leaf's own flag must not change with its ancestors, or it could not come back by
        // itself when they are switched on again.
        EXPECT_EQ(g->ActiveSelf(), k.child);
        // Repeats the call in the row that destroyed the parent already, which has no further
        // effect. The Step then frees the tree before the next row builds its own.
        p->Destroy();
        Step();
    }
}

// ------------------------------------------------------------------ deferred destruction

// Holds weak references and reads its node from OnDestroy (ASan catches a stale access).
class Watcher : public ComponentBase<Watcher> {
public:
    std::string* seenName = nullptr;
    void OnDestroy() override {
        // Reads the parent as well as the node, so it must sit on a node that has a parent. It
        // shows that neither has been freed when OnDestroy runs, even when the parent is being
        // destroyed in the same flush.
        if (seenName) *seenName = GetNode()->Name() + "/" + GetNode()->Parent()->Name();
    }
};

TEST_F(NodeTest, DestroyedNodeStaysUntilTheEndOfTheFrame) {
    Node* root = scene->CreateRoot("Root");
    Node* a = root->AddChild("A");
    Node* leaf = a->AddChild("Leaf");
    std::string seen;
    auto* w = leaf->AddComponent<Watcher>();
    w->seenName = &seen;
    // After the Step below, the raw pointers a, leaf and w refer to freed objects. Weak references
    // turn empty instead, so they are what the test may still ask about then.
    WeakRef<Node> weakA(a), weakLeaf(leaf);
    WeakRef<Component> weakW(w);

    a->Destroy();
    // Still there this frame, but out of the active tree and out of lookups.
    EXPECT_TRUE(a->IsDestroyed());
    // Destruction is only marked at this point: references and the child count still see the node,
    // while activity and lookups already leave it out.
    EXPECT_EQ(weakA.Get(), a);
    EXPECT_EQ(weakLeaf.Get(), leaf);
    EXPECT_EQ(root->ChildCount(), 1u);
    EXPECT_FALSE(leaf->ActiveInHierarchy());
    EXPECT_FALSE(w->IsActiveAndEnabled());
    EXPECT_EQ(root->Find("A"), nullptr);
    EXPECT_EQ(scene->Find("Leaf"), nullptr);
    EXPECT_TRUE(seen.empty());

    Step();
    EXPECT_EQ(seen, "Leaf/A");  // OnDestroy ran with the tree still readable
    EXPECT_FALSE(weakA);
    EXPECT_FALSE(weakLeaf);
    EXPECT_FALSE(weakW);
    EXPECT_EQ(root->ChildCount(), 0u);
}

TEST_F(NodeTest, DestroyDuringUpdateSkipsTheRestOfTheFrameForThatNode) {
    Node* a = scene->CreateRoot("A");
    Node* b = scene->CreateRoot("B");
    Probe* pa = AddProbe(a, "a");
    AddProbe(b, "b");
    Step();
    Take(journal);
    // a comes before b in tree order, so b is destroyed before its own Update in that frame. Its
    // OnDisable lands between a's Update and LateUpdate, and its OnDestroy follows at the end of
    // the frame. Just one frame runs with this hook, because b is freed at the end of it.
    pa->hook = [&](Probe&, std::string_view ev) {
        if (ev == "Update") b->Destroy();
    };
    Step();
    EXPECT_EQ(Take(journal), (Journal{"a:Update", "b:OnDisable", "a:LateUpdate", "b:OnDestroy"}));
    EXPECT_EQ(scene->RootCount(), 1u);
}

TEST_F(NodeTest, OnDestroyMayDestroyAndCreateOtherNodes) {
    Node* a = scene->CreateRoot("A");
    Node* b = scene->CreateRoot("B");
    Probe* pa = AddProbe(a, "a");
    AddProbe(b, "b");
    // Changes the tree while the scene is working through its destroyed nodes: one more root gets
    // marked and a new one is added during that pass.
    pa->hook = [&](Probe&, std::string_view ev) {
        if (ev != "OnDestroy") return;
        b->Destroy();
        AddProbe(scene->CreateRoot("Spawned"), "s");
    };
    Take(journal);
    a->Destroy();
    // Two frames, so the test does not depend on whether b goes in the same pass as a or in the
    // next one. For the same reason b's entry is searched for below instead of being compared at a
    // fixed place.
    Step(2);
    Journal j = Take(journal);
    EXPECT_EQ(j.front(), "a:OnDisable");
    EXPECT_NE(std::find(j.begin(), j.end(), "b:OnDestroy"), j.end());
    ASSERT_EQ(scene->RootCount(), 1u);
    EXPECT_EQ(scene->Root(0)->Name(), "Spawned");
}

// ------------------------------------------------------------------ clone

// Points at parts of its own template (remapped on clone) and at something outside (kept).
class Holder : public ComponentBase<Holder> {
public:
    WeakRef<Node> child;
    // A raw component pointer next to the weak node references, so both kinds go through the map.
    Probe* childProbe = nullptr;
    WeakRef<Node> outside;
    bool remappedBeforeAwake = false;

    // Runs on the copy, whose members still hold the template's values at this point. Remap swaps
    // a reference into the template for its counterpart in the copy and returns one from outside
    // unchanged. A cloneable component with references of this kind has to pass each of them
    // through the map, or the copy keeps pointing into the original.
    void OnCloned(const CloneMap& map) override {
        child = map.Remap(child);
        childProbe = map.Remap(childProbe);
        outside = map.Remap(outside);
    }
    void Awake() override {
        // True only if the references already lead into this component's own subtree. Were Awake
        // to run before the remapping, child would still be the template's Face, which is not
        // below the copy. On the template itself it comes out false, since Awake runs inside
        // AddComponent, before the test fills the fields.
        remappedBeforeAwake = child && child->IsDescendantOf(GetNode()) && childProbe &&
                              childProbe->GetNode()->IsDescendantOf(GetNode());
    }
};

TEST_F(NodeTest, CloneCopiesTheSubtreeAndRemapsInnerReferences) {
    Node* outside = scene->CreateRoot("Outside");
    Node* tmpl = scene->CreateRoot("Tile");
    tmpl->SetLocalPosition({10, 20, 1});
    tmpl->SetLocalRotation(30);
    Node* face = tmpl->AddChild("Face");
    face->SetLocalScale({2, 2, 1});
    Node* hidden = tmpl->AddChild("Hidden");
    hidden->SetActive(false);
    Node* gone = tmpl->AddChild("Gone");
    auto* holder = tmpl->AddComponent<Holder>();
    holder->child = face;
    holder->childProbe = AddProbe(face, "face");
    holder->outside = outside;
    AddProbe(hidden, "hidden");
    // No Step follows before the clone, so Gone is still in the template's child list and Clone
    // has to skip it: three children in the template, two in the copy.
    gone->Destroy();
    Take(journal);

    Node* copy = tmpl->Clone(nullptr);
    ASSERT_NE(copy, tmpl);
    EXPECT_EQ(copy->Name(), "Tile");
    EXPECT_EQ(copy->GetScene(), scene);
    EXPECT_EQ(copy->LocalPosition(), (Vec3{10, 20, 1}));
    EXPECT_FLOAT_EQ(copy->LocalRotation(), 30);
    ASSERT_EQ(copy->ChildCount(), 2u);  // the destroyed child is not copied
    Node* copyFace = copy->Child(0);
    EXPECT_EQ(copyFace->Name(), "Face");
    EXPECT_EQ(copyFace->LocalScale(), (Vec3{2, 2, 1}));
    EXPECT_FALSE(copy->Child(1)->ActiveSelf());

    auto* copyHolder = copy->GetComponent<Holder>();
    ASSERT_NE(copyHolder, nullptr);
    EXPECT_NE(copyHolder, holder);
    EXPECT_EQ(copyHolder->child.Get(), copyFace);
    EXPECT_EQ(copyHolder->childProbe, copyFace->GetComponent<Probe>());
    EXPECT_EQ(copyHolder->outside.Get(), outside);
    EXPECT_TRUE(copyHolder->remappedBeforeAwake);
    // The original is untouched.
    EXPECT_EQ(holder->child.Get(), face);
    EXPECT_EQ(holder->childProbe, face->GetComponent<Probe>());
    // Copies wake like new objects; the inactive child's copy stays asleep.
    EXPECT_EQ(Take(journal), (Journal{"face:Awake", "face:OnEnable"}));
    copy->Child(1)->SetActive(true);
    EXPECT_EQ(Take(journal), (Journal{"hidden:Awake", "hidden:OnEnable"}));
    // First frame of the whole test, so the original Face probe has not started either. That gives
    // two face:Start entries, one for the original and one for its copy, both with the same tag.
    Step();
    // The hidden original stays asleep; the copies run after the originals, in tree order.
    EXPECT_EQ(Take(journal), (Journal{"face:Start", "face:Start", "hidden:Start", "face:Update", "face:Update",
                                      "hidden:Update", "face:LateUpdate", "face:LateUpdate", "hidden:LateUpdate"}));
}

TEST_F(NodeTest, CloneOfAnInactiveTemplateStaysAsleepUntilActivated) {
    Node* tmpl = scene->CreateRoot("Template");
    tmpl->SetActive(false);
    AddProbe(tmpl, "t");
    Node* copy = tmpl->Clone(nullptr);
    // The node's own flag is copied along with the rest, so a switched-off template can be filled
    // with components that wake only in its activated copies.
    EXPECT_FALSE(copy->ActiveSelf());
    EXPECT_TRUE(Take(journal).empty());
    copy->SetActive(true);
    EXPECT_EQ(Take(journal), (Journal{"t:Awake", "t:OnEnable"}));
    EXPECT_FALSE(tmpl->ActiveSelf());
}

TEST_F(NodeTest, CloneUnderAParentAndIntoAnotherScene) {
    Node* parent = scene->CreateRoot("Parent");
    parent->SetLocalPosition({100, 0, 0});
    Node* tmpl = scene->CreateRoot("T");
    tmpl->SetLocalPosition({5, 0, 0});
    Node* under = tmpl->Clone(parent);
    EXPECT_EQ(under->Parent(), parent);
    // Cloning under a parent keeps the local position, so the copy moves with its new parent: 100
    // + 5 = 105. SetParent by default does the opposite and keeps the world position.
    EXPECT_FLOAT_EQ(under->WorldPosition().x, 105);

    Scene other("Other");
    // With no parent given, the scene argument decides whose root list the copy joins; the
    // template stays where it is.
    Node* there = tmpl->Clone(nullptr, &other);
    EXPECT_EQ(there->GetScene(), &other);
    EXPECT_EQ(other.RootCount(), 1u);
}

TEST_F(NodeTest, CloneUnderItsOwnDescendantCopiesTheOriginalOnce) {
    Node* a = scene->CreateRoot("A");
    Node* b = a->AddChild("B");
    b->AddChild("C");
    // The new parent lies inside the subtree being copied. If the copy were attached to B while
    // B's children were still being read, it would turn up among them and be copied again.
    Node* copy = a->Clone(b);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->Parent(), b);
    // The copy is A as it was: A/B/C, without a copy of itself inside.
    ASSERT_EQ(copy->ChildCount(), 1u);
    ASSERT_EQ(copy->Child(0)->ChildCount(), 1u);
    EXPECT_EQ(copy->Child(0)->Child(0)->Name(), "C");
    EXPECT_EQ(copy->Child(0)->Child(0)->ChildCount(), 0u);
    // The original C and the new copy of A.
    EXPECT_EQ(b->ChildCount(), 2u);
}

// ------------------------------------------------------------------ re-parenting

struct Xform {
    // The defaults are the identity, so an empty pair of braces in a table row means an
    // untransformed node. Rotation is in degrees.
    Vec3 pos{};
    float rot = 0;
    Vec2 scale{1, 1};
};

void Apply(Node* n, const Xform& x) {
    n->SetLocalPosition(x.pos);
    n->SetLocalRotation(x.rot);
    n->SetLocalScale({x.scale.x, x.scale.y, 1});
}

// The expected values must be read from the node before it is moved; they are compared with what
// the node reports now.
void ExpectSameWorld(const Node* n, Vec3 pos, float rot, Vec2 scale, const Node::Affine& m, const char* what) {
    constexpr float kEps = 1e-3f;
    Vec3 p = n->WorldPosition();
    EXPECT_NEAR(p.x, pos.x, kEps) << what;
    EXPECT_NEAR(p.y, pos.y, kEps) << what;
    EXPECT_NEAR(p.z, pos.z, kEps) << what;
    // Rotation compared as a direction, so 370 and 10 degrees agree.
    const float d = std::remainder(n->WorldRotation() - rot, 360.0f);
    EXPECT_NEAR(d, 0, 1e-2f) << what;
    EXPECT_NEAR(n->LossyScale().x, scale.x, kEps) << what;
    EXPECT_NEAR(n->LossyScale().y, scale.y, kEps) << what;
    // The whole map agrees, not only its parts: a point off the origin lands in the same place.
    for (Vec2 q : {Vec2{1, 0}, Vec2{0, 1}, Vec2{3, -2}}) {
        Vec2 before = m.Apply(q), after = n->LocalToWorld(q);
        EXPECT_NEAR(after.x, before.x, kEps) << what;
        EXPECT_NEAR(after.y, before.y, kEps) << what;
    }
}

TEST_F(NodeTest, SetParentKeepsTheWorldTransform) {
    struct Case {
        const char* name;
        Xform from, to, child;
        // Only the last row sets this and the anchor; elsewhere the new parent has no extent and
        // the child keeps the centre anchor.
        Vec2 toSize{};
        Vec2 childAnchor{0.5f, 0.5f};
    };
    // In the first row C is at world (10, 20) and the new parent at (100, 50), so its local
    // position has to become (-90, -30). Rows with an unevenly scaled or mirrored parent leave
    // both parent and child unrotated: a turned child under such a parent would need a shear,
    // which position, rotation and scale cannot express, and the check on the whole map could not
    // hold.
    const Case cases[] = {
        {"translated parent", {}, {{100, 50, 0}}, {{10, 20, 0}}},
        {"rotated parent", {}, {{0, 0, 0}, 90}, {{10, 0, 0}}},
        {"scaled parent", {}, {{0, 0, 0}, 0, {2, 2}}, {{10, 20, 0}, 0, {3, 1}}},
        {"rotated, scaled, moved parent", {}, {{-40, 7, 2}, 30, {0.5f, 0.5f}}, {{10, 20, 5}, 15, {1, 2}}},
        {"non-uniform parent scale", {}, {{5, 5, 0}, 0, {2, 4}}, {{10, 20, 0}, 0, {1, 1}}},
        {"from a rotated parent to another", {{3, 4, 0}, 45, {2, 2}}, {{-8, 1, 0}, -120, {0.25f, 0.25f}},
         {{1, 2, 0}, 10, {1.5f, 0.5f}}},
        {"mirrored parent", {}, {{0, 0, 0}, 0, {-1, 1}}, {{10, 20, 0}}},
        {"parent rectangle with a corner anchor", {}, {{0, 0, 0}, 0, {1, 1}}, {{10, 20, 0}}, {200, 100}, {0, 0}},
    };
    for (const Case& k : cases) {
        Node* from = scene->CreateRoot("From");
        Node* to = scene->CreateRoot("To");
        Apply(from, k.from);
        Apply(to, k.to);
        to->SetSize(k.toSize);
        Node* c = from->AddChild("C");
        Apply(c, k.child);
        c->SetAnchor(k.childAnchor);
        // Taken after the size and anchor are set, since these belong to the starting placement,
        // and held as copies so the moves below cannot alter them.
        const Vec3 wp = c->WorldPosition();
        const float wr = c->WorldRotation();
        const Vec2 ws = c->LossyScale();
        const Node::Affine m = c->WorldMatrix();

        c->SetParent(to);
        EXPECT_EQ(c->Parent(), to);
        ExpectSameWorld(c, wp, wr, ws, m, k.name);

        // Compared with the values from before the first move, so an error from either move shows
        // up here.
        c->SetParent(nullptr);  // and back out to the root list
        ExpectSameWorld(c, wp, wr, ws, m, k.name);

        from->Destroy();
        to->Destroy();
        // By now a root of its own, so destroying the two former parents does not take it along.
        c->Destroy();
        Step();
    }
}

TEST_F(NodeTest, SetParentWithoutKeepWorldKeepsTheLocalValues) {
    Node* to = scene->CreateRoot("To");
    Apply(to, {{100, 0, 0}, 90, {2, 2}});
    Node* c = scene->CreateRoot("C");
    Apply(c, {{10, 0, 0}, 5, {1, 1}});
    c->SetParent(to, false);
    EXPECT_EQ(c->LocalPosition(), (Vec3{10, 0, 0}));
    EXPECT_FLOAT_EQ(c->LocalRotation(), 5);
    // Local (10, 0) is scaled by 2 to (20, 0), turned 90 degrees to (0, 20), then shifted by the
    // parent's (100, 0) to give (100, 20).
    EXPECT_NEAR(c->WorldPosition().x, 100, 1e-3);
    EXPECT_NEAR(c->WorldPosition().y, 20, 1e-3);
}

TEST_F(NodeTest, SetParentRefusesACycle) {
    LogCapture logs;
    Node* a = scene->CreateRoot("A");
    Node* b = a->AddChild("B")->AddChild("C");
    // b holds the node named C, two levels below A, so the check must climb the whole ancestor
    // chain rather than look at the direct parent. A refused move leaves the tree as it was.
    a->SetParent(b);
    EXPECT_EQ(a->Parent(), nullptr);
    EXPECT_TRUE(logs.Has("own descendant"));
    a->SetParent(a);
    EXPECT_EQ(a->Parent(), nullptr);
}

TEST_F(NodeTest, SetParentMovesBetweenScenes) {
    Scene other("Other");
    Node* dest = other.CreateRoot("Dest");
    Node* n = scene->CreateRoot("N");
    Node* kid = n->AddChild("Kid");
    n->SetParent(dest);
    EXPECT_EQ(scene->RootCount(), 0u);
    EXPECT_EQ(n->GetScene(), &other);
    // The scene has to change for the whole subtree, not just for the node that was moved.
    EXPECT_EQ(kid->GetScene(), &other);
    n->Destroy();
    // This scene is a local that is never handed to the app's scene manager, so the test frees its
    // destroyed nodes by hand instead of calling Step.
    other.FlushDestroyed();
    EXPECT_EQ(dest->ChildCount(), 0u);
}

// ------------------------------------------------------------------ sibling order

std::string Order(const Node* parent) {
    // Child names are single letters in the tests that use this, so the joined string reads as the
    // order itself.
    std::string s;
    for (auto& c : parent->Children()) s += c->Name();
    return s;
}

TEST_F(NodeTest, SiblingIndexOperations) {
    struct Case {
        const char* move;
        std::function<void(Node* parent)> op;
        const char* order;
    };
    // The index is the place the node ends up at, counted without it: A to 2 takes A out, leaving
    // BCD, and puts it back at 2 for BCAD. Values out of range are clamped, so 99 puts C last and
    // -3 puts it first.
    const Case cases[] = {
        {"A to 2", [](Node* p) { p->Child(0)->SetSiblingIndex(2); }, "BCAD"},
        {"D to 0", [](Node* p) { p->Child(3)->SetSiblingIndex(0); }, "DABC"},
        {"B to its own index", [](Node* p) { p->Child(1)->SetSiblingIndex(1); }, "ABCD"},
        {"C past the end", [](Node* p) { p->Child(2)->SetSiblingIndex(99); }, "ABDC"},
        {"C below zero", [](Node* p) { p->Child(2)->SetSiblingIndex(-3); }, "CABD"},
        {"A last", [](Node* p) { p->Child(0)->SetAsLastSibling(); }, "BCDA"},
        {"D first", [](Node* p) { p->Child(3)->SetAsFirstSibling(); }, "DABC"},
    };
    for (const Case& k : cases) {
        Node* p = scene->CreateRoot("P");
        for (const char* n : {"A", "B", "C", "D"}) p->AddChild(n);
        k.op(p);
        EXPECT_EQ(Order(p), k.order) << k.move;
        // A move shifts the siblings in between as well, so the stored or computed index must
        // agree with the position for the whole list.
        for (size_t i = 0; i < p->ChildCount(); ++i) EXPECT_EQ(p->Child(i)->SiblingIndex(), int(i)) << k.move;
        p->Destroy();
        Step();
    }
}

TEST_F(NodeTest, SiblingOrderOfRootsDecidesUpdateOrder) {
    Node* a = scene->CreateRoot("A");
    Node* b = scene->CreateRoot("B");
    AddProbe(a, "a");
    AddProbe(b, "b");
    Step();
    Take(journal);
    // Roots have a sibling order just like children, and the frame walks them in it. Both Updates
    // still come before either LateUpdate.
    b->SetAsFirstSibling();
    EXPECT_EQ(b->SiblingIndex(), 0);
    EXPECT_EQ(a->SiblingIndex(), 1);
    Step();
    EXPECT_EQ(Take(journal), (Journal{"b:Update", "a:Update", "b:LateUpdate", "a:LateUpdate"}));
}

// ------------------------------------------------------------------ lookup

TEST_F(NodeTest, FindByNameAndPath) {
    //  Root ─ Panel ─ Row ─ Button
    //       │       └ Button(deep under Panel, second)
    //       ├ Button            (shallower, but later in depth-first order)
    //       └ Popup ─ x ─ Row ─ Label
    Node* root = scene->CreateRoot("Root");
    Node* panel = root->AddChild("Panel");
    Node* rowButton = panel->AddChild("Row")->AddChild("Button");
    panel->AddChild("Button");
    root->AddChild("Button");
    Node* popup = root->AddChild("Popup");
    Node* deepRow = popup->AddChild("x")->AddChild("Row");
    Node* label = deepRow->AddChild("Label");
    //  Chain ─ Link ─ Mid ─ Link ─ End   ("Chain/Link/End" must not match: End's Link is not Chain's child)
    Node* chain = scene->CreateRoot("Chain");
    Node* end = chain->AddChild("Link")->AddChild("Mid")->AddChild("Link")->AddChild("End");

    struct Case {
        // A slash stands for a direct parent and child step, while the first name may match at any
        // depth. Row/Label shows that one failed candidate must not end the search: the Row under
        // Panel comes first but has only a Button, so the lookup goes on to the Row below x.
        const char* query;
        Node* expected;
    };
    const Case cases[] = {
        {"Button", rowButton},       // first in depth-first order
        {"Panel/Row/Button", rowButton},
        {"Row/Button", rowButton},   // a path may start anywhere below
        {"Row/Label", label},
        {"Popup/x/Row/Label", label},
        {"Popup/Row", nullptr},      // Row is not a child of Popup
        {"Popup/Label", nullptr},
        {"Panel/Label", nullptr},
        {"Nothing", nullptr},
        {"Root", nullptr},           // Find looks below the node only
    };
    for (const Case& k : cases) {
        EXPECT_EQ(root->Find(k.query), k.expected) << "Node::Find " << k.query;
    }
    // The first Link holds Mid, not End, so the match comes from the second Link further down.
    EXPECT_EQ(chain->Find("Link/End"), end);
    EXPECT_EQ(chain->Find("Link/Mid/End"), nullptr);
    // The scene's lookup starts at the roots themselves.
    const Case sceneCases[] = {
        {"Root", root},
        {"Button", rowButton},
        {"Root/Panel/Row/Button", rowButton},
        {"Root/Popup/Row/Label", nullptr},
        {"Popup/Row", nullptr},
        {"Popup/Label", nullptr},
        {"x/Row/Label", label},
        {"Chain/Link/End", nullptr},
        {"Chain/Link/Mid/Link/End", end},
        {"Mid/Link/End", end},
    };
    for (const Case& k : sceneCases) {
        EXPECT_EQ(scene->Find(k.query), k.expected) << "Scene::Find " << k.query;
    }
}

TEST_F(NodeTest, SceneFindSkipsInactiveAndDestroyedUnlessAsked) {
    Node* root = scene->CreateRoot("Root");
    Node* off = root->AddChild("Off");
    Node* inner = off->AddChild("Inner");
    off->SetActive(false);
    Node* dead = root->AddChild("Dead");
    dead->Destroy();
    EXPECT_EQ(scene->Find("Inner"), nullptr);
    // Passing false widens the search to inactive nodes only. Dead is still in the tree, as no
    // frame has ended since its Destroy, yet it stays hidden from this form too.
    EXPECT_EQ(scene->Find("Inner", false), inner);
    EXPECT_EQ(scene->Find("Dead", false), nullptr);
    EXPECT_EQ(root->Find("Dead"), nullptr);
}

}  // namespace
}  // namespace engine
