// FKUIView: show and hide with their start and completed events at the frames the views'
// timing rules give (a show completes at the first frame after T + 0.1 s of real time, a hide
// at the first frame after T), the four visibility states, a show during a hide, and a view
// deactivated from outside that never raises its completed event.
#include <gtest/gtest.h>

#include "ui/fk_ui_view.h"
#include "ui_fixture.h"

namespace ui_test {
namespace {

struct ViewCounts {
    int showStart = 0, showDone = 0, hideStart = 0, hideDone = 0;
};

class ViewTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        popup = scene->CreateRoot("Popup");
    }

    /// A panel view whose show and hide last the given seconds (negative: behaviour off).
    FKUIView* MakeView(float showT, float hideT, float showDelay = 0, float hideDelay = 0) {
        engine::Node* n = popup->AddChild("panel");
        n->SetLocalScale({1, 1, 1});
        auto* v = n->AddComponent<FKUIView>();
        if (showT >= 0) v->SetShowAnimation(UIAnimationData::FromDescription(OnePart(UIAnimationKind::Show, showT, showDelay)));
        if (hideT >= 0) v->SetHideAnimation(UIAnimationData::FromDescription(OnePart(UIAnimationKind::Hide, hideT, hideDelay)));
        v->ShowBehavior.onCallback_Start.AddListener([this] { ++c.showStart; });
        v->ShowBehavior.onCallback_Completed.AddListener([this] { ++c.showDone; });
        v->HideBehavior.onCallback_Start.AddListener([this] { ++c.hideStart; });
        v->HideBehavior.onCallback_Completed.AddListener([this] { ++c.hideDone; });
        return v;
    }

    engine::Node* popup = nullptr;
    ViewCounts c;
};

TEST_F(ViewTest, ShowCompletesAtTheFirstFrameAfterItsDurationPlusAMargin) {
    // T = 0.31 s: elapsed first exceeds 0.41 s at frame 25, so the event comes at frame 26.
    FKUIView* v = MakeView(0.31f, 0.31f);
    v->ShowView();
    EXPECT_EQ(v->Visibility(), ViewVisibility::Showing);
    EXPECT_EQ(c.showStart, 0);
    EXPECT_EQ(StepUntil([&] { return c.showDone > 0; }), 26);
    EXPECT_EQ(c.showStart, 1);
    EXPECT_EQ(v->Visibility(), ViewVisibility::Visible);
    EXPECT_EQ(v->GetNode()->LocalScale(), (engine::Vec3{1, 1, 1}));
    Step(60);
    EXPECT_EQ(c.showDone, 1);
}

TEST_F(ViewTest, HideCompletesAtTheFirstFrameAfterItsDurationAndDeactivates) {
    // T = 0.31 s: elapsed first exceeds 0.31 s at frame 19, so the event comes at frame 20.
    FKUIView* v = MakeView(0.31f, 0.31f);
    bool activeAtEvent = false;
    v->HideBehavior.onCallback_Completed.AddListener([&] { activeAtEvent = v->GetNode()->ActiveSelf(); });
    v->HideView();
    EXPECT_EQ(v->Visibility(), ViewVisibility::Hiding);
    EXPECT_EQ(StepUntil([&] { return c.hideDone > 0; }), 20);
    EXPECT_TRUE(activeAtEvent);  // deactivated only after its listeners ran
    EXPECT_FALSE(v->GetNode()->ActiveSelf());
    EXPECT_EQ(v->Visibility(), ViewVisibility::NotVisible);
    EXPECT_EQ(c.hideStart, 1);
}

TEST_F(ViewTest, ZeroLengthShowStaysShowingUntilMoreThanTheMarginHasPassed) {
    FKUIView* v = MakeView(0.f, 0.f);
    v->ShowView();
    for (int i = 0; i < 6; ++i) {
        Step();
        EXPECT_EQ(v->Visibility(), ViewVisibility::Showing) << "frame " << i + 1;
    }
    const int frames = StepUntil([&] { return c.showDone > 0; });
    EXPECT_GE(frames, 1);
    EXPECT_LE(frames, 2);
    EXPECT_EQ(v->Visibility(), ViewVisibility::Visible);

    // A zero-length hide: elapsed exceeds 0 at frame 1, so the event comes at frame 2.
    v->HideView();
    Step();
    EXPECT_EQ(c.hideDone, 0);
    Step();
    EXPECT_EQ(c.hideDone, 1);
    EXPECT_FALSE(v->GetNode()->ActiveSelf());
}

