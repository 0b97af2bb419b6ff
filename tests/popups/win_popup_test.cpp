// The win popup in a real game scene: its timeline for 0 to 3 stars, the star sounds, the
// pointer's zones and sweep, both claims paying once, the frozen pointer on a failed video,
// late and repeated video answers, the action panel. The win's records are the data layer's
// (tests/data/player_actions_test.cpp) and the game's flow's (tests/screen/win_records_test.cpp).
#include <algorithm>

#include <fmt/format.h>

#include "data/config.h"
#include "engine/particle_burst.h"
#include "engine/random.h"
#include "engine/slider.h"
#include "engine/text_label.h"
#include "end_flow_fixture.h"
#include "popups/coin_flight.h"
#include "popups/popup_owner.h"
#include "shop/coin_group.h"
#include "ui/popup_host.h"
#include "support/game_screen_now.h"

namespace popups_test {
namespace {

class WinPopupTest : public EndFlowTest {
protected:
    // Opens the popup the way the game screen does once the board reports the win.
    WinPopup2& OpenWin(int level, int stars) {
        Play(level);
        test_support::PlayNow().gameState = GAME_STATE::WIN;
        TakeSounds();
        Win().ShowWinPopup(level, stars, 99);
        return Win();
    }
    // Steps until the pointer is ready for a claim (the blocker is down).
    void StepUntilChoosing(WinPopup2& w) {
        ASSERT_GT(StepUntil([&] { return !w.IsLocked(); }, 120), 0);
    }
    static std::string Label(const engine::WeakRef<engine::TextLabel>& t) { return t->Text(); }
};

TEST_F(WinPopupTest, RevealsItsStarsOneByOneOnTheTimeline) {
    struct Case {
        int stars;
        std::vector<int> starFrames;  // frames after the opening
        int xReward;                  // the x-reward button and the blocker's drop
    };
    const Case cases[] = {{0, {}, 36}, {1, {30}, 36}, {2, {30, 36}, 42}, {3, {30, 36, 42}, 48}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stars);
        WinPopup2& w = OpenWin(4, c.stars);
        EXPECT_EQ(PopupsOnScreen(), std::vector<std::string>{"WinPopup2"});
        EXPECT_TRUE(w.IsLocked());
        EXPECT_FALSE(Shown(w.popupReward));
        std::vector<int> starAt(3, -1);
        int panelAt = -1, xAt = -1, claimAt = -1, unlockAt = -1, pops = 0;
        for (int f = 1; f <= 120; ++f) {
            Step();
            for (int i = 0; i < 3; ++i)
                if (starAt[size_t(i)] < 0 && Shown(w.listStars[size_t(i)])) starAt[size_t(i)] = f;
            if (panelAt < 0 && Shown(w.popupReward)) panelAt = f;
            if (xAt < 0 && Shown(w.btnClaimxReward)) xAt = f;
            if (claimAt < 0 && Shown(w.btnClaim)) claimAt = f;
            if (unlockAt < 0 && !w.IsLocked()) unlockAt = f;
            pops += Count(TakeSounds(), "winstarPop");
        }
        EXPECT_EQ(panelAt, 6);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(starAt[size_t(i)], size_t(i) < c.starFrames.size() ? c.starFrames[size_t(i)] : -1) << i;
        EXPECT_EQ(pops, c.stars);
        EXPECT_EQ(xAt, c.xReward);
        EXPECT_EQ(unlockAt, c.xReward);
        EXPECT_EQ(claimAt, c.xReward + 18);
        EXPECT_TRUE(w.IsPointerMoving());
    }
}

TEST_F(WinPopupTest, OpensWithTheWinSoundAndConfetti) {
    WinPopup2& w = OpenWin(4, 3);
    // The sound and both bursts start with the popup, before its first frame has run.
    EXPECT_EQ(TakeSounds(), std::vector<std::string>{"win"});
    for (auto& fx : w.fxConfetti) {
        ASSERT_NE(fx.Get(), nullptr);
        EXPECT_TRUE(fx->IsPlaying());
        EXPECT_EQ(fx->Particles().size(), size_t(fx->count));
    }
    // The pieces fly up over the panel and fall; the star pops follow as before.
    Step(30);
    for (auto& fx : w.fxConfetti) {
        float highest = -1e9f;
        for (const auto& p : fx->Particles()) highest = std::max(highest, p.position.y);
        EXPECT_GT(highest, 600.0f) << "the confetti reaches well above its corner";
    }
    StepSeconds(2);
    const auto sounds = TakeSounds();
    EXPECT_EQ(Count(sounds, "win"), 0) << "one win sound per popup";
    EXPECT_EQ(Count(sounds, "winstarPop"), 3);
    for (auto& fx : w.fxConfetti) EXPECT_FALSE(fx->IsPlaying()) << "the burst is over";
}

TEST_F(WinPopupTest, TheConfettiLeavesTheGameRandomSequenceAlone) {
    Play(4);
    test_support::PlayNow().gameState = GAME_STATE::WIN;
    engine::random::Seed(99);
    const float before = engine::random::Value();
    engine::random::Seed(99);
    Win().ShowWinPopup(4, 3, 99);
    Step(10);
    EXPECT_EQ(engine::random::Value(), before);
}

TEST_F(WinPopupTest, CoinRewardComesFromItsStarTable) {
    struct Case {
        int stars, plain;
    };
    for (const Case& c : {Case{0, 0}, Case{1, 2}, Case{2, 3}, Case{3, 5}}) {
        SCOPED_TRACE(c.stars);
        WinPopup2& w = OpenWin(4, c.stars);
        EXPECT_EQ(w.coinValue, c.plain);
        EXPECT_EQ(Label(w.txtClaimCoin), fmt::format("+{}", c.plain));
        EXPECT_EQ(Label(w.txtClaimxRewardCoin), fmt::format("+{}", 2 * c.plain));
    }
    EXPECT_EQ(WinPopup2::CoinValueOfStars(7, 4), 4);  // any other count keeps the value it had
}

TEST_F(WinPopupTest, MultiplierZonesAreSymmetricAcrossTheBar) {
    struct Case {
        float v;
        int x;
    };
    const Case cases[] = {{0.0f, 2},   {0.1139f, 2}, {0.114f, 3}, {0.2399f, 3}, {0.24f, 4},   {0.3999f, 4},
                          {0.4f, 5},   {0.5f, 5},    {0.5999f, 5}, {0.6f, 4},   {0.7599f, 4}, {0.76f, 3},
                          {0.8859f, 3}, {0.886f, 2}, {1.0f, 2}};
    for (const Case& c : cases) EXPECT_EQ(WinPopup2::MultiplierAt(c.v), c.x) << c.v;
}

TEST_F(WinPopupTest, PointerSweepsTheBarInASecondAndBackAndLabelsWhatItWouldPay) {
    WinPopup2& w = OpenWin(4, 3);
    StepUntilChoosing(w);
    engine::Slider* slider = w.sliderReward.Get();
    ASSERT_NE(slider, nullptr);
    engine::Node* pointer = slider->Handle();
    ASSERT_NE(pointer, nullptr);
    std::vector<int> seen;
    float highest = 0;
    for (int f = 0; f < 121; ++f) {
        Step();
        highest = std::max(highest, slider->Value());
        const int x = w.xReward;
        if (seen.empty() || seen.back() != x) seen.push_back(x);
        EXPECT_EQ(x, WinPopup2::MultiplierAt(slider->Value()));
        EXPECT_EQ(Label(w.txtClaimxRewardCoin), fmt::format("+{}", 5 * x));
        // The pointer stands over the bar where the value says: x -400 at 0 to 400 at 1.
        EXPECT_NEAR(pointer->LocalPosition().x, -400.0f + 800.0f * slider->Value(), 1e-3f);
        if (f == 59) {
            EXPECT_NEAR(slider->Value(), 1.0f, 0.035f);
        }
    }
    EXPECT_NEAR(slider->Value(), 0.0f, 0.035f);
    EXPECT_GT(highest, 0.98f);
    EXPECT_EQ(seen, (std::vector<int>{2, 3, 4, 5, 4, 3, 2, 3, 4, 5, 4, 3, 2}));
}

// A claim's coins fly from the popup into a copy of the screen's coin counter drawn above every
// popup: the coins are stored at the tap, both counters count up a coin at a time as each lands,
// with the coin sound, and the copy goes once the last has landed.
TEST_F(WinPopupTest, TheClaimsCoinsFlyIntoACounterAboveThePopupsCountingUp) {
    Config::SetCoin(40);
    WinPopup2& w = OpenWin(4, 3);
    FramesUntilShown(w.btnClaim);
    StepUntilChoosing(w);
    TakeSounds();
    w.TouchClaim();
    EXPECT_EQ(Config::currCoin, 45) << "stored at the tap";
    PopupHost& host = *PopupHost::Current();
    CoinFlight* flight = CoinFlight::Of(host);
    ASSERT_NE(flight, nullptr);
    EXPECT_EQ(size_t(flight->GetNode()->SiblingIndex()), host.GetNode()->ChildCount() - 1) << "drawn above every popup";
    engine::Node* screenCounter = OwnerOf(w)->ScreenCoinCounter();
    ASSERT_NE(screenCounter, nullptr);
    auto text = [](engine::Node* counter) { return counter->GetComponent<CoinGroup>()->txtCoin->Text(); };
    std::vector<std::string> shown;
    int golds = 0;
    for (int f = 0; f < 120 && (f == 0 || flight->InFlight() > 0); ++f) {
        Step();
        ASSERT_NE(flight->Counter(), nullptr) << "frame " << f;
        EXPECT_EQ(text(flight->Counter()), text(screenCounter)) << "frame " << f;
        if (shown.empty() || shown.back() != text(screenCounter)) shown.push_back(text(screenCounter));
        const auto sounds = TakeSounds();
        golds += int(std::count(sounds.begin(), sounds.end(), "gold"));
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"40", "41", "42", "43", "44", "45"}));
    EXPECT_EQ(golds, 5);
    Step(int(CoinFlight::kLingerSeconds * 60.0f) + 2);
    EXPECT_EQ(flight->Counter(), nullptr) << "the copy goes after the last landing";
    EXPECT_EQ(text(screenCounter), "45");
}

