// FKUIButton: a tap acts only after the press animation, blocks every other button meanwhile,
// and a hidden button drops its pending action while the global block still ends on time.
// Taps go through the engine's input (press and release over the button's touch area).
#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "engine/input.h"
#include "engine/ui_image.h"
#include "ui/fk_ui_button.h"
#include "ui/ui_button.h"
#include "ui_fixture.h"

namespace ui_test {
namespace {

// What one button has raised so far. The two flags are sampled inside the completed listener and
// start as false, so a listener that has not run cannot pass for one that saw the right state.
struct Counts {
    int start = 0, completed = 0, down = 0, up = 0;
    bool interactableAtCompleted = false;
    bool unblockedAtCompleted = false;
};

class ButtonTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        root = scene->CreateRoot("Screen");
    }

    /// A button at (x, 0), 200 x 100, whose press lasts d seconds.
    FKUIButton* MakeButton(const std::string& name, float x, float d, bool blockAll = true, bool allowMultiple = false) {
        engine::Node* n = root->AddChild(name);
        n->SetLocalPosition({x, 0, 0});
        n->SetSize({200, 100});
        n->AddComponent<engine::Image>()->color = engine::Color::White();
        auto* b = n->AddComponent<FKUIButton>();
        b->UseOnPointerClick = true;
        b->BlockAllButtonClicks = blockAll;
        b->AllowMultipleClicks = allowMultiple;
        // Pointer down and up are listened to as well, so a test can tell a tap that was refused
        // from one that did not reach the button.
        b->UseOnPointerDown = true;
        b->UseOnPointerUp = true;
        b->OnPointerClick_FKUIButtonBehavior.uiAnimationData =
            UIAnimationData::FromDescription(OnePart(UIAnimationKind::Punch, d));
        // The listeners keep this reference. Entries of a std::map stay in place when others are
        // added, but counts.clear() would leave it dangling, so the tests clear it only after the
        // earlier buttons have been destroyed.
        Counts& c = counts[name];
        b->OnPointerClickCallBack_Start.AddListener([&c] { ++c.start; });
        b->OnPointerClickCallBack_Completed.AddListener([&c, b] {
            ++c.completed;
            // Read here rather than after the frame, because the order within the frame is the
            // point: the button and the global block must already be free when the action runs.
            c.interactableAtCompleted = b->Interactable();
            c.unblockedAtCompleted = SettingFKUIButton::isClickAvaiable;
        });
        b->OnPointerDownCallBack.AddListener([&c] { ++c.down; });
        b->OnPointerUpCallBack.AddListener([&c] { ++c.up; });
        return b;
    }

    // Press and release come with no frame between them, so no timer advances during a tap. The
    // buttons are 200 wide and stand at 0 and 400, so a tap on one cannot hit the other.
    void Tap(float x) {
        engine::GetInput().Press({x, 0});
        engine::GetInput().Release({x, 0});
    }

    engine::Node* root = nullptr;
    std::map<std::string, Counts> counts;
};

// A frame here is 1/60 s, so the expected frames are the duration times 60: 0.3 s gives 18, 0.5 s
// gives 30 and 0.25 s gives 15.
TEST_F(ButtonTest, AcceptedTapRaisesStartAtOnceAndCompletedAfterThePress) {
    struct Case {
        float d;
        int frames;  // first frame at which the completed event has been raised
    };
    for (Case c : {Case{0.3f, 18}, Case{0.5f, 30}, Case{0.25f, 15}}) {
        SCOPED_TRACE(c.d);
        counts.clear();
        sounds.clear();
        FKUIButton* b = MakeButton("btn" + std::to_string(int(c.d * 100)), 0, c.d);
        Step();  // Start: the click sound listener is added
        Tap(0);
        // A reference and not a copy, so the condition passed to StepUntil sees the count change.
        // The key must be built as the button's name was, since operator[] would silently add a
        // zeroed entry for another one.
        const Counts& k = counts["btn" + std::to_string(int(c.d * 100))];
        EXPECT_EQ(k.start, 1);
        EXPECT_EQ(k.completed, 0);
        EXPECT_EQ(sounds, std::vector<std::string>{"click2"});
        EXPECT_FALSE(b->Interactable());
        EXPECT_FALSE(SettingFKUIButton::isClickAvaiable);
        EXPECT_EQ(StepUntil([&] { return k.completed > 0; }), c.frames);
        // The disable and block timers ran out first, in the same frame.
        EXPECT_TRUE(k.interactableAtCompleted);
        EXPECT_TRUE(k.unblockedAtCompleted);
        // Further frames show that the completed event is raised once and does not repeat.
        Step(30);
        EXPECT_EQ(k.completed, 1);
        // The step after Destroy lets the removal take effect, so the next button at the same
        // place gets its taps alone and no listener outlives the entries cleared at the top of the
        // loop.
        b->GetNode()->Destroy();
        Step();
    }
}

