// The pause popup in a real game scene: its timeline, the sound and music switches (stored at
// once), continue only after the panel has hidden, restart at the tap, home while the game has
// no menu, and the game screen's close rules when a level ends under a popup.
#include "audio/music_manager.h"
#include "board/game_level_manager.h"
#include "board/item_tile.h"
#include "data/config.h"
#include "engine/pref_store.h"
#include "engine/resources.h"
#include "engine/ui_image.h"
#include "end_flow_fixture.h"
#include "support/game_screen_now.h"

namespace popups_test {
namespace {

class PausePopupTest : public EndFlowTest {
protected:
    PausePopup2& OpenPause(GamePlayManager& gpm) {
        TakeSounds();
        gpm.Top().TouchPause();
        return Pause();
    }
    static std::string Picture(const engine::WeakRef<engine::Image>& img) {
        return img && img->GetTexture() ? img->GetTexture()->Name() : "";
    }
    void StepUntilOpen(PausePopup2& p) { ASSERT_GT(StepUntil([&] { return !p.IsLocked(); }, 60), 0); }
};

TEST_F(PausePopupTest, OpensOnItsTimeline) {
    GamePlayManager& gpm = Play(8);
    PausePopup2& p = OpenPause(gpm);
    EXPECT_EQ(test_support::PlayNow().gameState, GAME_STATE::PAUSE);
    EXPECT_EQ(p.level, 8);
    EXPECT_EQ(Count(TakeSounds(), "sfx_popup"), 1);
    EXPECT_EQ(PopupsOnScreen(), std::vector<std::string>{"PausePopup2"});
    EXPECT_TRUE(p.IsLocked());
    int panelAt = -1, closeAt = -1, unlockAt = -1;
    for (int f = 1; f <= 60; ++f) {
        Step();
        if (panelAt < 0 && Shown(p.popup)) panelAt = f;
        if (closeAt < 0 && Shown(p.btnClose)) closeAt = f;
        if (unlockAt < 0 && !p.IsLocked()) unlockAt = f;
    }
    EXPECT_EQ(panelAt, 6);
    EXPECT_EQ(closeAt, 18);
    // The blocker drops when the panel's show has completed: its animation plus a tenth.
    const int show = int(p.popup->ShowBehavior.Animation.TotalDuration() * 60.0f + 0.5f) + 6;
    EXPECT_NEAR(unlockAt, 6 + show, 1);
    EXPECT_GT(unlockAt, closeAt);
}

TEST_F(PausePopupTest, SoundSwitchIsStoredAndTwiceLeavesItAsItWas) {
    GamePlayManager& gpm = Play(8);
    PausePopup2& p = OpenPause(gpm);
    StepUntilOpen(p);
    EXPECT_EQ(Picture(p.iconSound), "UI/Common/icon_sound_on");
    ASSERT_TRUE(Tap(p, p.btnSound));
    ASSERT_GT(StepUntil([] { return !Config::isSound; }, 60), 0);
    EXPECT_EQ(Picture(p.iconSound), "UI/Common/icon_sound_off");
    Config::GetSound();  // what the store holds
    EXPECT_FALSE(Config::isSound);
    StepSeconds(0.3f);
    ASSERT_TRUE(Tap(p, p.btnSound));
    ASSERT_GT(StepUntil([] { return Config::isSound; }, 60), 0);
    EXPECT_EQ(Picture(p.iconSound), "UI/Common/icon_sound_on");
    Config::GetSound();
    EXPECT_TRUE(Config::isSound);
    EXPECT_TRUE(p.IsOnScreen());  // switches do not close the popup
}

TEST_F(PausePopupTest, MusicSwitchStopsAndRestartsTheMusicAtOnce) {
    MusicManager::CreatePersistent();
    MusicManager::instance->PlayMusicBG();
    ASSERT_TRUE(engine::GetAudio().IsMusicPlaying());
    GamePlayManager& gpm = Play(8);
    PausePopup2& p = OpenPause(gpm);
    StepUntilOpen(p);
    EXPECT_EQ(Picture(p.iconMusic), "UI/Common/icon_music_on");
    p.TouchMusic();
    EXPECT_FALSE(engine::GetAudio().IsMusicPlaying());
    EXPECT_EQ(Picture(p.iconMusic), "UI/Common/icon_music_off");
    EXPECT_EQ(engine::Prefs().GetInt(Config::MUSIC, 1), 0);
    p.TouchMusic();
    EXPECT_TRUE(engine::GetAudio().IsMusicPlaying());
    EXPECT_EQ(Picture(p.iconMusic), "UI/Common/icon_music_on");
    EXPECT_EQ(engine::Prefs().GetInt(Config::MUSIC, 0), 1);
    engine::GetAudio().StopMusic();
    MusicManager::instance = nullptr;
}

TEST_F(PausePopupTest, ContinuePlaysOnOnlyOnceThePanelHasHidden) {
    GamePlayManager& gpm = Play(8);
    PausePopup2& p = OpenPause(gpm);
    StepUntilOpen(p);
    ASSERT_TRUE(Tap(p, p.btnClose));
    ASSERT_GT(StepUntil([&] { return p.IsLocked(); }, 60), 0);
    EXPECT_TRUE(p.popup->IsHiding());
    EXPECT_EQ(test_support::PlayNow().gameState, GAME_STATE::PAUSE);
    const int hidden = StepUntil([] { return test_support::PlayNow().gameState == GAME_STATE::PLAYING; }, 60);
    ASSERT_GT(hidden, 0);
    EXPECT_FALSE(p.IsOnScreen());
    EXPECT_FALSE(Shown(p.popup));
    EXPECT_TRUE(PopupsOnScreen().empty());
    EXPECT_EQ(engine::app_time::TimeScale(), 1.0f);
    // Paused again, it opens as before.
    OpenPause(gpm);
    EXPECT_EQ(FramesUntilShown(p.popup), 6);
}

TEST_F(PausePopupTest, RestartLoadsTheGameAtTheTap) {
    engine::Prefs().SetInt(Config::CURR_LEVEL, 8);
    Config::LoadPlayerData();
    GamePlayManager& gpm = Play(8);
    PausePopup2& p = OpenPause(gpm);
    StepUntilOpen(p);
    ASSERT_TRUE(Tap(p, p.btnRestart));
    // The new screen has chosen its level and built its board.
    ASSERT_GT(StepUntil([] { return test_support::PlayNow().gameState == GAME_STATE::START && test_support::BoardNow(); }, 30), 0);
    EXPECT_EQ(test_support::ScreenNow()->Play().level, 8);
    EXPECT_TRUE(PopupsOnScreen().empty());
}

TEST_F(PausePopupTest, HomeStaysWhileTheGameHasNoMenu) {
    GamePlayManager& gpm = Play(8);
    PausePopup2& p = OpenPause(gpm);
    StepUntilOpen(p);
    ASSERT_TRUE(Tap(p, p.btnHome));
    StepSeconds(0.5f);
    EXPECT_TRUE(p.IsOnScreen());
    EXPECT_FALSE(p.IsLocked());
    EXPECT_EQ(test_support::PlayNow().gameState, GAME_STATE::PAUSE);
    ASSERT_TRUE(Tap(p, p.btnClose));
    EXPECT_GT(StepUntil([] { return test_support::PlayNow().gameState == GAME_STATE::PLAYING; }, 90), 0);
}

// The last popup's close returns to play only from the pause or the shop: a level that ended
// under it stays ended.
TEST_F(PausePopupTest, ClosingTheLastPopupPlaysOnOnlyFromPauseOrShop) {
    GamePlayManager& gpm = Play(8);
    PausePopup2& p = Pause();
    struct Case {
        GAME_STATE before, after;
    };
    const Case cases[] = {{GAME_STATE::PAUSE, GAME_STATE::PLAYING}, {GAME_STATE::SHOP, GAME_STATE::PLAYING},
                          {GAME_STATE::WIN, GAME_STATE::WIN},        {GAME_STATE::LOSE, GAME_STATE::LOSE},
                          {GAME_STATE::START, GAME_STATE::START},    {GAME_STATE::PLAYING, GAME_STATE::PLAYING}};
    for (const Case& c : cases) {
        test_support::PlayNow().gameState = GAME_STATE::PLAYING;
        OpenPause(gpm);
        StepUntilOpen(p);
        test_support::PlayNow().gameState = c.before;
        p.TouchClose();
        ASSERT_GT(StepUntil([&] { return !p.IsOnScreen(); }, 60), 0) << EnumName(c.before);
        EXPECT_EQ(test_support::PlayNow().gameState, c.after) << EnumName(c.before);
    }
}

// The last tiles are tapped and pause is pressed while they fly: the win comes under the pause
// popup, and closing the pause leaves the win popup in charge.
TEST_F(PausePopupTest, AWinUnderThePausePopupStaysAWin) {
    Config::SetTut_1_Finished();
    GamePlayManager& gpm = Play(1);
    // The hint flies a triple into the tray; the last one is still flying when pause opens.
    std::vector<ItemTile*> tiles;
    for (int guard = 0; guard < 100; ++guard) {
        test_support::BoardNow()->FloorTiles(tiles);
        ASSERT_GE(tiles.size(), 3u);
        const bool last = tiles.size() == 3;
        test_support::BoardNow()->UseHint();
        Step(2);
        if (last) break;
        StepSeconds(1.0f);
    }
    PausePopup2& p = OpenPause(gpm);
    ASSERT_EQ(test_support::PlayNow().gameState, GAME_STATE::PAUSE);
    ASSERT_GT(StepUntil([] { return test_support::PlayNow().gameState == GAME_STATE::WIN; }, 120), 0);
    WinPopup2& w = Win();
    EXPECT_EQ(PopupsOnScreen(), (std::vector<std::string>{"PausePopup2", "WinPopup2"}));
    StepSeconds(1.0f);
    p.TouchClose();
    StepSeconds(1.0f);
    EXPECT_EQ(test_support::PlayNow().gameState, GAME_STATE::WIN);
    EXPECT_FALSE(p.IsOnScreen());
    EXPECT_TRUE(w.IsOnScreen());
}

// The seventh tile lands after pause was pressed and the level is lost under the pause popup.
// A revive goes back to the pause: the star timer and the tiles wait until the pause closes.
TEST_F(PausePopupTest, ARevivedLossUnderThePausePopupGoesBackToThePause) {
    GamePlayManager& gpm = Play(8);
    PausePopup2& p = OpenPause(gpm);
    StepUntilOpen(p);
    gpm.Flow().SetGameLose();  // as the board reports it
    LosePopup2& l = Lose();
    EXPECT_EQ(PopupsOnScreen(), (std::vector<std::string>{"PausePopup2", "LosePopup2"}));
    Config::SetCoin(100);
    ASSERT_GT(StepUntil([&] { return !l.IsLocked(); }, 60), 0);
    ASSERT_TRUE(Tap(l, l.btnContinue_Coin));
    ASSERT_GT(StepUntil([&] { return !l.IsOnScreen(); }, 90), 0);
    EXPECT_EQ(test_support::PlayNow().gameState, GAME_STATE::PAUSE);
    EXPECT_TRUE(p.IsOnScreen());
    EXPECT_FALSE(p.IsLocked());
    ASSERT_TRUE(Tap(p, p.btnClose));
    EXPECT_GT(StepUntil([] { return test_support::PlayNow().gameState == GAME_STATE::PLAYING; }, 90), 0);
}

}  // namespace
}  // namespace popups_test