TEST_F(WinPopupTest, PlainClaimPaysOnceAndLeadsToTheActionPanel) {
    Config::SetCoin(40);
    WinPopup2& w = OpenWin(4, 3);
    FramesUntilShown(w.btnClaim);
    ASSERT_TRUE(Tap(w, w.btnClaim));
    const int pressFrames = StepUntil([&] { return w.IsClaimed(); }, 60);
    ASSERT_GT(pressFrames, 0);
    EXPECT_EQ(Config::currCoin, 45);
    EXPECT_TRUE(w.IsLocked());
    EXPECT_FALSE(w.IsPointerMoving());
    // A second claim of either kind, tapped or repeated, pays nothing.
    w.TouchClaim();
    w.TouchClaimxReward();
    EXPECT_EQ(Config::currCoin, 45);
    EXPECT_EQ(videoShows, 0);
    // 0.2 s later the reward panel hides; once it has hidden the action panel shows.
    Step(11);
    EXPECT_FALSE(w.popupReward->IsHiding());
    Step(1);
    EXPECT_TRUE(w.popupReward->IsHiding());
    const int hidden = StepUntil([&] { return Shown(w.popupAction); }, 60);
    ASSERT_GT(hidden, 0);
    EXPECT_FALSE(Shown(w.popupReward));
    EXPECT_TRUE(w.IsLocked());
    EXPECT_EQ(FramesUntilShown(w.btnNextLevel), 6);
    EXPECT_FALSE(w.IsLocked());
    // Home comes 2 s after next level, never before.
    EXPECT_EQ(FramesUntilShown(w.btnHome), 120);
    EXPECT_EQ(Config::currCoin, 45);
}

