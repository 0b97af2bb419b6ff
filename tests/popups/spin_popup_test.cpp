// The spin wheel: its reveal timeline, the turn that always rests with the won slot under the
// pointer, one tick per sector, the reward uniform over openings whatever the weights, the paid
// spin, the spin button's countdown and the one rule for when the free spin is due.
#include <cmath>
#include <map>

#include <fmt/format.h>

#include "engine/app.h"
#include "engine/scene.h"
#include "engine/text_label.h"
#include "engine/pref_store.h"
#include "engine/ui_image.h"
#include "ui/refused_tap.h"
#include "engine/random.h"
#include "popups/count_down_time_group.h"
#include "popups/economy_fixture.h"
#include "popups/spin_button_manager.h"
#include "support/game_screen_now.h"

namespace economy_test {
namespace {

using SpinWheel = EconomyFixture;

TEST(SpinTurn, FourWholeTurnsPlusTheOffsetToTheWonSlotFromAnyStart) {
    for (float start = 0; start < 360; start += 7.5f)
        for (int k = 0; k < 8; ++k) {
            const float turn = SpinPopup::TurnDegrees(start, k);
            EXPECT_GE(turn, 1440.0f) << start << " " << k;
            EXPECT_LT(turn, 1800.0f) << start << " " << k;
            // Clockwise (the angle falls) onto 45k.
            const float end = SpinPopup::NormalizedAngle(start - turn);
            EXPECT_NEAR(std::fmod(end - 45.0f * float(k) + 720.0f, 360.0f), 0.0f, 1e-3f) << start << " " << k;
        }
    EXPECT_EQ(SpinPopup::IndexFromPick(8), 0);
    EXPECT_EQ(SpinPopup::IndexFromPick(3), 3);
    EXPECT_EQ(SpinPopup::IndexFromPick(0), 0);
}

TEST(CountDown, TextForTheSecondsLeft) {
    const std::pair<float, const char*> cases[] = {
        {61.5f, "00:01:01"}, {0.2f, "00:00:00"}, {0.0f, "00:00:00"},  {-3.0f, "00:00:00"},
        {86400, "24:00:00"}, {86399.9f, "23:59:59"}, {3725, "01:02:05"}, {359999, "99:59:59"},
        {360000, "4d 04h"},  {86400.0f * 999 + 3600 * 23, "999d 23h"}, {86400.0f * 1000, "1000d"},
        {2.34e9f, "27083d"}};
    for (auto [seconds, text] : cases) EXPECT_EQ(CountDownTimeGroup::FormatCountDown(seconds), text) << seconds;
}

TEST_F(SpinWheel, RevealTimelineShowsSlotsOneByOneThenTheButtons) {
    GamePlayManager& gpm = Playing();
    gpm.Top().TouchWatchVideo();
    auto& spin = Get<SpinPopup>();
    EXPECT_EQ(test_support::PlayNow().gameState, GAME_STATE::SHOP);
    ASSERT_EQ(spin.listSpinDatas.size(), 8u);
    // Every reward of the table once, in some order.
    auto sorted = [](std::vector<ConfigItemShopData> v) {
        std::sort(v.begin(), v.end(), [](auto& a, auto& b) {
            return std::tie(a.shopItemType, a.countItem) < std::tie(b.shopItemType, b.countItem);
        });
        return v;
    };
    EXPECT_EQ(sorted(spin.listSpinDatas), sorted(spin.listDatas));
    CountSounds("");
    EXPECT_EQ(FramesUntil([&] { return spin.listItemsPos[0]->ActiveSelf(); }), 30);  // 0.5 s
    for (int k = 1; k < 8; ++k)
        EXPECT_EQ(FramesUntil([&] { return spin.listItemsPos[size_t(k)]->ActiveSelf(); }), 6) << k;  // +0.1 s
    EXPECT_EQ(CountSounds("winstarPop"), 8);
    EXPECT_EQ(FramesUntil([&] { return Shown(spin.btnWatchAds); }), 18);  // 1.5 s
    EXPECT_EQ(FramesUntil([&] { return Shown(spin.btnCoin); }), 12);      // 1.7 s
    EXPECT_EQ(FramesUntil([&] { return Shown(spin.btnClose); }), 18);     // 2.0 s
    // Each slot shows its reward.
    for (size_t k = 0; k < 8; ++k) {
        auto* item = spin.listItemsPos[k]->GetComponentInChildren<SpinItem>();
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->configItemShopData, spin.listSpinDatas[k]);
        EXPECT_EQ(item->txtCountItem->Text(), "+" + std::to_string(spin.listSpinDatas[k].countItem));
    }
}

TEST_F(SpinWheel, APaidSpinRestsWithTheWonSlotUnderThePointerFromAnyStartAngle) {
    GamePlayManager& gpm = Playing();
    gpm.Top().TouchWatchVideo();
    auto& spin = Get<SpinPopup>();
    Step(130);
    for (float start : {0.0f, 22.5f, 44.9f, 45.0f, 181.0f, 300.0f, 359.5f}) {
        Config::SetCoin(Config::SPIN_PRICE);
        spin.spinObj->SetLocalRotation(start);
        CountSounds("");
        spin.TouchSpinCoin();
        // Paid for and won at the tap: the price gone, the prize the player's before the wheel turns.
        const ConfigItemShopData prize = spin.listSpinDatas.at(size_t(spin.indexResult));
        EXPECT_EQ(Config::currCoin, prize.shopItemType == SHOPITEM::COIN ? prize.countItem : 0);
        EXPECT_TRUE(spin.isSpin);
        EXPECT_TRUE(spin.IsLocked()) << "no second spin while the wheel turns";
        spin.TouchSpinCoin();
        // Follow the wheel frame by frame: it only ever turns clockwise.
        float turned = 0, last = start;
        int frames = 0;
        while (spin.isSpin && frames < 400) {
            Step();
            ++frames;
            const float now = spin.spinObj->LocalRotation();
            float d = SpinPopup::NormalizedAngle(now - last);
            if (d > 180) d -= 360;
            EXPECT_LE(d, 1e-3f) << "the wheel turned back at frame " << frames;
            turned -= d;
            last = now;
        }
        EXPECT_EQ(frames, 300) << "5 s";
        const int k = spin.indexResult;
        EXPECT_NEAR(SpinPopup::NormalizedAngle(spin.spinObj->LocalRotation()), 45.0f * float(k), 1e-3f) << start;
        EXPECT_NEAR(turned, SpinPopup::TurnDegrees(start, k), 0.5f) << start;
        EXPECT_GE(turned, 1440.0f - 0.5f);
        // A tick for (about) every sector crossed.
        const int ticks = CountSounds("spin");
        EXPECT_NEAR(ticks, int(turned / 45.0f), 3) << start;
        // The won reward goes to the reward popup; the wheel stays open beneath it.
        EXPECT_EQ(Host().OnScreen(), (std::vector<std::string>{"SpinPopup", "RewardPopup"}));
        auto& reward = Get<RewardPopup>();
        EXPECT_EQ(reward.listDatas, (std::vector<ConfigItemShopData>{spin.listSpinDatas[size_t(k)]}));
        const int credited = Config::currCoin;
        Step(70);
        reward.TouchClose();
        EXPECT_EQ(Config::currCoin, credited) << "collecting adds nothing to what the tap credited";
        Step(40);
        EXPECT_EQ(test_support::PlayNow().gameState, GAME_STATE::SHOP);
    }
}

// What the counters on screen say: the game's coin counter, the wheel's own balance and the three
// booster badges.
std::vector<std::string> ShownTexts() {
    std::vector<std::string> texts;
    engine::Scene* scene = engine::App::Get().Scenes().Active();
    for (const char* path : {"TopBar/coinGroup/txtCoin", "SpinPopup/popup/coinGroup/txtCoin", "txtUndoCount",
                             "txtSuggestCount", "txtShuffleCount"}) {
        engine::Node* n = scene ? scene->Find(path, false) : nullptr;
        auto* label = n ? n->GetComponent<engine::TextLabel>() : nullptr;
        EXPECT_NE(label, nullptr) << path;
        texts.push_back(label ? label->Text() : "");
    }
    return texts;
}

// The wheel keeps its secret: from the tap until the reward popup opens, every frame shows the
// balance and badges of before the spin (though the prize is stored at the tap); the frame the
// reward popup opens shows the new ones. A coin prize and each booster's, free and paid.
TEST_F(SpinWheel, TheCountersShowThePrizeOnlyWhenTheRewardPopupOpens) {
    struct Case {
        ConfigItemShopData prize;
        bool paid;
    };
    const Case cases[] = {{{SHOPITEM::COIN, 50, 0}, true},    {{SHOPITEM::COIN, 50, 0}, false},
                          {{SHOPITEM::UNDO, 2, 0}, true},     {{SHOPITEM::SUGGEST, 1, 0}, false},
                          {{SHOPITEM::SHUFFLE, 3, 0}, true}};
    UseTestVideos();
    PinClock("2026-03-01T12:00:00");
    GamePlayManager& gpm = Playing();
    gpm.Top().TouchWatchVideo();
    auto& spin = Get<SpinPopup>();
    for (const Case& c : cases) {
        SCOPED_TRACE(fmt::format("{} {} {}", EnumName(c.prize.shopItemType), c.prize.countItem, c.paid ? "paid" : "free"));
        Config::SetCoin(240);
        engine::device_clock::Advance(double(Config::TIME_SPIN) + 1);  // the free spin is due again
        spin.listDatas.assign(8, c.prize);
        spin.OpenSpinPopup();
        Step(130);
        const std::vector<std::string> before = ShownTexts();
        EXPECT_EQ(before[0], "240");
        EXPECT_EQ(before[1], "240");
        if (c.paid) {
            spin.TouchSpinCoin();
        } else {
            spin.TouchWatchAds();
            ASSERT_FALSE(pendingVideos.empty());
            Answer(true, pendingVideos.size() - 1);
        }
        ASSERT_TRUE(spin.isSpin);
        int frames = 0;
        for (; !Host().IsOnScreen("RewardPopup") && frames < 400; ++frames) {
            ASSERT_EQ(ShownTexts(), before) << "frame " << frames << " after the tap";
            Step();
        }
        ASSERT_TRUE(Host().IsOnScreen("RewardPopup"));
        const std::vector<std::string> after = ShownTexts();
        const int coins = 240 - (c.paid ? Config::SPIN_PRICE : 0) + (c.prize.shopItemType == SHOPITEM::COIN ? c.prize.countItem : 0);
        EXPECT_EQ(after[0], std::to_string(coins));
        EXPECT_EQ(after[1], std::to_string(coins));
        for (int b = 0; b < 3; ++b)
            EXPECT_EQ(after[size_t(2 + b)], std::to_string(Config::GetCount_ItemHelp(ITEMHELP_TYPE(b)))) << b;
        EXPECT_NE(after, before);
        Get<RewardPopup>().TouchClose();
        Step(60);
    }
}

TEST_F(SpinWheel, TheRewardWonIsUniformOverOpeningsWhateverTheWeights) {
    GamePlayManager& gpm = Playing();
    gpm.Top().TouchWatchVideo();
    auto& spin = Get<SpinPopup>();
    spin.listPercents = {70, 1, 1, 1, 1, 1, 1, 24};  // very uneven stops
    spin.listDatas = {{SHOPITEM::COIN, 1, 0}, {SHOPITEM::COIN, 2, 0}, {SHOPITEM::COIN, 3, 0}, {SHOPITEM::COIN, 4, 0},
                      {SHOPITEM::UNDO, 1, 0}, {SHOPITEM::SUGGEST, 1, 0}, {SHOPITEM::SHUFFLE, 1, 0},
                      {SHOPITEM::SUGGEST, 2, 0}};
    engine::random::Seed(12345);
    constexpr int kOpenings = 4000;
    std::map<std::pair<int, int>, int> won;
    std::map<int, int> stops;
    for (int i = 0; i < kOpenings; ++i) {
        spin.OpenSpinPopup();
        Config::currCoin = Config::SPIN_PRICE;  // in memory only: thousands of saves add nothing here
        spin.isSpin = false;
        spin.TouchSpinCoin();
        const auto& d = spin.listSpinDatas.at(size_t(spin.indexResult));
        ++won[{int(d.shopItemType), d.countItem}];
        ++stops[spin.indexResult];
        engine::TweenHandle(spin.SpinTween()).Kill();
        // One frame between openings, as in play: the frame takes away the slots' destroyed
        // rewards and the killed tweens, which would otherwise pile up over thousands of openings.
        Step(1);
    }
    ASSERT_EQ(won.size(), 8u);
    // Binomial(4000, 1/8): mean 500, sd 21; five sd either side.
    for (auto& [reward, n] : won) EXPECT_NEAR(n, kOpenings / 8, 105) << reward.first << "/" << reward.second;
    // The weights decide only where the wheel stops: position 0 takes the last weight.
    EXPECT_NEAR(stops[0], kOpenings * 0.24, 5 * 27);
    EXPECT_NEAR(stops[1], kOpenings * 0.70, 5 * 29);
}

TEST_F(SpinWheel, LeavingTheSceneMidSpinKeepsThePrizeAndReachesNothingDestroyed) {
    GamePlayManager& gpm = Playing();
    gpm.Top().TouchWatchVideo();
    Step(130);
    Config::SetCoin(Config::SPIN_PRICE + 10);
    auto& spin = Get<SpinPopup>();
    spin.TouchSpinCoin();
    const ConfigItemShopData prize = spin.listSpinDatas.at(size_t(spin.indexResult));
    Step(100);
    const int undo = Config::GetCount_ItemHelp(ITEMHELP_TYPE::UNDO);
    auto& scenes = engine::App::Get().Scenes();
    scenes.LoadScene("Empty");
    scenes.EndOfFrame();
    Step(400);
    EXPECT_EQ(PopupHost::Current(), nullptr);
    EXPECT_EQ(Config::currCoin, 10 + (prize.shopItemType == SHOPITEM::COIN ? prize.countItem : 0))
        << "charged once, the prize paid with the charge and nothing more";
    EXPECT_EQ(Config::GetCount_ItemHelp(ITEMHELP_TYPE::UNDO), undo);
}

TEST_F(SpinWheel, NotEnoughCoinsOpensTheShopAndTakesNothing) {
    GamePlayManager& gpm = Playing();
    gpm.Top().TouchWatchVideo();
    auto& spin = Get<SpinPopup>();
    Step(130);
    Config::SetCoin(149);
    Toasts();
    spin.TouchSpinCoin();
    EXPECT_EQ(Config::currCoin, 149);
    EXPECT_FALSE(spin.isSpin);
    EXPECT_EQ(Toasts(), (std::vector<std::string>{"Not enough Coin!"}));
    EXPECT_TRUE(Host().IsOnScreen("ShopPopup2"));
}

TEST_F(SpinWheel, APaidSpinRestartsTheFreeSpinsWait) {
    PinClock("2026-03-01T12:00:00");
    GamePlayManager& gpm = Playing();
    ASSERT_TRUE(Config::CheckSpinAvaiable());
    gpm.Top().TouchWatchVideo();
    auto& spin = Get<SpinPopup>();
    Step(130);
    Config::SetCoin(Config::SPIN_PRICE);
    spin.TouchSpinCoin();
    EXPECT_EQ(Config::GetSpinLastTime(), Config::GetTimeStamp()) << "stamped with the payment, at the tap";
    EXPECT_FALSE(Config::CheckSpinAvaiable()) << "every spin starts the 24 hours to the next free one";
    EXPECT_FALSE(spin.btnWatchAds->Interactable()) << "the open wheel offers no free spin after it";
    Step(310);
    const int coins = Config::currCoin;
    spin.TouchWatchAds();
    EXPECT_FALSE(spin.isSpin);
    EXPECT_EQ(Config::currCoin, coins);
}

TEST_F(SpinWheel, TheButtonAndThePopupAgreeWhenTheFreeSpinIsDue) {
    struct Case {
        int secondsSince;
        bool due;
    };
    for (Case c : {Case{86399, false}, Case{86400, true}, Case{86401, true}}) {
        PinClock("2026-03-01T12:00:00");
        Config::SetSpin_LastTime();
        engine::device_clock::Advance(c.secondsSince);
        GamePlayManager& gpm = OpenLevel(8);
        Step(50);  // the button has come in (0.7 s); the clock has not passed a whole second
        auto* button = gpm.Top().btnWatchVideo->GetNode()->GetComponent<SpinButtonManager>();
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->IsShowingAttention(), c.due) << c.secondsSince;
        gpm.Top().OpenSpinPopup();
        EXPECT_EQ(Get<SpinPopup>().btnWatchAds->Interactable(), c.due) << c.secondsSince;
    }
}