TEST_F(ViewTest, NoAnimationMeansOnlyActivationOrDeactivation) {
    struct Case {
        const char* name;
        bool useShow;       // show behaviour on, but its description has no enabled part
        bool useHide;
    };
    for (Case k : {Case{"no parts", true, true}, Case{"behaviours off", false, false}}) {
        SCOPED_TRACE(k.name);
        c = {};
        engine::Node* n = popup->AddChild(k.name);
        auto* v = n->AddComponent<FKUIView>();
        UIAnimation empty;
        if (k.useShow) v->SetShowAnimation(UIAnimationData::FromDescription(empty));
        if (k.useHide) {
            empty.kind = UIAnimationKind::Hide;
            v->SetHideAnimation(UIAnimationData::FromDescription(empty));
        }
        n->SetActive(false);
        v->ShowView();
        EXPECT_TRUE(n->ActiveSelf());
        EXPECT_EQ(v->Visibility(), ViewVisibility::Visible);
        v->HideView();
        // Without a hide behaviour the view goes at once; with an empty one it stays active.
        EXPECT_EQ(n->ActiveSelf(), k.useHide);
        EXPECT_EQ(v->Visibility(), ViewVisibility::Visible);
        Step(60);
        EXPECT_EQ(v->ShowBehavior.onCallback_Completed.Count() + v->HideBehavior.onCallback_Completed.Count(), 0u);
        n->Destroy();
        Step();
    }
}

TEST_F(ViewTest, SecondRequestWhileRunningIsIgnored) {
    FKUIView* v = MakeView(0.31f, 0.31f);
    v->ShowView();
    Step(10);
    v->ShowView();
    Step(60);
    EXPECT_EQ(c.showDone, 1);
    EXPECT_EQ(c.showStart, 1);

    v->HideView();
    Step(10);
    v->HideView();
    Step(60);
    EXPECT_EQ(c.hideDone, 1);
    EXPECT_EQ(c.hideStart, 1);
}

TEST_F(ViewTest, ShowDuringHideRunsBesideItAndEndsWithoutItsEvent) {
    FKUIView* v = MakeView(0.5f, 0.31f);
    v->HideView();
    Step(5);
    v->ShowView();
    EXPECT_EQ(v->Visibility(), ViewVisibility::Showing);
    EXPECT_EQ(StepUntil([&] { return c.hideDone > 0; }), 15);  // the hide keeps its own clock
    EXPECT_FALSE(v->GetNode()->ActiveSelf());
    EXPECT_EQ(v->Visibility(), ViewVisibility::NotVisible);
    Step(120);
    EXPECT_EQ(c.showDone, 0);
    EXPECT_EQ(c.showStart, 1);
}

TEST_F(ViewTest, DeactivatedFromOutsideRaisesNothingAndStaysShowing) {
    FKUIView* v = MakeView(0.31f, 0.31f);
    v->ShowView();
    Step(10);
    popup->SetActive(false);
    Step(120);
    EXPECT_EQ(c.showDone, 0);
    EXPECT_EQ(v->Visibility(), ViewVisibility::Showing);

    // Left at Showing: a later show only activates, until a hide has run to its end.
    popup->SetActive(true);
    v->ShowView();
    Step(120);
    EXPECT_EQ(c.showDone, 0);
    v->HideView();
    Step(60);
    EXPECT_EQ(c.hideDone, 1);
    v->ShowView();
    Step(60);
    EXPECT_EQ(c.showDone, 1);
    EXPECT_EQ(v->Visibility(), ViewVisibility::Visible);
}

TEST_F(ViewTest, HideCutShortFromOutsideStaysHiding) {
    FKUIView* v = MakeView(0.31f, 0.31f);
    v->HideView();
    Step(5);
    popup->SetActive(false);
    popup->SetActive(true);
    Step(60);
    EXPECT_EQ(c.hideDone, 0);
    EXPECT_EQ(v->Visibility(), ViewVisibility::Hiding);
    EXPECT_TRUE(v->GetNode()->ActiveInHierarchy());
}

TEST_F(ViewTest, StartEventComesAfterTheStartDelayOrNeverWhenCutShort) {
    // Delay 0.21 s: elapsed first exceeds it at frame 13.
    FKUIView* v = MakeView(0.3f, 0.3f, /*showDelay=*/0.21f);
    v->ShowView();
    EXPECT_EQ(StepUntil([&] { return c.showStart > 0; }), 13);
    Step(60);

    c = {};
    v->HideView();
    Step(60);
    v->ShowView();
    Step(5);
    popup->SetActive(false);
    popup->SetActive(true);
    Step(60);
    EXPECT_EQ(c.showStart, 0);
}