TEST_F(WinPopupTest, VideoClaimPaysTheMultiplierFrozenAtTheTap) {
    Config::SetCoin(0);
    WinPopup2& w = OpenWin(4, 3);
    StepUntilChoosing(w);
    engine::Slider* slider = w.sliderReward.Get();
    // Let the pointer reach the middle zone, then tap.
    ASSERT_GT(StepUntil([&] { return slider->Value() >= 0.45f; }, 120), 0);
    ASSERT_TRUE(Tap(w, w.btnClaimxReward));
    EXPECT_FALSE(w.IsPointerMoving());  // stopped at the tap, before the press animation
    EXPECT_TRUE(w.IsLocked());
    const float frozen = slider->Value();
    EXPECT_EQ(w.xReward, 5);
    ASSERT_GT(StepUntil([&] { return videoShows == 1; }, 60), 0);
    EXPECT_EQ(slider->Value(), frozen);
    EXPECT_TRUE(w.IsLocked());  // up while the video plays
    StepSeconds(3);
    EXPECT_EQ(Config::currCoin, 0);
    AnswerVideo(true);
    EXPECT_EQ(Config::currCoin, 25);
    // The same answer again pays nothing.
    lastAnswered(true);
    EXPECT_EQ(Config::currCoin, 25);
    EXPECT_TRUE(w.IsClaimed());
    EXPECT_GT(StepUntil([&] { return Shown(w.popupAction); }, 60), 0);
}