TEST_F(SpinWheel, TheSpinButtonCountsDownToTheNextFreeSpin) {
    PinClock("2026-03-01T12:00:00");
    GamePlayManager& gpm = Playing();
    auto* button = gpm.Top().btnWatchVideo->GetNode()->GetComponent<SpinButtonManager>();
    CountDownTimeGroup* countdown = button->countDownTimeGroup.Get();
    EXPECT_TRUE(button->IsShowingAttention()) << "a fresh install has its free spin";
    EXPECT_FALSE(countdown->GetNode()->ActiveSelf());
    Config::SetSpin_LastTime();  // as a completed free spin does
    EXPECT_FALSE(button->IsShowingAttention());
    EXPECT_TRUE(countdown->GetNode()->ActiveInHierarchy());
    EXPECT_EQ(countdown->timeTxt->Text(), "24:00:00");
    // Whole seconds of the device clock: the next second of the clock shows 23:59:59.
    EXPECT_LE(FramesUntil([&] { return countdown->timeTxt->Text() == "23:59:59"; }, 66), 66);
    EXPECT_TRUE(gpm.Top().btnWatchVideo->Interactable()) << "the paid spin is always offered";
    // Near the end: 61.5 s left, then the end.
    countdown->InitCountDownTimeGroup(61.5f);
    countdown->StartCountDownTime();
    EXPECT_EQ(countdown->timeTxt->Text(), "00:01:01");
    countdown->InitCountDownTimeGroup(0.2f);
    countdown->StartCountDownTime();
    EXPECT_EQ(countdown->timeTxt->Text(), "00:00:00");
}

