/*
 * Taps the menu's own buttons and lets simulated time run, then compares the Config flag, the
 * stored preference, the icon and the sounds or music the audio reports. The switch tests and the
 * rate button's test enter through OpenSettings; the others open the rate popup directly, from the
 * menu or from the game screen. Preferences, Config and the audio are shared with the game under
 * test, so a value meant to hold at launch is written before the menu opens, and sounds already
 * requested are taken out before a tap is counted.
 */
#include "screen/play_scene.h"
// Settings and rate: the sound and music switches (stored at once, the music stopping and
#include "screen/play_scene.h"
// starting at once, the icons following), the rate button opening the rate popup only after
#include "screen/play_scene.h"
// the settings have hidden, like (recorded, store page, gone at once) and close (nothing
#include "screen/play_scene.h"
// recorded); the game screen's prompt after wins opens the same rate popup.
#include "screen/play_scene.h"
#include <gtest/gtest.h>
#include "screen/play_scene.h"

#include "screen/play_scene.h"
#include <algorithm>
#include "screen/play_scene.h"

#include "screen/play_scene.h"
#include "engine/ui_image.h"
#include "screen/play_scene.h"
#include "popups/rate_popup.h"
#include "ui/ui_sounds.h"
#include "menu/setting_popup.h"
#include "menu_fixture.h"
#include "screen/game_play_manager.h"
#include "ui/popup_host.h"
#include "support/game_screen_now.h"