TEST_F(ViewTest, ShowAfterAHideAnimatesFromOffPlaceBackToTheStartValues) {
    engine::Node* n = popup->AddChild("icon");
    n->SetLocalPosition({10, 20, 0});
    n->SetLocalScale({2, 2, 1});
    auto* v = n->AddComponent<FKUIView>();  // start values recorded now
    UIAnimation show;
    show.kind = UIAnimationKind::Show;
    show.move.enabled = true;
    show.move.duration = 0.3f;
    show.move.vec = {0, -500};
    show.scale.enabled = true;
    show.scale.duration = 0.3f;
    show.scale.vec = {0.5f, 0.5f};
    show.fade.enabled = true;
    show.fade.duration = 0.2f;
    show.fade.amount = 0;
    v->SetShowAnimation(UIAnimationData::FromDescription(show));
    v->SetHideAnimation(UIAnimationData::FromDescription(OnePart(UIAnimationKind::Hide, 0.2f)));
    v->HideView();
    Step(30);
    ASSERT_FALSE(n->ActiveSelf());
    EXPECT_NEAR(n->LocalScale().x, 0.5f, 1e-5f);  // the hide's end

    v->ShowView();
    EXPECT_TRUE(n->ActiveSelf());
    EXPECT_NEAR(n->LocalPosition().y, -480.f, 1e-4f);
    EXPECT_NEAR(n->LocalScale().x, 0.5f, 1e-5f);
    EXPECT_NEAR(v->Alpha(), 0.f, 1e-5f);
    Step(40);
    EXPECT_EQ(n->LocalPosition(), (engine::Vec3{10, 20, 0}));
    EXPECT_EQ(n->LocalScale(), (engine::Vec3{2, 2, 1}));
    EXPECT_NEAR(v->Alpha(), 1.f, 1e-5f);
}

TEST_F(ViewTest, HideStartsFromTheStartValuesWhateverWasLeftOnTheView) {
    // Something else left the panel shrunk (a press state, a cut-short effect); the hide takes
    // it from its full size away.
    FKUIView* v = MakeView(0.3f, 0.3f);  // hide: scale 1 -> 0.5, linear
    v->GetNode()->SetLocalScale({0.8f, 0.8f, 1});
    v->HideView();
    EXPECT_EQ(v->GetNode()->LocalScale(), (engine::Vec3{1, 1, 1}));
    Step(9);  // half the hide
    EXPECT_NEAR(v->GetNode()->LocalScale().x, 0.75f, 1e-3f);
    StepUntil([&] { return c.hideDone > 0; });
    EXPECT_NEAR(v->GetNode()->LocalScale().x, 0.5f, 1e-5f);
}

TEST_F(ViewTest, ViewsCountRealTimeWhateverTheTimeScale) {
    FKUIView* v = MakeView(0.31f, 0.31f);
    engine::app_time::SetTimeScale(0.f);
    v->ShowView();
    Step(9);  // the animation itself moves on real time too
    EXPECT_NEAR(v->GetNode()->LocalScale().x, 0.5f + 0.5f * 9.f / (0.31f * 60.f), 1e-3f);
    EXPECT_EQ(StepUntil([&] { return c.showDone > 0; }), 26 - 9);
    EXPECT_EQ(v->GetNode()->LocalScale(), (engine::Vec3{1, 1, 1}));
    engine::app_time::SetTimeScale(1.f);
}

TEST_F(ViewTest, MissingDescriptionsStillGiveTheEventsPopupsWaitFor) {
    LogCapture log;
    engine::Node* n = popup->AddChild("broken");
    auto* v = n->AddComponent<FKUIView>("Anim/missing_show", "Anim/missing_hide");
    EXPECT_TRUE(log.Has("Anim/missing_show"));
    EXPECT_TRUE(log.Has("Anim/missing_hide"));
    int shown = 0, hidden = 0;
    v->ShowBehavior.onCallback_Completed.AddListener([&] { ++shown; });
    v->HideBehavior.onCallback_Completed.AddListener([&] { ++hidden; });
    v->ShowView();
    Step(10);
    EXPECT_EQ(shown, 1);
    v->HideView();
    Step(2);
    EXPECT_EQ(hidden, 1);
    EXPECT_FALSE(n->ActiveSelf());
}

TEST_F(ViewTest, HideCompletedListenerCanCloseThePopup) {
    // The popup pattern: the hide-completed listener performs the pending action and
    // deactivates the root; nothing is raised twice and nothing touches the inactive view.
    FKUIView* v = MakeView(0.2f, 0.2f);
    v->HideBehavior.onCallback_Completed.AddListener([this] { popup->SetActive(false); });
    v->HideView();
    Step(30);
    EXPECT_EQ(c.hideDone, 1);
    EXPECT_FALSE(popup->ActiveSelf());
    EXPECT_EQ(v->Visibility(), ViewVisibility::NotVisible);
}

}  // namespace
}  // namespace ui_test