// A phone runs no frames in the background: the countdown reads the stamp and the device clock
// at every frame, so an hour away is an hour off the wait as soon as the game is back.
TEST_F(SpinWheel, TheCountdownCountsTheTimeInTheBackground) {
    PinClock("2026-03-01T12:00:00");
    GamePlayManager& gpm = Playing();
    Config::SetSpin_LastTime();
    CountDownTimeGroup* countdown =
        gpm.Top().btnWatchVideo->GetNode()->GetComponent<SpinButtonManager>()->countDownTimeGroup.Get();
    const int64_t before = Config::GetSpinWaitLeft();
    EXPECT_EQ(countdown->timeTxt->Text(), CountDownTimeGroup::FormatCountDown(double(before)));
    engine::App::Get().SetFocus(false);
    engine::device_clock::Advance(3600);  // `clock +3600`: time passes, no frame runs
    engine::App::Get().SetFocus(true);
    Step(1);
    const int64_t after = Config::GetSpinWaitLeft();
    EXPECT_GE(before - after, 3600);
    EXPECT_LE(before - after, 3601) << "one frame may cross a second";
    EXPECT_EQ(countdown->timeTxt->Text(), CountDownTimeGroup::FormatCountDown(double(after)))
        << "shown at the first frame back, not a tenth of a second later";
    EXPECT_EQ(countdown->timeTxt->Text().substr(0, 3), "23:");
}