TEST_F(ButtonTest, TapsOnAnyButtonAreIgnoredWhileAnotherPressBlocksAll) {
    MakeButton("a", 0, 0.3f);
    // b neither blocks nor minds multiple clicks: only the global block can stop it.
    MakeButton("b", 400, 0.3f, /*blockAll=*/false, /*allowMultiple=*/true);
    Step();
    Tap(0);
    // Drops the click of the first button, so that a sound found after the next tap could come
    // only from the second.
    sounds.clear();
    // 10 of the press's 18 frames, so the block is still on when the second button is tapped.
    Step(10);
    Tap(400);
    EXPECT_EQ(counts["b"].start, 0);
    EXPECT_TRUE(sounds.empty());
    // Pointer down and up still reach the blocked button.
    EXPECT_EQ(counts["b"].down, 1);
    EXPECT_EQ(counts["b"].up, 1);
    // Stops in the very frame in which the first press completes. The block has ended by then, so
    // the next tap must be accepted without another step.
    StepUntil([&] { return counts["a"].completed > 0; });
    Tap(400);
    EXPECT_EQ(counts["b"].start, 1);
    EXPECT_EQ(sounds, std::vector<std::string>{"click2"});
}

TEST_F(ButtonTest, SecondTapWithinThePressOfTheSameButton) {
    struct Case {
        bool allowMultiple;
        int expectedStarts;
    };
    for (Case c : {Case{false, 1}, Case{true, 2}}) {
        SCOPED_TRACE(c.allowMultiple);
        counts.clear();
        const std::string name = c.allowMultiple ? "multi" : "single";
        // With the global block off, what can refuse the second tap is the button's own disabling
        // during its press.
        FKUIButton* b = MakeButton(name, 0, 0.4f, /*blockAll=*/false, c.allowMultiple);
        Step();
        Tap(0);
        // The press lasts 24 frames, so the second tap at frame 6 falls well inside it.
        Step(6);
        Tap(0);
        EXPECT_EQ(counts[name].start, c.expectedStarts);
        Step(60);
        // Each accepted tap completes: a second press does not cancel the pending action of the
        // first. The 60 frames cover its end, at frame 30 from the first tap.
        EXPECT_EQ(counts[name].completed, c.expectedStarts);
        EXPECT_TRUE(b->Interactable());
        b->GetNode()->Destroy();
        Step();
    }
}

TEST_F(ButtonTest, RefusedWhenNotInteractableOrNotHandlingClicks) {
    FKUIButton* off = MakeButton("off", 0, 0.2f);
    FKUIButton* unused = MakeButton("unused", 400, 0.2f);
    unused->UseOnPointerClick = false;
    Step();
    off->SetInteractable(false);
    Tap(0);
    Tap(400);
    EXPECT_EQ(counts["off"].start, 0);
    EXPECT_EQ(counts["unused"].start, 0);
    EXPECT_TRUE(sounds.empty());
    // Both buttons are set to block all clicks, so this shows that a refused tap does not start
    // the block either.
    EXPECT_TRUE(SettingFKUIButton::isClickAvaiable);
    // Pointer down and up are not gated by the interactable flag either.
    EXPECT_EQ(counts["off"].down, 1);
    EXPECT_EQ(counts["off"].up, 1);
}

TEST_F(ButtonTest, DisabledLookGreysThePictureAndRestoresIt) {
    FKUIButton* b = MakeButton("look", 0, 0.2f);
    auto* img = b->GetNode()->GetComponent<engine::Image>();
    // Unequal channels set after the button was made: restoring plain white, or the colour it was
    // created with, would fail the last check.
    img->color = {1.f, 0.5f, 0.2f, 0.8f};
    b->SetInteractable(false);
    EXPECT_LT(img->color.r, 1.f);
    EXPECT_FLOAT_EQ(img->color.a, 0.8f);
    b->SetInteractable(true);
    // Compared exactly, so the old colour must be kept and put back; dividing the grey out again
    // could leave a rounding error. No frame is run in this test, so the look has to change within
    // SetInteractable itself.
    EXPECT_EQ(img->color, (engine::Color{1.f, 0.5f, 0.2f, 0.8f}));
}