namespace {

using menu_test::MenuFixture;

class SettingsRate : public MenuFixture {
protected:
    // A timeout here is recorded without ending the helper: gtest's ASSERT macros need a function
    // that returns void, and this one returns the popup.
    SettingPopup& OpenSettings() {
        OpenMenu();
        StepSeconds(1.2f);
        Tap("btnSetting");
        EXPECT_GT(StepUntil([&] { return IsActive("SettingPopup/popup/btnClose"); }, 60), 0);
        StepSeconds(0.4f);
        return *Menu()->popupHost->Get<SettingPopup>();
    }
    static int Count(const std::vector<std::string>& v, const char* what) {
        return int(std::count(v.begin(), v.end(), what));
    }
    // An expired reference or an image without a texture gives an empty name, so the comparison
    // runs without a null dereference.
    static std::string Icon(const engine::WeakRef<engine::Image>& img) {
        return img && img->GetTexture() ? img->GetTexture()->Name() : std::string();
    }
};

TEST_F(SettingsRate, TheSoundSwitchIsStoredAndSilencesTheVeryNextClick) {
    SettingPopup& s = OpenSettings();
    EXPECT_EQ(Icon(s.icon_Sound), s.sprite_SoundOn);
    // Empties the list of requested sounds, so that the count after the tap leaves out what
    // opening the popup asked for.
    engine::GetAudio().TakeRequestedSounds();
    Tap("btnSound");
    StepSeconds(0.5f);
    EXPECT_FALSE(Config::isSound);
    EXPECT_FALSE(ui_sounds::SoundOn()) << "the interface kit's own switch follows the setting";
    // The fallback is the opposite of the expected value, here and in the later reads, so a key
    // that was never stored fails the check.
    EXPECT_EQ(engine::Prefs().GetInt("sound", 1), 0);
    EXPECT_EQ(Icon(s.icon_Sound), s.sprite_SoundOff);
    EXPECT_EQ(Count(engine::GetAudio().TakeRequestedSounds(), "click2"), 1) << "the tap that switched it off clicks";
    // Off: the next tap is silent, and switches it back on.
    Tap("btnSound");
    StepSeconds(0.5f);
    // Zero although the sound is on again by now: the click follows the setting as it was when
    // tapped, which is also why the first tap still clicked.
    EXPECT_EQ(Count(engine::GetAudio().TakeRequestedSounds(), "click2"), 0);
    EXPECT_TRUE(Config::isSound);
    EXPECT_TRUE(ui_sounds::SoundOn());
    EXPECT_EQ(engine::Prefs().GetInt("sound", 0), 1);
    Tap("btnMusic");
    StepSeconds(0.5f);
    EXPECT_EQ(Count(engine::GetAudio().TakeRequestedSounds(), "click2"), 1);
    EXPECT_TRUE(s.IsOnScreen()) << "the switches do not close the popup";
}

TEST_F(SettingsRate, SoundOffAtLaunchReachesTheInterfaceKit) {
    // Written straight to the preferences, so the flag and the kit's switch can only get it by the
    // menu's opening reading it.
    engine::Prefs().SetInt("sound", 0);
    OpenSettings();
    EXPECT_FALSE(Config::isSound);
    EXPECT_FALSE(ui_sounds::SoundOn());
}

TEST_F(SettingsRate, TheMusicSwitchStopsAndStartsTheSameTrackAtOnce) {
    SettingPopup& s = OpenSettings();
    const std::string track = MusicManager::instance->CurrentClip();
    ASSERT_TRUE(engine::GetAudio().IsMusicPlaying());
    Tap("btnMusic");
    // Stops in the first frame that sees the flag change, so the next check means at once; a fixed
    // wait would also pass a late stop.
    ASSERT_GT(StepUntil([] { return !Config::isMusic; }, 60), 0);
    EXPECT_FALSE(engine::GetAudio().IsMusicPlaying()) << "the music did not stop at once";
    EXPECT_EQ(engine::Prefs().GetInt("music", 1), 0);
    EXPECT_EQ(Icon(s.icon_Music), s.sprite_MusicOff);
    // Read after the stop and before the second tap, so the one extra start belongs to the
    // switch-on.
    const int starts = engine::GetAudio().MusicStarts();
    StepSeconds(0.5f);
    Tap("btnMusic");
    ASSERT_GT(StepUntil([] { return Config::isMusic; }, 60), 0);
    EXPECT_TRUE(engine::GetAudio().IsMusicPlaying());
    EXPECT_EQ(engine::GetAudio().MusicStarts(), starts + 1) << "played again from its start";
    EXPECT_EQ(engine::GetAudio().CurrentMusic(), track);
    EXPECT_EQ(Icon(s.icon_Music), s.sprite_MusicOn);
}

TEST_F(SettingsRate, MusicOffAtLaunchChoosesATrackAtTheFirstSwitchOn) {
    engine::Prefs().SetInt("music", 0);
    OpenSettings();
    EXPECT_TRUE(MusicManager::instance->CurrentClip().empty());
    Tap("btnMusic");
    ASSERT_GT(StepUntil([] { return Config::isMusic; }, 60), 0);
    EXPECT_FALSE(MusicManager::instance->CurrentClip().empty());
    EXPECT_TRUE(engine::GetAudio().IsMusicPlaying());
}

TEST_F(SettingsRate, TheRateButtonOpensTheRatePopupOnceTheSettingsHaveHidden) {
    SettingPopup& s = OpenSettings();
    Tap("btnRate");
    bool overlapped = false;
    const int frames = StepUntil(
        [&] {
            auto* rate = Menu()->popupHost->Get<RatePopup>();
            // Sampled in each frame, including the one that ends the wait; a check afterwards
            // would miss a brief overlap.
            overlapped = overlapped || (rate->IsOnScreen() && s.IsOnScreen());
            return rate->IsOnScreen();
        },
        120);
    // Must end the test on a timeout, since overlapped would stay false if the rate popup never
    // came.
    ASSERT_GT(frames, 0);
    EXPECT_FALSE(overlapped) << "the rate popup opened before the settings had hidden";
    EXPECT_FALSE(s.IsOnScreen());
}

TEST_F(SettingsRate, LikeRecordsTheRatingOpensTheStoreAndGoesAtOnceWhileCloseRecordsNothing) {
    OpenMenu();
    StepSeconds(1.2f);
    RatePopup* rate = Menu()->popupHost->Get<RatePopup>();
    rate->OpenRatePopup();
    // The like button comes last, 0.5 s in.
    StepSeconds(0.45f);
    EXPECT_FALSE(IsActive("RatePopup/popup/btnLike"));
    EXPECT_TRUE(IsActive("RatePopup/popup/btnClose"));
    // Brackets the delay: hidden at 0.45 s, shown at 0.45 + 0.1 = 0.55 s.
    StepSeconds(0.1f);
    EXPECT_TRUE(IsActive("RatePopup/popup/btnLike"));
    StepSeconds(0.4f);
    Tap("btnClose");
    ASSERT_GT(StepUntil([&] { return !rate->IsOnScreen(); }, 120), 0);
    EXPECT_FALSE(Config::GetRate());
    EXPECT_EQ(RatePopup::StorePageRequests(), 0);

    rate->OpenRatePopup();
    // Well past the 0.5 s the like button needs to appear.
    StepSeconds(1.0f);
    Tap("btnLike");
    // Allows half the 120 frames given to the close button.
    ASSERT_GT(StepUntil([&] { return !rate->IsOnScreen(); }, 60), 0);
    EXPECT_TRUE(Config::GetRate());
    EXPECT_EQ(engine::Prefs().GetInt("rate", 0), 1);
    EXPECT_EQ(RatePopup::StorePageRequests(), 1);
}

TEST_F(SettingsRate, TheGameScreensRatePromptOpensTheRatePopup) {
    // The game scene is loaded directly here, without the loading scene that reads the player data
    // in a launch.
    Config::LoadPlayerData();
    Load("Play", play_scene::Arguments{20});
    Step();
    ASSERT_NE(test_support::ScreenNow(), nullptr);
    test_support::ScreenNow()->OpenRatePopup();
    // The prompt waits half a second.
    StepSeconds(0.4f);
    EXPECT_FALSE(PopupHost::Current()->IsOnScreen("RatePopup"));
    // Checked at 0.4 s and at 0.4 + 0.2 = 0.6 s, either side of the half second.
    StepSeconds(0.2f);
    EXPECT_TRUE(PopupHost::Current()->IsOnScreen("RatePopup"));
}

}  // namespace