// The clock moved back 74 years after a spin stamped in 2100: the stamp stays, so no clock trip
// brings a free spin sooner; the countdown shows the wait in days within its frame and keeps
// counting, and the free spin is due one wait after the clock reaches the stamp again.
TEST_F(SpinWheel, AfterTheClockWentBackTheFreeSpinWaitsForItsStampWithTheTextInItsFrame) {
    PinClock("2100-03-01T12:00:00");
    Config::SetSpin_LastTime();
    PinClock("2026-03-01T12:00:00");
    GamePlayManager& gpm = Playing();
    auto* button = gpm.Top().btnWatchVideo->GetNode()->GetComponent<SpinButtonManager>();
    CountDownTimeGroup* countdown = button->countDownTimeGroup.Get();
    ASSERT_FALSE(button->IsShowingAttention());
    EXPECT_EQ(countdown->timeTxt->Text(), CountDownTimeGroup::FormatCountDown(double(Config::GetSpinWaitLeft())));
    EXPECT_EQ(countdown->timeTxt->Text(), "27028d") << "74 years and a day, less the opening's frames";
    engine::device_clock::Advance(Config::TIME_SPIN);
    Step(1);
    EXPECT_FALSE(Config::CheckSpinAvaiable()) << "a day later the stamp is still ahead";
    EXPECT_EQ(countdown->timeTxt->Text(), "27027d");
    PinClock("2100-03-02T11:59:59");
    Step(1);
    EXPECT_EQ(countdown->timeTxt->Text(), "00:00:01");
    engine::device_clock::Advance(1);
    Step(1);
    EXPECT_TRUE(Config::CheckSpinAvaiable());
    EXPECT_TRUE(button->IsShowingAttention());
}