TEST_F(WinPopupTest, AFailedVideoLeavesThePointerFrozenAndBothClaimsOpen) {
    Config::SetCoin(10);
    WinPopup2& w = OpenWin(4, 2);
    StepUntilChoosing(w);
    engine::Slider* slider = w.sliderReward.Get();
    ASSERT_GT(StepUntil([&] { return w.xReward == 4; }, 120), 0);
    ASSERT_TRUE(Tap(w, w.btnClaimxReward));
    const float frozen = slider->Value();
    ASSERT_GT(StepUntil([&] { return videoShows == 1; }, 60), 0);
    Toasts();
    AnswerVideo(false);
    EXPECT_EQ(Toasts(), std::vector<std::string>{"Claim Reward Fail!"});
    EXPECT_FALSE(w.IsLocked());
    EXPECT_EQ(Config::currCoin, 10);
    StepSeconds(1.5f);
    EXPECT_FALSE(w.IsPointerMoving());  // it does not start again
    EXPECT_EQ(slider->Value(), frozen);
    EXPECT_EQ(Label(w.txtClaimxRewardCoin), "+12");
    EXPECT_TRUE(Shown(w.btnClaim));
    // A later watched video pays the frozen value.
    ASSERT_TRUE(Tap(w, w.btnClaimxReward));
    ASSERT_GT(StepUntil([&] { return videoShows == 2; }, 60), 0);
    AnswerVideo(true);
    EXPECT_EQ(Config::currCoin, 22);
}

TEST_F(WinPopupTest, NoVideoToShowSaysSoAndPaysNothing) {
    videoAvailable = false;
    Config::SetCoin(10);
    WinPopup2& w = OpenWin(4, 3);
    StepUntilChoosing(w);
    Toasts();
    ASSERT_TRUE(Tap(w, w.btnClaimxReward));
    ASSERT_GT(StepUntil([&] { return !w.IsLocked(); }, 60), 0);
    EXPECT_EQ(Toasts(), std::vector<std::string>{"No Video Available!"});
    EXPECT_EQ(videoShows, 0);
    EXPECT_EQ(Config::currCoin, 10);
    // The plain claim is still there.
    FramesUntilShown(w.btnClaim);
    ASSERT_TRUE(Tap(w, w.btnClaim));
    StepSeconds(0.5f);
    EXPECT_EQ(Config::currCoin, 15);
}

TEST_F(WinPopupTest, AVideoAnswerAfterTheSceneWasLeftPaysNothing) {
    Config::SetCoin(10);
    WinPopup2& w = OpenWin(4, 3);
    StepUntilChoosing(w);
    ASSERT_TRUE(Tap(w, w.btnClaimxReward));
    ASSERT_GT(StepUntil([&] { return videoShows == 1; }, 60), 0);
    engine::App::Get().Scenes().LoadScene("Empty");
    engine::App::Get().Scenes().EndOfFrame();
    Step();
    AnswerVideo(true);
    EXPECT_EQ(Config::currCoin, 10);
}

TEST_F(WinPopupTest, NextLevelReloadsTheGameOnTheStoredLevel) {
    engine::Prefs().SetInt(Config::CURR_LEVEL, 4);
    Config::LoadPlayerData();
    Play(4).Flow().SetGameWin();  // stores level 5
    WinPopup2& w = Win();
    FramesUntilShown(w.btnClaim);
    ASSERT_TRUE(Tap(w, w.btnClaim));
    ASSERT_GT(FramesUntilShown(w.btnNextLevel), 0);
    ASSERT_TRUE(Tap(w, w.btnNextLevel));
    StepSeconds(0.5f);
    ASSERT_NE(test_support::ScreenNow(), nullptr);
    EXPECT_EQ(test_support::ScreenNow()->Play().level, 5);
    EXPECT_NE(test_support::PlayNow().gameState, GAME_STATE::WIN);
    EXPECT_TRUE(PopupsOnScreen().empty());
}

TEST_F(WinPopupTest, HomeStaysWhileTheGameHasNoMenu) {
    WinPopup2& w = OpenWin(4, 1);
    FramesUntilShown(w.btnClaim);
    ASSERT_TRUE(Tap(w, w.btnClaim));
    ASSERT_GT(FramesUntilShown(w.btnHome, 300), 0);
    ASSERT_TRUE(Tap(w, w.btnHome));
    StepSeconds(0.5f);
    EXPECT_TRUE(w.IsOnScreen());
    EXPECT_FALSE(w.IsLocked());  // the player can still go on to the next level
    EXPECT_EQ(engine::App::Get().Scenes().ActiveName(), "Play");
}

}  // namespace
}  // namespace popups_test
