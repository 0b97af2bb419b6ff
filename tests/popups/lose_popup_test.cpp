// The lose popup in a real game scene: the offer timeline with the decline button at 2.8 s,
// the revive by coins (blocker first, charged once) and by video (stamped, logged), revive once
// per attempt, failures and late answers, the action panel, restart.
#include "ui/popup_host.h"
#include "board/game_level_manager.h"
#include "board/item_tile.h"
#include "board/item_tile_slot.h"
#include "popups/buy_item_popup.h"
#include "popups/free_item_popup.h"
#include "popups/spin_popup.h"
#include "screen/star_group.h"
#include "shop/shop_popup2.h"
#include "data/config.h"
#include "engine/pref_store.h"
#include "end_flow_fixture.h"
#include "support/game_screen_now.h"

namespace popups_test {
namespace {

class LosePopupTest : public EndFlowTest {
protected:
    // Plays a level, takes a tile into the tray and lets the game screen report a loss.
    GamePlayManager& PlayAndLose(int level) {
        GamePlayManager& gpm = Play(level);
        std::vector<ItemTile*> tiles;
        test_support::BoardNow()->FloorTiles(tiles);
        for (ItemTile* t : tiles)
            if (!t->IsUnderAnother() && t->IsTouchable()) {
                t->TakeOnTap();
                break;
            }
        StepSeconds(0.5f);
        TakeSounds();
        gpm.Flow().SetGameLose();
        return gpm;
    }
    static int TrayCount() {
        int n = 0;
        for (const ItemTileSlot* s : test_support::BoardNow()->TraySlots()) n += s->itemTile != nullptr;
        return n;
    }
    void StepUntilOffering(LosePopup2& l) { ASSERT_GT(StepUntil([&] { return !l.IsLocked(); }, 60), 0); }
};

TEST_F(LosePopupTest, OffersComeOnTheTimelineAndTheDeclineAt2_8s) {
    PlayAndLose(6);
    LosePopup2& l = Lose();
    EXPECT_EQ(Count(TakeSounds(), "game_over"), 1);
    EXPECT_EQ(PopupsOnScreen(), std::vector<std::string>{"LosePopup2"});
    EXPECT_TRUE(l.IsLocked());
    int panelAt = -1, videoAt = -1, coinAt = -1, unlockAt = -1, declineAt = -1;
    for (int f = 1; f <= 200; ++f) {
        Step();
        if (panelAt < 0 && Shown(l.popupReward)) panelAt = f;
        if (videoAt < 0 && Shown(l.btnContinue_Video)) videoAt = f;
        if (coinAt < 0 && Shown(l.btnContinue_Coin)) coinAt = f;
        if (unlockAt < 0 && !l.IsLocked()) unlockAt = f;
        if (declineAt < 0 && Shown(l.btnNoThanks)) declineAt = f;
    }
    EXPECT_EQ(panelAt, 6);
    EXPECT_EQ(videoAt, 12);
    EXPECT_EQ(coinAt, 18);
    EXPECT_EQ(unlockAt, 18);
    EXPECT_EQ(declineAt, 168);  // 2.8 s, 2.5 s after the coin button
    EXPECT_FALSE(Shown(l.popupAction));
}

TEST_F(LosePopupTest, CoinReviveChargesOnceAndPlaysOn) {
    GamePlayManager& gpm = PlayAndLose(6);
    LosePopup2& l = Lose();
    Config::SetCoin(100);
    StepUntilOffering(l);
    ASSERT_EQ(TrayCount(), 1);
    ASSERT_TRUE(Tap(l, l.btnContinue_Coin));
    ASSERT_GT(StepUntil([&] { return Config::currCoin != 100; }, 60), 0);
    EXPECT_EQ(Config::currCoin, 0);
    // The blocker is up before the panel has hidden: a second tap does not reach the button,
    // and a repeated action charges nothing and revives nothing more.
    EXPECT_TRUE(l.IsLocked());
    EXPECT_FALSE(Tap(l, l.btnContinue_Coin));
    Config::SetCoin(300);
    l.TouchContinue_Coin();
    l.TouchContinue_Video();
    EXPECT_EQ(Config::currCoin, 300);
    EXPECT_EQ(videoShows, 0);
    EXPECT_EQ(l.rewardAction, LosePopup2::REWARD_ACTION::REVIVE);
    // Play resumes once the popup has left the screen.
    EXPECT_EQ(test_support::PlayNow().gameState, GAME_STATE::SHOP);
    EXPECT_TRUE(gpm.Flow().isRevive);
    EXPECT_TRUE(gpm.Top().btnPause->Interactable());
    // The board gives the tray back and the popup goes once its panel has hidden.
    StepSeconds(0.5f);
    EXPECT_EQ(TrayCount(), 0);
    ASSERT_GT(StepUntil([&] { return !l.IsOnScreen(); }, 60), 0);
    EXPECT_TRUE(PopupsOnScreen().empty());
    EXPECT_EQ(test_support::PlayNow().gameState, GAME_STATE::PLAYING);
    EXPECT_FALSE(Shown(l.popupAction));
}

TEST_F(LosePopupTest, TooFewCoinsOpensTheShopAndChargesNothing) {
    GamePlayManager& gpm = PlayAndLose(6);
    LosePopup2& l = Lose();
    (void)gpm;
    Config::SetCoin(99);
    StepUntilOffering(l);
    ASSERT_TRUE(Tap(l, l.btnContinue_Coin));
    StepSeconds(0.5f);
    EXPECT_TRUE(PopupHost::Current()->IsOnScreen("ShopPopup2")) << "the coin shop opens over the lose popup";
    EXPECT_EQ(Config::currCoin, 99);
    EXPECT_EQ(test_support::PlayNow().gameState, GAME_STATE::LOSE);
    EXPECT_TRUE(Shown(l.popupReward));
    EXPECT_TRUE(Shown(l.btnContinue_Coin));
    EXPECT_FALSE(l.IsLocked());
}

TEST_F(LosePopupTest, ASecondLossInTheAttemptGoesStraightToRestartAndHome) {
    GamePlayManager& gpm = PlayAndLose(6);
    LosePopup2& l = Lose();
    Config::SetCoin(100);
    StepUntilOffering(l);
    ASSERT_TRUE(Tap(l, l.btnContinue_Coin));
    ASSERT_GT(StepUntil([&] { return !l.IsOnScreen(); }, 90), 0);
    StepSeconds(0.5f);
    TakeSounds();
    gpm.Flow().SetGameLose();
    EXPECT_EQ(Count(TakeSounds(), "game_over"), 1);
    EXPECT_TRUE(l.isRevive);
    EXPECT_TRUE(l.IsOnScreen());
    EXPECT_TRUE(Shown(l.popupAction));  // at once
    EXPECT_FALSE(Shown(l.popupReward));
    EXPECT_TRUE(l.IsLocked());
    EXPECT_EQ(FramesUntilShown(l.btnRestart), 6);
    EXPECT_FALSE(l.IsLocked());
    EXPECT_EQ(FramesUntilShown(l.btnHome), 120);
    EXPECT_FALSE(Shown(l.btnContinue_Coin));
    EXPECT_FALSE(Shown(l.btnContinue_Video));
    EXPECT_EQ(Config::currCoin, 0);
}

TEST_F(LosePopupTest, VideoReviveStampsTheDayAndTheNextLossOffersItAgain) {
    GamePlayManager& gpm = PlayAndLose(6);
    LosePopup2& l = Lose();
    Config::SetCoin(50);
    StepUntilOffering(l);
    ASSERT_TRUE(Tap(l, l.btnContinue_Video));
    ASSERT_GT(StepUntil([&] { return videoShows == 1; }, 60), 0);
    EXPECT_TRUE(l.IsLocked());
    StepSeconds(2);
    EXPECT_EQ(test_support::PlayNow().gameState, GAME_STATE::LOSE);
    AnswerVideo(true);
    EXPECT_EQ(test_support::PlayNow().gameState, GAME_STATE::SHOP);  // until the popup has left the screen
    EXPECT_TRUE(gpm.Flow().isRevive);
    EXPECT_EQ(Config::GetDaily_FreeRevive(), Config::GetCurrDayTime());
    EXPECT_EQ(CountEvents("AdsManager"), 1);
    EXPECT_EQ(EventValue("AdsManager", "Type"), "Reward");
    EXPECT_EQ(EventValue("AdsManager", "Action"), "DailyFreeRevive");
    EXPECT_EQ(Config::currCoin, 50);
    // The same answer again revives nothing more.
    lastAnswered(true);
    EXPECT_EQ(CountEvents("AdsManager"), 1);
    ASSERT_GT(StepUntil([&] { return !l.IsOnScreen(); }, 90), 0);
    EXPECT_EQ(test_support::PlayNow().gameState, GAME_STATE::PLAYING);
    // The next level's first loss offers the video again.
    PlayAndLose(7);
    EXPECT_FALSE(Lose().isRevive);
    EXPECT_EQ(FramesUntilShown(Lose().btnContinue_Video), 12);
}

TEST_F(LosePopupTest, AFailedOrMissingVideoKeepsTheOffers) {
    PlayAndLose(6);
    LosePopup2& l = Lose();
    StepUntilOffering(l);
    Toasts();
    ASSERT_TRUE(Tap(l, l.btnContinue_Video));
    ASSERT_GT(StepUntil([&] { return videoShows == 1; }, 60), 0);
    AnswerVideo(false);
    EXPECT_EQ(Toasts(), std::vector<std::string>{"Revive Fail!"});
    EXPECT_FALSE(l.IsLocked());
    EXPECT_EQ(Config::GetDaily_FreeRevive(), 0);
    EXPECT_EQ(test_support::PlayNow().gameState, GAME_STATE::LOSE);
    videoAvailable = false;
    StepSeconds(0.3f);
    ASSERT_TRUE(Tap(l, l.btnContinue_Video));
    StepSeconds(0.5f);
    EXPECT_EQ(Toasts(), std::vector<std::string>{"No Video Available!"});
    EXPECT_EQ(videoShows, 1);
    EXPECT_FALSE(l.IsLocked());
    EXPECT_TRUE(Shown(l.btnContinue_Coin));
}

TEST_F(LosePopupTest, AVideoAnswerAfterTheSceneWasLeftRevivesNothing) {
    PlayAndLose(6);
    LosePopup2& l = Lose();
    StepUntilOffering(l);
    ASSERT_TRUE(Tap(l, l.btnContinue_Video));
    ASSERT_GT(StepUntil([&] { return videoShows == 1; }, 60), 0);
    engine::App::Get().Scenes().LoadScene("Empty");
    engine::App::Get().Scenes().EndOfFrame();
    Step();
    AnswerVideo(true);
    EXPECT_EQ(Config::GetDaily_FreeRevive(), 0);
    EXPECT_EQ(CountEvents("AdsManager"), 0);
}

TEST_F(LosePopupTest, DeclineLeadsToRestartWhichReplaysTheLevel) {
    engine::Prefs().SetInt(Config::CURR_LEVEL, 6);
    Config::LoadPlayerData();
    PlayAndLose(6);
    LosePopup2& l = Lose();
    ASSERT_EQ(FramesUntilShown(l.btnNoThanks), 168);
    ASSERT_TRUE(Tap(l, l.btnNoThanks));
    ASSERT_GT(StepUntil([&] { return l.rewardAction == LosePopup2::REWARD_ACTION::CLOSE && l.IsLocked(); }, 60), 0);
    ASSERT_GT(FramesUntilShown(l.popupAction), 0);
    EXPECT_FALSE(Shown(l.popupReward));
    ASSERT_EQ(FramesUntilShown(l.btnRestart), 6);
    ASSERT_TRUE(Tap(l, l.btnRestart));
    StepSeconds(0.5f);
    ASSERT_NE(test_support::ScreenNow(), nullptr);
    EXPECT_EQ(test_support::ScreenNow()->Play().level, 6);
    EXPECT_FALSE(test_support::ScreenNow()->Flow().isRevive);
    EXPECT_TRUE(PopupsOnScreen().empty());
}


// A tile still flying when a booster popup (or the wheel, or the shop) opened lands and loses the
// level under it. The revive hands play back to that popup: the state stays the popup's and the
// star score does not drain until it closes; then play resumes and the score drains again.
TEST_F(LosePopupTest, ARevivedLossUnderAnotherPopupWaitsForThatPopupToClose) {
    struct Case {
        const char* popup;
        std::function<void(GamePlayManager&)> open;
        std::function<void()> close;
    };
    PopupHost* host = nullptr;
    const Case cases[] = {
        {"FreeItemPopup", [](GamePlayManager& g) { g.Boosters().OpenFreeItemPopup(ITEMHELP_TYPE::UNDO); },
         [&] { host->Get<FreeItemPopup>()->TouchClose(); }},
        {"BuyItemPopup", [](GamePlayManager& g) { g.Boosters().OpenBuyItemPopup(ITEMHELP_TYPE::SHUFFLE); },
         [&] { host->Get<BuyItemPopup>()->TouchClose(); }},
        {"SpinPopup", [](GamePlayManager& g) { g.Top().OpenSpinPopup(); }, [&] { host->Get<SpinPopup>()->TouchClose(); }},
        {"ShopPopup2", [](GamePlayManager& g) { g.OpenShopPopup(); }, [&] { host->Get<ShopPopup2>()->TouchClose(); }},
    };
    for (const Case& c : cases) {
        GamePlayManager& gpm = Play(8);
        host = PopupHost::Current();
        StarGroup& stars = *gpm.Top().starGroup;
        c.open(gpm);
        ASSERT_TRUE(host->IsOnScreen(c.popup)) << c.popup;
        StepSeconds(2.5f);  // its opening timeline is over
        gpm.Flow().SetGameLose();  // as the board reports the landing
        LosePopup2& l = Lose();
        Config::SetCoin(100);
        StepUntilOffering(l);
        ASSERT_TRUE(Tap(l, l.btnContinue_Coin)) << c.popup;
        ASSERT_GT(StepUntil([] { return test_support::PlayNow().gameState != GAME_STATE::LOSE; }, 60), 0) << c.popup;
        EXPECT_EQ(test_support::PlayNow().gameState, GAME_STATE::SHOP) << c.popup << ": the revive goes back to the popup's stop";
        EXPECT_EQ(Config::currCoin, 0) << c.popup;
        ASSERT_GT(StepUntil([&] { return !l.IsOnScreen(); }, 90), 0) << c.popup;
        EXPECT_EQ(host->OnScreen(), std::vector<std::string>{c.popup});
        const float held = stars.score;
        StepSeconds(8.0f);  // past the grace time: play would drain 3 points
        EXPECT_EQ(test_support::PlayNow().gameState, GAME_STATE::SHOP) << c.popup;
        EXPECT_EQ(stars.score, held) << c.popup << ": no drain under the popup";
        c.close();
        ASSERT_GT(StepUntil([] { return test_support::PlayNow().gameState == GAME_STATE::PLAYING; }, 90), 0) << c.popup;
        EXPECT_TRUE(host->OnScreen().empty()) << c.popup;
        StepSeconds(8.0f);
        EXPECT_LT(stars.score, held) << c.popup << ": play drains again once the popup has closed";
    }
}

// The same when the popup under the loss closes while the revived lose popup is still hiding:
// the lose popup was the last one, and its close resumes play.
TEST_F(LosePopupTest, AReviveWhoseUnderPopupClosedFirstResumesWhenTheLosePopupHasGone) {
    GamePlayManager& gpm = Play(8);
    PopupHost* host = PopupHost::Current();
    gpm.Boosters().OpenBuyItemPopup(ITEMHELP_TYPE::UNDO);
    StepSeconds(2.0f);
    gpm.Flow().SetGameLose();
    LosePopup2& l = Lose();
    Config::SetCoin(100);
    StepUntilOffering(l);
    ASSERT_TRUE(Tap(l, l.btnContinue_Coin));
    host->Get<BuyItemPopup>()->TouchClose();  // while the offer panel hides
    ASSERT_GT(StepUntil([&] { return host->OnScreen().empty(); }, 120), 0);
    EXPECT_EQ(test_support::PlayNow().gameState, GAME_STATE::PLAYING);
}

}  // namespace
}  // namespace popups_test