TEST_F(SpinWheel, TheButtonsAttentionAnimationLeavesTheDealsGeneratorAlone) {
    PinClock("2026-03-01T12:00:00");
    float next[2] = {0, 0};
    for (int due = 0; due < 2; ++due) {
        if (!due) Config::SetSpin_LastTime();
        engine::random::Seed(5);
        GamePlayManager& gpm = Playing();
        auto* button = gpm.Top().btnWatchVideo->GetNode()->GetComponent<SpinButtonManager>();
        ASSERT_EQ(button->IsShowingAttention(), due == 1);
        next[due] = engine::random::Value();
        engine::Prefs().DeleteAll();
    }
    EXPECT_EQ(next[0], next[1]) << "the same seed deals the same whether a free spin is due or not";
}

TEST_F(SpinWheel, AtTheCountdownsEndTheButtonCallsForAttention) {
    PinClock("2026-03-01T12:00:00");
    Config::SetSpin_LastTime();
    engine::device_clock::Advance(86400 - 2);
    GamePlayManager& gpm = Playing();
    auto* button = gpm.Top().btnWatchVideo->GetNode()->GetComponent<SpinButtonManager>();
    ASSERT_FALSE(button->IsShowingAttention());
    // The device clock moves with the frames: two seconds later the free spin is due.
    EXPECT_GT(FramesUntil([&] { return button->IsShowingAttention(); }, 200), 0);
    EXPECT_TRUE(Config::CheckSpinAvaiable());
    EXPECT_FALSE(button->countDownTimeGroup->GetNode()->ActiveSelf());
}

