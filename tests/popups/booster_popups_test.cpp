// The reward, free-booster and buy-booster popups on the game screen: their timelines frame by
// frame, payment exactly once, repeated buys, the video offers without a video.
#include "popups/economy_fixture.h"
#include "ui/refused_tap.h"
#include "support/game_screen_now.h"

namespace economy_test {
namespace {

using BoosterPopups = EconomyFixture;

// 100 coins and an empty undo count put the player in front of a popup where one buy is
// affordable. The button appearances are counted in frames at 60 a second, so a change to the
// opening timeline shows up here as a different number.
TEST_F(BoosterPopups, BuyPopupTimelineShowsTheBuyButtonAt04AndCloseAt12Seconds) {
    GamePlayManager& gpm = Playing();
    Config::SetCount_ItemHelp(ITEMHELP_TYPE::UNDO, 0);
    Config::SetCoin(100);
    gpm.Boosters().OpenBuyItemPopup(ITEMHELP_TYPE::UNDO);
    auto& buy = Get<BuyItemPopup>();
    EXPECT_EQ(test_support::PlayNow().gameState, GAME_STATE::SHOP);
    EXPECT_EQ(FramesUntil([&] { return Shown(buy.btnWatchAds); }), 24);  // 0.4 s
    EXPECT_FALSE(Shown(buy.btnClose));
    // This count starts where the previous one stopped: 24 + 48 = 72 frames after opening, which
    // is 1.2 s.
    EXPECT_EQ(FramesUntil([&] { return Shown(buy.btnClose); }), 48);  // 1.2 s
}

TEST_F(BoosterPopups, RepeatedBuysPayOnceEachUntilTheCoinsRunOutThenTheShopOpens) {
    GamePlayManager& gpm = Playing();
    Config::SetCount_ItemHelp(ITEMHELP_TYPE::SHUFFLE, 0);
    Config::SetCoin(250);
    gpm.Boosters().OpenBuyItemPopup(ITEMHELP_TYPE::SHUFFLE);
    auto& buy = Get<BuyItemPopup>();
    // 80 frames run past the 72 at which the close button appears, so the opening timeline is
    // over.
    Step(80);
    // Reading the toasts also empties the queue; without this call, texts raised earlier would end
    // up in the comparison below.
    Toasts();
    // The action is called directly, without the button and its press animation, so two calls in
    // the same frame are two purchases: 250 - 2 x 100 = 50.
    buy.TouchBuyItem();
    buy.TouchBuyItem();
    EXPECT_EQ(Config::currCoin, 50);
    EXPECT_EQ(Config::GetCount_ItemHelp(ITEMHELP_TYPE::SHUFFLE), 2);
    // No frame has run since the purchases, so the label has to be refreshed within the buy
    // itself.
    EXPECT_EQ(gpm.Boosters().txtShuffleCount->Text(), "2") << "the booster bar follows every purchase";
    EXPECT_EQ(Toasts(), (std::vector<std::string>{"Buy Success!", "Buy Success!"}));
    EXPECT_TRUE(Host().IsOnScreen("BuyItemPopup")) << "the popup stays open for another buy";
    // 50 coins: not enough; nothing taken, the shop opens over the popup.
    buy.TouchBuyItem();
    EXPECT_EQ(Config::currCoin, 50);
    EXPECT_EQ(Config::GetCount_ItemHelp(ITEMHELP_TYPE::SHUFFLE), 2);
    // The two success toasts were drained by the earlier check, which leaves the refusal's toast
    // alone in the list.
    EXPECT_EQ(Toasts(), (std::vector<std::string>{"Not enough Coin!"}));
    EXPECT_EQ(Host().OnScreen(), (std::vector<std::string>{"BuyItemPopup", "ShopPopup2"}));
}

// Unlike the test above, this one goes through OnPointerClick. 1000 coins would cover every click,
// so a single charge of 100 comes from the button's handling of repeated events and not from a
// lack of money.
TEST_F(BoosterPopups, TheBuyButtonTappedThroughInputPaysOncePerTap) {
    GamePlayManager& gpm = Playing();
    Config::SetCount_ItemHelp(ITEMHELP_TYPE::UNDO, 0);
    Config::SetCoin(1000);
    gpm.Boosters().OpenBuyItemPopup(ITEMHELP_TYPE::UNDO);
    auto& buy = Get<BuyItemPopup>();
    Step(80);
    // Three click events within the button's press animation are one tap.
    for (int i = 0; i < 3; ++i) buy.btnWatchAds->OnPointerClick();
    // A full second passes before the check, giving a click delivered late the time to charge as
    // well.
    Step(60);
    EXPECT_EQ(Config::currCoin, 900);
    EXPECT_EQ(Config::GetCount_ItemHelp(ITEMHELP_TYPE::UNDO), 1);
}

TEST_F(BoosterPopups, ClosingAFreeOrBuyPopupGrantsNothingAndResumesPlay) {
    for (bool free : {true, false}) {
        GamePlayManager& gpm = Playing();
        Config::SetCount_ItemHelp(ITEMHELP_TYPE::SUGGEST, 0);
        // One coin decides which popup TouchSuggest opens once the suggest count is 0: 99 leads to
        // the free offer, 100 to the buy offer.
        Config::SetCoin(free ? 99 : 100);
        gpm.Boosters().TouchSuggest();
        const char* name = free ? "FreeItemPopup" : "BuyItemPopup";
        ASSERT_TRUE(Host().IsOnScreen(name));
        Step(80);
        // Find returns the base type. The casts below hold because the name and the target type
        // are both picked by the same flag.
        Popup* p = Host().Find(name);
        if (free) static_cast<FreeItemPopup*>(p)->TouchClose();
        else static_cast<BuyItemPopup*>(p)->TouchClose();
        EXPECT_EQ(test_support::PlayNow().gameState, GAME_STATE::SHOP) << "until the panel has hidden";
        // TouchClose merely starts the hiding. Play may resume no earlier than the popup's leaving
        // the screen, and 40 frames cover that.
        Step(40);
        EXPECT_FALSE(Host().IsOnScreen(name));
        EXPECT_EQ(test_support::PlayNow().gameState, GAME_STATE::PLAYING) << name;
        EXPECT_EQ(Config::GetCount_ItemHelp(ITEMHELP_TYPE::SUGGEST), 0) << name;
        EXPECT_EQ(Config::currCoin, free ? 99 : 100) << name;
    }
}

// The plain economy fixture installs no test video network, unlike the EconomyVideos tests, so the
// popup opens with nothing to show.
TEST_F(BoosterPopups, FreePopupWithoutAVideoDisablesItsButtonAndToastsOnATap) {
    GamePlayManager& gpm = Playing();
    gpm.Boosters().OpenFreeItemPopup(ITEMHELP_TYPE::SHUFFLE);
    auto& free = Get<FreeItemPopup>();
    EXPECT_EQ(free.configItemShop, (ConfigItemShopData{SHOPITEM::SHUFFLE, 1, 0}));
    EXPECT_EQ(free.icon->GetTexture()->Name(), "UI/Common/icon_shuffle");
    EXPECT_EQ(free.txtCount->Text(), "1");
    Step(80);
    EXPECT_FALSE(free.btnWatchAds->Interactable()) << "no video was loaded when it opened";
    Toasts();
    // Calling the action directly skips the disabled button and proves that the action itself
    // refuses too, without leaving the popup locked.
    free.TouchWatchAds();
    EXPECT_EQ(Toasts(), (std::vector<std::string>{"No Video Available!"}));
    EXPECT_FALSE(free.IsLocked());
    // The test sets no shuffle count, so 4 is what the player already held; a booster granted by
    // mistake would make it 5.
    EXPECT_EQ(Config::GetCount_ItemHelp(ITEMHELP_TYPE::SHUFFLE), 4);
    // A finger on the grey button: it shakes and says why.
    free.btnWatchAds->OnPointerClick();
    EXPECT_EQ(Toasts(), (std::vector<std::string>{"No Video Available!"}));
    EXPECT_TRUE(free.btnWatchAds->GetNode()->GetComponent<RefusedTap>()->IsShaking());
    EXPECT_FALSE(free.IsLocked());
}

TEST_F(BoosterPopups, RewardPopupTimelineAndACollectThatPaysOnce) {
    GamePlayManager& gpm = Playing();
    Config::SetCoin(0);
    gpm.OpenRewardPopup({{SHOPITEM::COIN, 30, 0}}, true);
    auto& reward = Get<RewardPopup>();
    // CountSounds takes every requested sound, not just the clip it counts, so each later call
    // sees what was requested since this one.
    EXPECT_EQ(CountSounds("reward"), 1);
    ASSERT_EQ(reward.contentReward->ChildCount(), 1u);
    auto* entry = reward.contentReward->Child(0)->GetComponent<RewardItem>();
    EXPECT_EQ(entry->txtCountItem->Text(), "+30");
    EXPECT_FALSE(entry->view->GetNode()->ActiveSelf()) << "entries start hidden";
    EXPECT_EQ(FramesUntil([&] { return entry->view->GetNode()->ActiveSelf(); }), 36);  // 0.6 s
    EXPECT_EQ(CountSounds("winstarPop"), 1);
    // 36 + 24 = 60 frames after opening.
    EXPECT_EQ(FramesUntil([&] { return Shown(reward.btnClose); }), 24);  // 1.0 s
    // Two collects with no frame between them: the first credits the 30 coins at once, and the
    // second has to be refused although the popup is still on screen. A second payment would give
    // 60.
    reward.TouchClose();
    reward.TouchClose();
    EXPECT_EQ(Config::currCoin, 30);
    Step(40);
    EXPECT_FALSE(reward.IsOnScreen());
    EXPECT_EQ(Config::currCoin, 30);
}

// Four kinds in one list check that entry i carries record i and was built from the template of
// its kind, in the list's order.
TEST_F(BoosterPopups, RewardPopupShowsOneEntryPerRewardOfItsKind) {
    GamePlayManager& gpm = Playing();
    const std::vector<ConfigItemShopData> list = {
        {SHOPITEM::COIN, 75, 0}, {SHOPITEM::UNDO, 1, 0}, {SHOPITEM::SUGGEST, 2, 0}, {SHOPITEM::SHUFFLE, 1, 0}};
    gpm.OpenRewardPopup(list, true);
    auto& reward = Get<RewardPopup>();
    ASSERT_EQ(reward.contentReward->ChildCount(), list.size());
    const char* templates[] = {"RewardItemCoin", "RewardItemUndo", "RewardItemSuggest", "RewardItemShuffle"};
    for (size_t i = 0; i < list.size(); ++i) {
        auto* item = reward.contentReward->Child(i)->GetComponent<RewardItem>();
        EXPECT_EQ(item->configItemShopData, list[i]);
        EXPECT_EQ(reward.contentReward->Child(i)->Name(), templates[i]);
    }
    // The close button appears after 60 frames, so at 70 the collect is on offer.
    Step(70);
    // The baselines are read after the popup has opened, so the differences below measure the
    // collect alone.
    const int undo = Config::GetCount_ItemHelp(ITEMHELP_TYPE::UNDO);
    const int coins = Config::currCoin;
    reward.TouchClose();
    EXPECT_EQ(Config::currCoin, coins + 75);
    EXPECT_EQ(Config::GetCount_ItemHelp(ITEMHELP_TYPE::UNDO), undo + 1);
}

}  // namespace
}  // namespace economy_test
