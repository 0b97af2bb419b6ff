// The economy's video offers with a network the test answers for: a watched video pays once,
// a skipped one releases the blocker and pays nothing, an answer repeated or arriving after the
// popup closed (or in a later opening) pays nothing and reaches nothing destroyed.
#include "engine/pref_store.h"
#include "popups/count_down_time_group.h"
#include "popups/economy_fixture.h"
#include "popups/spin_button_manager.h"
#include "shop/item_shop.h"
#include "ui/scroll_view.h"
#include "support/game_screen_now.h"

namespace economy_test {
namespace {

class EconomyVideos : public EconomyFixture {
protected:
    // The base SetUp runs first, then the test network is installed, with videos available from
    // the start. Its functions capture the fixture, so the base TearDown has to remove them before
    // the fixture is destroyed.
    void SetUp() override {
        EconomyFixture::SetUp();
        UseTestVideos();
    }
};

TEST_F(EconomyVideos, FreeBoosterForAVideoOncePerOpeningThenPlayResumes) {
    GamePlayManager& gpm = Playing();
    Config::SetCount_ItemHelp(ITEMHELP_TYPE::UNDO, 0);
    // With no undos and no coins, TouchUndo leads to the free offer.
    Config::SetCoin(0);
    gpm.Boosters().TouchUndo();
    auto& free = Get<FreeItemPopup>();
    ASSERT_TRUE(free.IsOnScreen());
    Step(80);
    EXPECT_TRUE(free.btnWatchAds->Interactable());
    free.TouchWatchAds();
    EXPECT_TRUE(free.IsLocked()) << "the blocker is up while the video plays";
    // This tap arrives with the blocker up and must not request a second video; the size check
    // below would otherwise see 2.
    free.TouchWatchAds();
    ASSERT_EQ(pendingVideos.size(), 1u) << "one video per tap, none while one plays";
    // Both calls run the same stored callback, index 0. The first one pays, and the repeat has to
    // find the offer already settled.
    Answer(true);
    Answer(true);  // a network answering twice
    // Checked before another frame runs, so the booster is granted inside the answer and not when
    // the popup has finished hiding.
    EXPECT_EQ(Config::GetCount_ItemHelp(ITEMHELP_TYPE::UNDO), 1);
    EXPECT_EQ(CountEvents("AdsManager"), 1);
    EXPECT_EQ(EventValue("AdsManager", "Action"), "FreeItem");
    Step(40);
    EXPECT_FALSE(free.IsOnScreen());
    EXPECT_EQ(test_support::PlayNow().gameState, GAME_STATE::PLAYING);
    EXPECT_EQ(gpm.Boosters().txtUndoCount->Text(), "1");
}

TEST_F(EconomyVideos, ASkippedVideoReleasesTheBlockerAndPaysNothing) {
    GamePlayManager& gpm = Playing();
    gpm.Boosters().OpenFreeItemPopup(ITEMHELP_TYPE::SHUFFLE);
    auto& free = Get<FreeItemPopup>();
    Step(80);
    // The count is read just before the video is requested, so the comparison covers the request
    // and the skipped answer.
    const int before = Config::GetCount_ItemHelp(ITEMHELP_TYPE::SHUFFLE);
    free.TouchWatchAds();
    Answer(false);
    EXPECT_FALSE(free.IsLocked());
    EXPECT_TRUE(free.IsOnScreen()) << "the offer stays";
    EXPECT_EQ(Config::GetCount_ItemHelp(ITEMHELP_TYPE::SHUFFLE), before);
}

// Two late answers are tried: index 0 belongs to an opening that was closed, index 1 to a popup
// whose scene has been replaced. Neither may change the shuffle count.
TEST_F(EconomyVideos, AnAnswerAfterThePopupClosedOrItsSceneWasLeftPaysNothing) {
    GamePlayManager& gpm = Playing();
    gpm.Boosters().OpenFreeItemPopup(ITEMHELP_TYPE::SHUFFLE);
    auto& free = Get<FreeItemPopup>();
    Step(80);
    free.TouchWatchAds();
    // Closes with the video still unanswered, which leaves its callback waiting in pendingVideos.
    free.TouchClose();
    Step(40);
    ASSERT_FALSE(free.IsOnScreen());
    // Reopened: the old answer belongs to the old opening.
    gpm.Boosters().OpenFreeItemPopup(ITEMHELP_TYPE::SHUFFLE);
    const int before = Config::GetCount_ItemHelp(ITEMHELP_TYPE::SHUFFLE);
    // The popup is on screen again, so checking that it is visible would not be enough to reject
    // this answer; it has to be tied to the opening that asked for it.
    Answer(true, 0);
    EXPECT_EQ(Config::GetCount_ItemHelp(ITEMHELP_TYPE::SHUFFLE), before);
    // And after the scene is gone.
    Step(80);
    free.TouchWatchAds();
    auto& scenes = engine::App::Get().Scenes();
    scenes.LoadScene("Empty");
    scenes.EndOfFrame();
    Step();
    // The scene that held the popup is gone, so the reference to it must not be used from here on.
    // The check below reads the saved count instead.
    Answer(true, 1);
    EXPECT_EQ(Config::GetCount_ItemHelp(ITEMHELP_TYPE::SHUFFLE), before);
}

TEST_F(EconomyVideos, AFreeSpinStartsTheWaitAndTheButtonCountsDown) {
    // The clock is pinned before the level opens, so the wait and its label are measured from a
    // known time and do not depend on when the test runs.
    PinClock("2026-03-01T12:00:00");
    GamePlayManager& gpm = Playing();
    auto* button = gpm.Top().btnWatchVideo->GetNode()->GetComponent<SpinButtonManager>();
    ASSERT_TRUE(button->IsShowingAttention());
    gpm.Top().TouchWatchVideo();
    auto& spin = Get<SpinPopup>();
    Step(130);
    ASSERT_TRUE(spin.btnWatchAds->Interactable());
    spin.TouchWatchAds();
    // The button is off as soon as the video is requested, before there is an answer.
    EXPECT_FALSE(spin.btnWatchAds->Interactable());
    const int before = Config::currCoin;
    Answer(true);
    EXPECT_TRUE(spin.isSpin);
    EXPECT_EQ(EventValue("AdsManager", "Action"), "Spin");
    // The spin is stamped with its prize at the answer, before the wheel turns.
    EXPECT_FALSE(Config::CheckSpinAvaiable()) << "the free spin starts the 24 hours";
    EXPECT_FALSE(button->IsShowingAttention());
    // An exact label can be expected because no frame has run since the answer.
    EXPECT_EQ(button->countDownTimeGroup->timeTxt->Text(), "24:00:00");
    // The result index is already chosen when the answer returns, so the prize can be looked up
    // while the wheel has yet to turn.
    const ConfigItemShopData prize = spin.listSpinDatas.at(size_t(spin.indexResult));
    // A coin prize is added to the balance at once. For a prize of another kind the balance must
    // be unchanged.
    EXPECT_EQ(Config::currCoin, before + (prize.shopItemType == SHOPITEM::COIN ? prize.countItem : 0))
        << "a free spin takes no coins";
    const int coins = Config::currCoin;
    EXPECT_EQ(FramesUntil([&] { return !spin.isSpin; }, 400), 300) << "5 s of turning";
    // The end of the turning pays nothing more, as the prize was credited with the answer.
    EXPECT_EQ(Config::currCoin, coins);
    // rfind with position 0 matches only at the start of the text, so any label from 23:59:50 to
    // 23:59:59 passes and the test does not hang on the exact second of a tick.
    EXPECT_EQ(button->countDownTimeGroup->timeTxt->Text().rfind("23:59:5", 0), 0u) << "5 s into the wait";
    EXPECT_TRUE(Host().IsOnScreen("RewardPopup"));
}

TEST_F(EconomyVideos, ACoinVideoPaysCountsDownAndMarksTheDailyGiftTaken) {
    // A pinned date keeps all the videos of this test within one day's allowance.
    PinClock("2026-06-10T10:00:00");
    GamePlayManager& gpm = Playing();
    gpm.OpenShopPopup();
    auto& shop = Get<ShopPopup2>();
    Step(40);
    engine::Node* cell = shop.scrollView->GetComponent<ScrollView>()->CellOfItem(1);
    ASSERT_NE(cell, nullptr);
    auto* video = cell->GetComponentInChildren<ItemShop_VideoCoin>();
    ASSERT_NE(video, nullptr);
    Config::SetCoin(0);
    video->TouchBuy();
    video->TouchBuy();  // the row's blocker is up while the video plays
    ASSERT_EQ(pendingVideos.size(), 1u);
    Answer(true);
    Answer(true);
    EXPECT_EQ(Config::currCoin, video->itemShopData.countItem);
    // One video has been used of the ten a fresh day allows; the repeated answer must not take
    // another.
    EXPECT_EQ(Config::GetDaily_VideoCoin_Count(), 9);
    EXPECT_EQ(video->txtCountVideo->Text(), "9 left today");
    EXPECT_FALSE(Config::CheckDaily_FreeCoin()) << "a paid coin video marks the day's free coins as taken";
    // Nine more: the tenth empties the day.
    for (int i = 0; i < 9; ++i) {
        video->TouchBuy();
        // Answered callbacks stay in the list, so the newest is the last one. The default index
        // would answer the first video again.
        Answer(true, pendingVideos.size() - 1);
    }
    EXPECT_EQ(Config::currCoin, 10 * video->itemShopData.countItem);
    EXPECT_EQ(video->txtCountVideo->Text(), "0 left today");
    EXPECT_FALSE(video->btnBuy->Interactable());
    // The action is called although the button is off, so the limit has to hold in the action too.
    video->TouchBuy();
    EXPECT_EQ(pendingVideos.size(), 10u) << "no eleventh video";
    // A skipped video says so and pays nothing.
    Config::SetDaily_VideoCoin_Count(5);
    // The count was changed behind the row's back; initialising it again with its own record makes
    // it read the 5 videos left and accept a tap.
    video->Init_ItemShop(video->itemShopData);
    Toasts();
    video->TouchBuy();
    Answer(false, pendingVideos.size() - 1);
    EXPECT_EQ(Toasts(), (std::vector<std::string>{"Claim Reward Fail!"}));
    // A skipped video does not use up one of the day's videos.
    EXPECT_EQ(Config::GetDaily_VideoCoin_Count(), 5);
}

// The doubled collect pays 2 x 30 coins and 2 x 1 undo. After that, neither a repeated answer nor
// a plain collect may add anything.
TEST_F(EconomyVideos, TheRewardPopupsDoubledCollectPaysTwiceTheCountsOnce) {
    GamePlayManager& gpm = Playing();
    Config::SetCoin(0);
    const int undo = Config::GetCount_ItemHelp(ITEMHELP_TYPE::UNDO);
    const std::vector<ConfigItemShopData> list = {{SHOPITEM::COIN, 30, 0}, {SHOPITEM::UNDO, 1, 0}};
    gpm.OpenRewardPopup(list, true);
    auto& reward = Get<RewardPopup>();
    // 70 frames take the popup past its 60-frame opening.
    Step(70);
    reward.TouchWatchAds();
    EXPECT_TRUE(reward.IsLocked());
    Answer(true);
    Answer(true);
    reward.TouchClose();  // the plain collect after the doubled one pays nothing more
    EXPECT_EQ(Config::currCoin, 60);
    EXPECT_EQ(Config::GetCount_ItemHelp(ITEMHELP_TYPE::UNDO), undo + 2);
    EXPECT_EQ(reward.listDatas, list) << "the records themselves stay as they were";
    EXPECT_EQ(EventValue("AdsManager", "Action"), "RewardPopUp");
    Step(40);
    EXPECT_FALSE(reward.IsOnScreen());
}

// A spin's prize reaches the reward popup credited already: collecting adds nothing, and the
// doubled collect adds the one more count that makes it twice.
TEST_F(EconomyVideos, ACreditedRewardIsNotPaidAgainAndItsDoubleAddsOneMore) {
    GamePlayManager& gpm = Playing();
    // One popup object serves both passes, so the second also shows that the first collect leaves
    // nothing behind that would block it.
    auto& reward = Get<RewardPopup>();
    for (bool doubled : {false, true}) {
        SCOPED_TRACE(doubled);
        Config::SetCoin(30);  // the prize of 30 coins, credited
        // The last argument marks the reward as credited; the other tests leave it out and get
        // paid on collecting.
        gpm.OpenRewardPopup({{SHOPITEM::COIN, 30, 0}}, true, true);
        Step(70);
        // Read after the opening, so the difference below counts the writes made by the collect
        // alone.
        const int writes = engine::Prefs().WriteCount();
        if (doubled) {
            reward.TouchWatchAds();
            Answer(true, pendingVideos.size() - 1);
        } else {
            reward.TouchClose();
        }
        EXPECT_EQ(Config::currCoin, doubled ? 60 : 30);
        // Collecting a credited reward must not write to the store at all, and the doubled collect
        // has to save its extra 30 coins in a single write.
        EXPECT_EQ(engine::Prefs().WriteCount(), writes + (doubled ? 1 : 0));
        Step(40);
        EXPECT_FALSE(reward.IsOnScreen());
    }
}

TEST_F(EconomyVideos, TheFullChestKeepsItsRewardsUntilCollectedAndDrawsATamperedSetAnew) {
    Playing();
    Config::SetChestCountStar(15);
    auto* chest = Host().Add<ChestPopup>("Layout/chest_popup");
    Step();
    // Closes without collecting, waits until the popup has gone, then opens the chest again, which
    // must succeed because no stars were spent.
    auto reopen = [&] {
        chest->TouchClose();
        Step(60);
        EXPECT_FALSE(chest->IsOnScreen());
        EXPECT_TRUE(chest->OpenChestPopup(true));
    };
    ASSERT_TRUE(chest->OpenChestPopup(true));
    // A copy, so the comparisons after each reopening are made against the first set and not
    // against the popup's own changing list.
    const std::vector<ConfigItemShopData> drawn = chest->listDatas;
    EXPECT_EQ(Config::GetChestRewards(), drawn) << "stored with the chest at the first opening";
    // A fresh roll could repeat the first set by chance; four matches in a row make that very
    // unlikely.
    for (int i = 0; i < 4; ++i) {
        reopen();
        EXPECT_EQ(chest->listDatas, drawn);
    }
    // A set no chest can give is drawn anew, and the new set is stored.
    engine::Prefs().SetString(Config::CHEST_REWARDS, "COIN_100000");
    reopen();
    ASSERT_FALSE(chest->listDatas.empty());
    EXPECT_EQ(chest->listDatas[0].shopItemType, SHOPITEM::COIN);
    EXPECT_GE(chest->listDatas[0].countItem, 50);
    EXPECT_LE(chest->listDatas[0].countItem, 99);
    // Without storing the replacement, every later opening would meet the bad set again.
    EXPECT_EQ(Config::GetChestRewards(), chest->listDatas);
}

TEST_F(EconomyVideos, CollectingTheChestPaysEveryRewardOnceAndSpendsItsStars) {
    GamePlayManager& gpm = Playing();
    Config::SetChestCountStar(15);
    // The chest lives on the menu; here it joins the game screen's host for the test.
    auto* chest = Host().Add<ChestPopup>("Layout/chest_popup");
    Step();
    ASSERT_TRUE(chest->OpenChestPopup(true));
    // The video button appears at 210 frames and the close button not before 390, so at 220 the
    // collect is the offer on screen.
    Step(220);  // 3.6 s: the collect button is there
    // The rewards and balances are noted before the video, because the payment is made within the
    // answer.
    const std::vector<ConfigItemShopData> rewards = chest->listDatas;
    const int coins = Config::currCoin;
    const int suggest = Config::GetCount_ItemHelp(ITEMHELP_TYPE::SUGGEST);
    chest->TouchWatchAds();
    Answer(true);
    Answer(true);
    // The expected amounts are summed from the drawn list, so the test does not depend on the
    // roll; a kind that is not listed simply adds 0.
    int coinReward = 0, suggestReward = 0;
    for (const auto& d : rewards) {
        if (d.shopItemType == SHOPITEM::COIN) coinReward += d.countItem;
        if (d.shopItemType == SHOPITEM::SUGGEST) suggestReward += d.countItem;
    }
    EXPECT_EQ(Config::currCoin, coins + coinReward);
    EXPECT_EQ(Config::GetCount_ItemHelp(ITEMHELP_TYPE::SUGGEST), suggest + suggestReward);
    // Stars and rewards change in the same answer, so there is no moment at which the chest is
    // paid out and still full.
    EXPECT_EQ(Config::GetChestCountStar(), 0) << "the stars are spent with the rewards";
    EXPECT_EQ(gpm.Boosters().txtSuggestCount->Text(), std::to_string(suggest + suggestReward));
    EXPECT_EQ(EventValue("AdsManager", "Action"), "ChestCollect");
    Step(40);
    EXPECT_FALSE(chest->IsOnScreen());
    EXPECT_FALSE(chest->OpenChestPopup(true)) << "an empty chest does not open";
}

}  // namespace
}  // namespace economy_test