TEST_F(SpinWheel, LevelFiveLessonOpensTheWheelOnceAndPlayResumesWhenItCloses) {
    GamePlayManager& gpm = OpenLevel(5);
    ASSERT_GT(StepUntil([&] { return !gpm.Flow().lockGroup->ActiveSelf(); }, 600), 0);
    EXPECT_TRUE(Host().IsOnScreen("SpinPopup"));
    EXPECT_EQ(test_support::PlayNow().gameState, GAME_STATE::SHOP);
    EXPECT_TRUE(Config::GetTut_Finished(TUT::TUT_TOUCHSPIN_LEVEL5));
    Step(130);
    Get<SpinPopup>().TouchClose();
    Step(40);
    EXPECT_EQ(test_support::PlayNow().gameState, GAME_STATE::PLAYING);
    // The next visit to level 5 plays at once.
    GamePlayManager& again = OpenLevel(5);
    ASSERT_GT(StepUntil([&] { return !again.Flow().lockGroup->ActiveSelf(); }, 600), 0);
    EXPECT_FALSE(Host().IsOnScreen("SpinPopup"));
    EXPECT_EQ(test_support::PlayNow().gameState, GAME_STATE::PLAYING);
}

TEST_F(SpinWheel, WithoutAVideoTheFreeSpinToastsAndSpinsNothing) {
    GamePlayManager& gpm = Playing();
    gpm.Top().TouchWatchVideo();
    auto& spin = Get<SpinPopup>();
    Step(130);
    Toasts();
    spin.TouchWatchAds();
    EXPECT_EQ(Toasts(), (std::vector<std::string>{"No Video Available!"}));
    EXPECT_FALSE(spin.isSpin);
    EXPECT_FALSE(spin.IsLocked());
}


