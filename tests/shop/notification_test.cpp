// Toasts and badges: several toasts at once, each rising and fading on its own clock and
// destroying itself 0.6 s after it was raised; every raised text recorded for the automation
// state; the chime silent while sound is off; the badge pulse's first punch within its window.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "data/config.h"
#include "engine/audio.h"
#include "engine/random.h"
#include "engine/text_label.h"
#include "engine/ui_image.h"
#include "ui/icon_notification.h"
#include "ui/notification_popup.h"
#include "ui/ui_fixture.h"

namespace ui_test {
namespace {

class NotificationTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        std::vector<std::string> old;
        NotificationPopup::DrainRaisedTexts(old);
        root = scene->CreateRoot("Canvas");
        host = NotificationPopup::Create(root, {0, 200});
        ASSERT_NE(host, nullptr);
    }

    /// The toasts on screen now, oldest first (the template is inactive).
    std::vector<ItemNotification*> Toasts() const {
        std::vector<ItemNotification*> out;
        for (auto& child : host->GetNode()->Children())
            if (child->ActiveInHierarchy())
                if (auto* item = child->GetComponent<ItemNotification>()) out.push_back(item);
        return out;
    }
    static float BgY(ItemNotification* t) { return t->bg.Get()->GetNode()->LocalPosition().y; }
    static float BgAlpha(ItemNotification* t) { return t->bg.Get()->color.a; }
    static float TextAlpha(ItemNotification* t) { return t->txtContent.Get()->color.a; }

    engine::Node* root = nullptr;
    NotificationPopup* host = nullptr;
};

TEST_F(NotificationTest, EachToastRisesFadesAndGoesOnItsOwnClock) {
    NotificationPopup::AddNotification("Not enough Coin!");
    ASSERT_EQ(Toasts().size(), 1u);
    ItemNotification* first = Toasts()[0];
    EXPECT_EQ(first->txtContent.Get()->Text(), "Not enough Coin!");
    Step(5);  // under 0.1 s: nothing has started yet
    EXPECT_FLOAT_EQ(BgY(first), 0.f);
    EXPECT_FLOAT_EQ(BgAlpha(first), 1.f);
    Step(2);
    EXPECT_GT(BgY(first), 0.f);

    Step(11);  // 0.3 s after the first toast, a second one
    NotificationPopup::AddNotification("Buy Success!");
    ASSERT_EQ(Toasts().size(), 2u);
    ItemNotification* second = Toasts()[1];
    EXPECT_GT(BgY(first), 100.f);
    EXPECT_FLOAT_EQ(BgY(second), 0.f);  // starts from the template's place

    Step(16);  // 0.567 s after the first: almost at the top, almost faded
    EXPECT_NEAR(BgY(first), 300.f, 5.f);
    EXPECT_LT(BgAlpha(first), 0.6f);
    EXPECT_LT(TextAlpha(first), 0.6f);
    // The first goes 0.6 s after it came, the second 0.3 s later.
    const int firstGone = StepUntil([&] { return Toasts().size() == 1; });
    EXPECT_GE(firstGone, 1);
    EXPECT_LE(firstGone, 3);
    EXPECT_EQ(Toasts()[0], second);
    const int secondGone = StepUntil([&] { return Toasts().empty(); });
    EXPECT_NEAR(secondGone, 18, 1);
    EXPECT_EQ(sounds, (std::vector<std::string>{"notification", "notification"}));
}

TEST_F(NotificationTest, ToastsRaisedTogetherOverlapAndRiseTogether) {
    NotificationPopup::AddNotification("No Video Available!");
    NotificationPopup::AddNotification("Claim Reward Fail!");
    for (int i = 0; i < 30; ++i) {
        Step();
        auto t = Toasts();
        ASSERT_EQ(t.size(), 2u);
        EXPECT_EQ(BgY(t[0]), BgY(t[1]));
        EXPECT_EQ(BgAlpha(t[0]), BgAlpha(t[1]));
    }
    Step(10);
    EXPECT_TRUE(Toasts().empty());
    EXPECT_EQ(host->GetNode()->ChildCount(), 1u);  // only the template is left
}

TEST_F(NotificationTest, RaisedTextsAreRecordedUntilDrained) {
    NotificationPopup::AddNotification("Not enough Coin!");
    NotificationPopup::AddNotification("");
    std::vector<std::string> texts;
    NotificationPopup::DrainRaisedTexts(texts);
    EXPECT_EQ(texts, (std::vector<std::string>{"Not enough Coin!", ""}));
    texts.clear();
    NotificationPopup::DrainRaisedTexts(texts);
    EXPECT_TRUE(texts.empty());

    // An empty toast still shows (with no text) and still chimes.
    ASSERT_EQ(Toasts().size(), 2u);
    EXPECT_EQ(Toasts()[1]->txtContent.Get()->Text(), "");
    EXPECT_EQ(sounds.size(), 2u);
}