TEST_F(ButtonTest, ZeroLengthPressCompletesOnTheNextFrame) {
    struct Case {
        const char* name;
        int type;
        bool enabledPart;
    };
    // Three routes to a length of zero: an enabled part lasting 0 s, no enabled part, and an
    // animation type other than PUNCH.
    for (Case c : {Case{"zeroDuration", FKUIButtonBehavior::PUNCH, true}, Case{"noPart", FKUIButtonBehavior::PUNCH, false},
                   Case{"otherType", 7, true}}) {
        SCOPED_TRACE(c.name);
        counts.clear();
        FKUIButton* b = MakeButton(c.name, 0, 0.f);
        UIAnimation a = OnePart(UIAnimationKind::Punch, 0.f);
        a.scale.enabled = c.enabledPart;
        b->OnPointerClick_FKUIButtonBehavior.uiAnimationData = UIAnimationData::FromDescription(a);
        b->OnPointerClick_FKUIButtonBehavior.ButtonAnimationType = c.type;
        EXPECT_EQ(b->OnPointerClick_FKUIButtonBehavior.GetTotalDuration(), 0.f);
        Step();
        Tap(0);
        // Even at zero length the action does not run inside the tap. Listeners can rely on start
        // and completed being apart, with the block up in between.
        EXPECT_EQ(counts[c.name].completed, 0);
        EXPECT_FALSE(SettingFKUIButton::isClickAvaiable);
        Step();
        EXPECT_EQ(counts[c.name].completed, 1);
        EXPECT_TRUE(counts[c.name].interactableAtCompleted);
        EXPECT_TRUE(counts[c.name].unblockedAtCompleted);
        EXPECT_EQ(b->GetNode()->LocalScale(), (engine::Vec3{1, 1, 1}));
        b->GetNode()->Destroy();
        Step();
    }
}

TEST_F(ButtonTest, HidingOrDestroyingMidPressDropsTheActionButTheBlockStillEnds) {
    for (bool destroy : {false, true}) {
        SCOPED_TRACE(destroy ? "destroyed" : "hidden");
        counts.clear();
        FKUIButton* b = MakeButton("pressed", 0, 0.5f);
        // A second button is needed to show that the global block really ends for others, as the
        // pressed one is hidden or gone by then.
        FKUIButton* other = MakeButton("other", 400, 0.2f);
        b->GetNode()->SetLocalPosition({0, 0, 0});
        Step();
        Tap(0);
        Step(6);  // the punch is under way
        // Makes sure the scale has left 1, or the reset checked below would prove nothing.
        EXPECT_NE(b->GetNode()->LocalScale(), (engine::Vec3{1, 1, 1}));
        if (destroy) {
            b->GetNode()->Destroy();
        } else {
            b->GetNode()->SetActive(false);
            // No frame is run between hiding and these checks: the scale, the interactable flag
            // and the running punch must be put right at once, since a hidden button may get no
            // further updates.
            EXPECT_EQ(b->GetNode()->LocalScale(), (engine::Vec3{1, 1, 1}));
            EXPECT_TRUE(b->Interactable());
            EXPECT_EQ(b->RunningAnimations(UIAnimationKind::Punch), 0);
        }
        // The block outlives its button. If its end depended on the button, destroying one in
        // mid-press would leave every button dead.
        EXPECT_FALSE(SettingFKUIButton::isClickAvaiable);
        // The block is the pressed button's 0.5 s, counted from the tap.
        EXPECT_EQ(StepUntil([] { return SettingFKUIButton::isClickAvaiable; }), 30 - 6);
        // Runs well past the moment at which the dropped press would have completed.
        Step(60);
        EXPECT_EQ(counts["pressed"].completed, 0);
        Tap(400);
        EXPECT_EQ(counts["other"].start, 1);
        Step(60);
        // After Destroy and the frames above, b must not be touched, so showing it again is tried
        // in the hidden case alone.
        if (!destroy) {
            // Shown again: ready as before, nothing left over from the dropped press.
            b->GetNode()->SetActive(true);
            Step();
            EXPECT_EQ(counts["pressed"].completed, 0);
            b->GetNode()->Destroy();
        }
        other->GetNode()->Destroy();
        Step();
    }
}

TEST_F(ButtonTest, CompletedListenerMayDisableTheButtonForGood) {
    FKUIButton* b = MakeButton("gift", 0, 0.2f);
    // The press's own disabling must be over before this listener runs. Were the button enabled
    // again afterwards, the listener's choice would be undone and the second tap accepted.
    b->OnPointerClickCallBack_Completed.AddListener([b] { b->SetInteractable(false); });
    Step();
    Tap(0);
    Step(40);
    EXPECT_EQ(counts["gift"].completed, 1);
    EXPECT_FALSE(b->Interactable());
    Tap(0);
    EXPECT_EQ(counts["gift"].start, 1);
}

