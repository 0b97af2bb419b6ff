// The popup host and the popup pattern: opening stacks a popup on top with its blocker up,
// closing hides the panel and performs the pending action once on the hide-completed event,
// and the stack always says which popups are on screen.
#include "engine/canvas.h"
#include "ui/fk_ui_view.h"
#include "ui/layout.h"
#include "ui/popup_host.h"
#include "ui_fixture.h"

namespace ui_test {
namespace {

class TestPopup : public PopupBase<TestPopup> {
public:
    std::string_view PopupName() const override { return name; }
    void Bind(const Layout& layout) override {
        lockGroup = layout.Find("lockGroup");
        panel = layout.Get<FKUIView>("panel");
        panel->ShowBehavior.onCallback_Completed.AddListener(AsTarget(), [this] { SetLocked(false); });
    }
    void Open() {
        BeginOpen();
        panel->ShowView();
    }
    void Close(std::function<void()> action) { ClosePanel(panel.Get(), std::move(action)); }
    bool WantsUpdate() const override { return false; }

    std::string name = "TestPopup";
    engine::WeakRef<FKUIView> panel;
};

class OtherPopup : public TestPopup {
public:
    OtherPopup() { name = "OtherPopup"; }
    std::unique_ptr<engine::Component> Clone() const override { return std::make_unique<OtherPopup>(*this); }
};

class PopupHostTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        engine::Node* canvas = scene->CreateRoot("Canvas");
        canvas->AddComponent<engine::Canvas>();
        canvas->SetSize({1080, 1920});
        host = PopupHost::Create(canvas);
        first = Add<TestPopup>();
        second = Add<OtherPopup>();
    }
    // Builds a popup from a small layout: a panel that pops in and out in 0.2 s, and a blocker.
    template <class T>
    T* Add() {
        Layout l = BuildLayoutFromText(host->GetNode(), scene, R"({"roots": [{"name": "root", "children": [
            {"name": "panel", "size": [400, 300], "view": {"show": "Anim/button_pop_in", "hide": "Anim/button_pop_out"}},
            {"name": "lockGroup", "blocker": true, "active": false}]}]})", "Layout/test_popup");
        T* popup = l.Root()->AddComponent<T>();
        l.Root()->SetName(std::string(popup->PopupName()));
        popup->Bind(l);
        l.Root()->SetActive(false);
        return popup;
    }
    PopupHost* host = nullptr;
    TestPopup* first = nullptr;
    TestPopup* second = nullptr;
};

TEST_F(PopupHostTest, OpenStacksOnTopWithTheBlockerUpUntilTheShowCompletes) {
    EXPECT_TRUE(PopupsOnScreen().empty());
    first->Open();
    EXPECT_TRUE(first->IsOnScreen());
    EXPECT_TRUE(first->IsLocked());
    EXPECT_EQ(PopupsOnScreen(), std::vector<std::string>{"TestPopup"});
    EXPECT_GT(StepUntil([&] { return !first->IsLocked(); }), 0);

    second->Open();
    EXPECT_EQ(PopupsOnScreen(), (std::vector<std::string>{"TestPopup", "OtherPopup"}));
    EXPECT_EQ(second->GetNode()->SiblingIndex(), int(host->GetNode()->ChildCount()) - 1);
    EXPECT_TRUE(host->IsOnScreen("OtherPopup"));
    // Opening again brings the popup to the top of the stack.
    first->Open();
    EXPECT_EQ(PopupsOnScreen(), (std::vector<std::string>{"OtherPopup", "TestPopup"}));
}

TEST_F(PopupHostTest, ClosePerformsThePendingActionOnceWhenThePanelHasHidden) {
    first->Open();
    StepUntil([&] { return !first->IsLocked(); });
    int done = 0;
    first->Close([&] { ++done; });
    first->Close([&] { done += 10; });  // a second tap while the panel hides changes nothing
    EXPECT_TRUE(first->IsLocked());
    EXPECT_TRUE(first->IsOnScreen());
    EXPECT_EQ(done, 0);
    const int frames = StepUntil([&] { return done != 0; });
    EXPECT_GE(frames, 12);  // the 0.2 s hide runs first
    EXPECT_EQ(done, 1);
    EXPECT_FALSE(first->IsOnScreen());
    EXPECT_TRUE(PopupsOnScreen().empty());
    Step(30);
    EXPECT_EQ(done, 1);
}

TEST_F(PopupHostTest, APopupLeavesTheStackHoweverItsRootGoesAndNothingReachesItAfter) {
    first->Open();
    second->Open();
    second->GetNode()->SetActive(false);  // from outside, no close
    EXPECT_EQ(PopupsOnScreen(), std::vector<std::string>{"TestPopup"});
    int done = 0;
    first->Close([&] { ++done; });
    first->GetNode()->Destroy();  // the scene goes while the panel hides
    Step(60);
    EXPECT_EQ(done, 0);
    EXPECT_TRUE(PopupsOnScreen().empty());
    host->GetNode()->Destroy();
    Step();
    EXPECT_TRUE(PopupsOnScreen().empty());
    EXPECT_EQ(PopupHost::Current(), nullptr);
}

}  // namespace
}  // namespace ui_test