TEST_F(NotificationTest, WithoutAHostTheTextIsStillRecordedAndChimes) {
    host->GetNode()->Destroy();
    Step();
    NotificationPopup::AddNotification("Revive Fail!");
    std::vector<std::string> texts;
    NotificationPopup::DrainRaisedTexts(texts);
    EXPECT_EQ(texts, std::vector<std::string>{"Revive Fail!"});
    EXPECT_EQ(sounds, std::vector<std::string>{"notification"});
}

TEST_F(NotificationTest, TheChimeFollowsTheSoundSwitch) {
    ui_sounds::SetPlayer(nullptr);  // the built-in player: engine audio under the kit's switch
    const bool was = ui_sounds::SoundOn();
    for (bool on : {true, false}) {
        SCOPED_TRACE(on);
        ui_sounds::SetSoundOn(on);
        engine::GetAudio().TakeRequestedSounds();
        NotificationPopup::AddNotification("Buy Success!");
        EXPECT_EQ(engine::GetAudio().TakeRequestedSounds(),
                  on ? std::vector<std::string>{"notification"} : std::vector<std::string>{});
        EXPECT_FALSE(Toasts().empty());  // shown either way
    }
    ui_sounds::SetSoundOn(was);
}

TEST_F(NotificationTest, BadgeStartsItsFirstPunchWithinItsWindow) {
    for (uint64_t seed : {1u, 2u, 3u, 4u, 5u}) {
        SCOPED_TRACE(seed);
        engine::random::Seed(seed);
        engine::Node* badge = root->AddChild("iconNotify");
        badge->AddComponent<engine::Image>("UI/Common/badge_dot");
        auto* pulse = badge->AddComponent<IconNotification>();
        Step();  // Start draws the timings and starts the pulse
        const float a = pulse->PunchStart();
        EXPECT_GE(a, 0.2f);
        EXPECT_LE(a, 2.0f);
        EXPECT_GE(pulse->PunchDuration(), 1.0f);
        EXPECT_LE(pulse->PunchDuration(), 1.5f);
        EXPECT_GE(pulse->Swings(), 3);
        EXPECT_LE(pulse->Swings(), 5);
        const int quietFrames = int(a * 60) - 1;
        bool moved = false;
        for (int i = 0; i < quietFrames - 1; ++i) {
            Step();
            moved = moved || badge->LocalScale() != engine::Vec3{1, 1, 1};
        }
        EXPECT_FALSE(moved);
        Step(4);
        EXPECT_NE(badge->LocalScale(), (engine::Vec3{1, 1, 1}));
        // Hidden and shown again, it keeps pulsing without a restart.
        badge->SetActive(false);
        badge->SetActive(true);
        Step();
        EXPECT_FLOAT_EQ(pulse->PunchStart(), a);
        EXPECT_TRUE(pulse->Sequence().IsActive());
        badge->Destroy();
        Step();
    }
}


TEST_F(NotificationTest, BadgePulseStaysAroundItsRestingScale) {
    engine::random::Seed(11);
    engine::Node* badge = root->AddChild("iconNotify");
    badge->SetLocalScale({0.5f, 0.5f, 1});
    auto* pulse = badge->AddComponent<IconNotification>();
    Step();
    // Pass after pass the pulse swings about the resting scale, never drifting away from it.
    auto range = [&](int frames) {
        float lo = 9, hi = -9;
        for (int i = 0; i < frames; ++i) {
            Step();
            lo = std::min(lo, badge->LocalScale().x);
            hi = std::max(hi, badge->LocalScale().x);
        }
        return std::pair{lo, hi};
    };
    const auto early = range(60 * 10);
    const auto late = range(60 * 30);
    EXPECT_NEAR(late.first, early.first, 0.02f);
    EXPECT_NEAR(late.second, early.second, 0.02f);
    EXPECT_LT(late.second, 0.5f + 0.2f + 0.2f + 1e-3f);  // punch and swing together at most

    // Restarted in the middle of a punch: the new pulse begins from the resting scale.
    while (std::abs(badge->LocalScale().x - 0.5f) < 0.05f) Step();
    pulse->ShowAnimation();
    EXPECT_FLOAT_EQ(badge->LocalScale().x, 0.5f);
    const auto restarted = range(60 * 10);
    EXPECT_NEAR(restarted.second - 0.5f, early.second - 0.5f, 0.2f);
    EXPECT_GT(restarted.first, 0.5f - 0.2f - 1e-3f);
}

}  // namespace
}  // namespace ui_test