TEST_F(ButtonTest, PunchSpringsBackToTheStartScaleAndRepeatedPressesDoNotDrift) {
    FKUIButton* b = MakeButton("punch", 0, 0.3f, /*blockAll=*/false, /*allowMultiple=*/true);
    b->GetNode()->SetLocalScale({1, 1, 1});
    Step();
    float maxScale = 1;
    Tap(0);
    // 9 of the punch's 18 frames, so the next tap comes in the middle of it. The peak is gathered
    // frame by frame because a punch swings and any single frame could lie near 1.
    for (int i = 0; i < 9; ++i) {
        Step();
        maxScale = std::max(maxScale, b->GetNode()->LocalScale().x);
    }
    Tap(0);  // restarts the punch from the start scale
    Step(40);
    EXPECT_GT(maxScale, 1.05f);
    // If the restart took the scale of that moment as its base, the button would settle there and
    // grow or shrink a little with each quick tap.
    EXPECT_NEAR(b->GetNode()->LocalScale().x, 1.f, 1e-5f);
    EXPECT_EQ(counts["punch"].completed, 2);
}

TEST_F(ButtonTest, StatePressMovesToItsStateAndHidingResetsIt) {
    FKUIButton* b = MakeButton("state", 0, 0.2f);
    b->OnPointerClick_FKUIButtonBehavior.ButtonAnimationType = FKUIButtonBehavior::STATE;
    b->OnPointerClick_FKUIButtonBehavior.uiAnimationData =
        UIAnimationData::FromDescription(OnePart(UIAnimationKind::State, 0.2f));
    Step();
    Tap(0);
    Step(20);
    // The press took 12 of the 20 frames. Unlike a punch, a state press stays at its end value,
    // 0.9 here, until something resets it.
    EXPECT_NEAR(b->GetNode()->LocalScale().x, 0.9f, 1e-5f);
    b->GetNode()->SetActive(false);
    EXPECT_EQ(b->GetNode()->LocalScale(), (engine::Vec3{1, 1, 1}));
}

TEST_F(ButtonTest, MissingPressDescriptionFallsBackToAnInstantPress) {
    LogCapture log;
    engine::Node* n = root->AddChild("fallback");
    n->SetSize({200, 100});
    // Built without MakeButton, which would replace the description under test. The capture has to
    // exist before this line, because the log is checked right after the component is added.
    auto* b = n->AddComponent<FKUIButton>("Anim/no_such_press");
    EXPECT_TRUE(log.Has("Anim/no_such_press"));
    EXPECT_TRUE(b->OnPointerClick_FKUIButtonBehavior.uiAnimationData.IsFallback());
    int completed = 0;
    b->OnPointerClickCallBack_Completed.AddListener([&] { ++completed; });
    Step();
    Tap(0);
    Step();
    EXPECT_EQ(completed, 1);
    EXPECT_TRUE(SettingFKUIButton::isClickAvaiable);
}

TEST_F(ButtonTest, TimersCountRealTimeWhenTheGameIsSlowed) {
    MakeButton("slow", 0, 0.3f);
    Step();
    // Scaled time stands still from here on, yet the expected count is the same 18 frames as at
    // normal speed.
    engine::app_time::SetTimeScale(0.f);
    Tap(0);
    EXPECT_EQ(StepUntil([&] { return counts["slow"].completed > 0; }), 18);
    // The time scale is global, so it is put back for whatever runs next.
    engine::app_time::SetTimeScale(1.f);
}

TEST_F(ButtonTest, ACloneHasItsOwnEventsAndNoTimers) {
    FKUIButton* b = MakeButton("orig", 0, 0.2f);
    Step();
    Tap(0);
    // Cloned in mid-press, while the original has timers running and listeners attached; a copy
    // made at rest would not show whether they are carried over.
    engine::Node* copy = b->GetNode()->Clone(root);
    copy->SetLocalPosition({400, 0, 0});
    auto* cb = copy->GetComponent<FKUIButton>();
    ASSERT_NE(cb, nullptr);
    EXPECT_FALSE(cb->IsPressed());
    EXPECT_EQ(cb->OnPointerClickCallBack_Completed.Count(), 0u);
    Step(30);
    // The original's press is not disturbed by the cloning, and its count stays at 1. A copied
    // listener with a copied timer would have raised the same counter a second time.
    EXPECT_EQ(counts["orig"].completed, 1);
}

}  // namespace
}  // namespace ui_test