// After the day's free spin the wheel's free button is grey and says the wait, read from the
// device clock; a tap on it answers with a shake and the wait; when the wait is over the button
// is the free spin again.
TEST_F(SpinWheel, AUsedUpFreeSpinSaysItsWaitAndAnswersATap) {
    PinClock("2026-03-01T12:00:00");
    Config::SetSpin_LastTime();
    engine::device_clock::Advance(770);
    GamePlayManager& gpm = Playing();
    gpm.Top().OpenSpinPopup();
    auto& spin = Get<SpinPopup>();
    Step(130);
    FKUIButton& free = *spin.btnWatchAds.Get();
    engine::Node* node = free.GetNode();
    auto part = [&](const char* name) { return node->Find(name); };
    auto picture = [&] { return node->GetComponent<engine::Image>()->GetTexture()->Name(); };
    EXPECT_FALSE(free.Interactable());
    EXPECT_FALSE(part("txtFree")->ActiveInHierarchy());
    EXPECT_FALSE(part("iconVideo")->ActiveInHierarchy());
    ASSERT_TRUE(part("txtWait")->ActiveInHierarchy());
    auto* wait = part("txtWait")->GetComponent<engine::TextLabel>();
    EXPECT_EQ(wait->Text(), "Free in " + CountDownTimeGroup::FormatCountDown(double(Config::GetSpinWaitLeft())));
    EXPECT_EQ(wait->Text().substr(0, 13), "Free in 23:47");
    EXPECT_EQ(picture(), "UI/Popup/btn_grey") << "it looks unavailable";
    const engine::Vec2 size = wait->PreferredSize();
    EXPECT_GT(size.x, 0);
    EXPECT_LE(size.x, part("txtWait")->Size().x) << "the wait stays inside the button";
    Toasts();
    CountSounds("");
    free.OnPointerClick();
    EXPECT_EQ(Toasts(), (std::vector<std::string>{"Next free spin in " +
                                                   CountDownTimeGroup::FormatCountDown(double(Config::GetSpinWaitLeft()))}));
    EXPECT_EQ(CountSounds("notification"), 1);
    EXPECT_TRUE(node->GetComponent<RefusedTap>()->IsShaking());
    Step(30);
    EXPECT_FALSE(node->GetComponent<RefusedTap>()->IsShaking());
    // The wait runs out with the wheel open.
    engine::device_clock::Advance(double(Config::GetSpinWaitLeft()));
    Step(7);
    EXPECT_TRUE(free.Interactable());
    EXPECT_TRUE(part("txtFree")->ActiveInHierarchy());
    EXPECT_TRUE(part("iconVideo")->ActiveInHierarchy());
    EXPECT_FALSE(part("txtWait")->ActiveInHierarchy());
    EXPECT_EQ(picture(), "UI/Popup/btn_green");
}

}  // namespace
}  // namespace economy_test
