// The components a frame updates, kept between steps while the tree is unchanged: after every
// kind of change to the tree the next frame updates exactly the enabled components of the
// active nodes, in the tree's order, and never one that is gone.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/app.h"
#include "lifecycle_probe.h"

namespace engine {
namespace {

using testing::AppSceneTest;

// Notes its name in the frame's order each time it is updated.
class Tick : public ComponentBase<Tick> {
public:
    Tick(std::vector<std::string>* heard, std::string name) : heard(heard), name(std::move(name)) {}
    std::vector<std::string>* heard;
    std::string name;
    void Update(float) override { heard->push_back(name); }
};

// The names a frame must update: the scene walked depth first, as the frame takes it.
void Walk(const Node& n, std::vector<std::string>& out) {
    if (!n.ActiveSelf() || n.IsDestroyed()) return;
    for (auto& c : n.Components())
        if (auto* t = dynamic_cast<Tick*>(c.get()); t && t->IsEnabled()) out.push_back(t->name);
    for (auto& child : n.Children()) Walk(*child, out);
}

class FrameComponents : public AppSceneTest {
protected:
    // board (a, b), tray (c), hand, each with a Tick named after it; a also has a second one.
    void Build() {
        board = scene->CreateRoot("board");
        a = board->AddChild("a");
        b = board->AddChild("b");
        tray = scene->CreateRoot("tray");
        c = tray->AddChild("c");
        hand = scene->CreateRoot("hand");
        for (Node* n : {board, a, b, tray, c, hand}) n->AddComponent<Tick>(&heard, n->Name());
        a->AddComponent<Tick>(&heard, "a2");
    }
    std::vector<std::string> Expected() const {
        std::vector<std::string> out;
        for (auto& root : scene->Roots()) Walk(*root, out);
        return out;
    }
    std::vector<std::string> heard;
    Node *board = nullptr, *a = nullptr, *b = nullptr, *tray = nullptr, *c = nullptr, *hand = nullptr;
};

TEST_F(FrameComponents, TheFrameUpdatesWhatTheTreeHoldsAfterEveryKindOfChange) {
    struct Case {
        const char* what;
        std::function<void()> change;
    };
    const Case cases[] = {
        {"nothing", []  {}},
        {"a child added with a component",
         [this] { this->b->AddChild("new")->AddComponent<Tick>(&this->heard, "new"); }},
        {"a component added to a node there", [this] { this->c->AddComponent<Tick>(&this->heard, "c2"); }},
        {"a root added", [this] { this->scene->CreateRoot("r")->AddComponent<Tick>(&this->heard, "r"); }},
        {"a node switched off", [this] { this->board->SetActive(false); }},
        {"a node switched off and on again",
         [this] {
             this->a->SetActive(false);
             this->Step();
             this->a->SetActive(true);
         }},
        {"a component disabled", [this] { this->b->GetComponent<Tick>()->SetEnabled(false); }},
        {"a node destroyed", [this] { this->a->Destroy(); }},
        {"a node destroyed and freed", [this] {
             this->tray->Destroy();
             this->Step();
         }},
        {"a node moved to another parent", [this] { this->a->SetParent(this->tray); }},
        {"a node made a root", [this] { this->c->SetParent(nullptr); }},
        {"siblings reordered", [this] { this->b->SetAsFirstSibling(); }},
        {"roots reordered", [this] { this->hand->SetSiblingIndex(0); }},
        {"a subtree cloned", [this] { this->board->Clone(this->tray); }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        Build();
        Step();  // the list is made and kept
        k.change();
        heard.clear();
        Step();
        EXPECT_EQ(heard, Expected());
        heard.clear();
        Step();  // and kept again, unchanged
        EXPECT_EQ(heard, Expected());
        for (auto& root : scene->Roots()) root->Destroy();
        Step();
    }
}

TEST_F(FrameComponents, ANewSceneIsUpdatedFromItsFirstFrame) {
    Build();
    Step();
    auto& scenes = App::Get().Scenes();
    scenes.Register("Other", [this](Scene& s) { s.CreateRoot("other")->AddComponent<Tick>(&heard, "other"); });
    scenes.LoadScene("Other");
    Step();  // the load happens at this frame's end
    heard.clear();
    Step();
    EXPECT_EQ(heard, std::vector<std::string>{"other"});
}

}  // namespace
}  // namespace engine
