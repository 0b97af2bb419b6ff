// Every button that replays a level plays the level being played again, not the stored level:
// a level picked in the level map below (or above) the level reached.
#include <functional>

#include "data/config.h"
#include "end_flow_fixture.h"
#include "engine/pref_store.h"
#include "support/game_screen_now.h"

namespace popups_test {
namespace {

class Replay : public EndFlowTest {};

TEST_F(Replay, EveryReplayButtonPlaysTheLevelBeingPlayed) {
    struct Button {
        const char* name;
        // From play to the button's tap.
        std::function<void(GamePlayManager&)> press;
    };
    const Button buttons[] = {
        {"pause popup's Restart",
         [this](GamePlayManager& gpm) {
             gpm.Top().TouchPause();
             PausePopup2& p = Pause();
             ASSERT_GT(StepUntil([&] { return !p.IsLocked(); }, 60), 0);
             ASSERT_TRUE(Tap(p, p.btnRestart));
         }},
        {"lose popup's Restart",
         [this](GamePlayManager& gpm) {
             gpm.Flow().SetGameLose();
             LosePopup2& l = Lose();
             ASSERT_GT(FramesUntilShown(l.btnNoThanks), 0);
             ASSERT_TRUE(Tap(l, l.btnNoThanks));
             ASSERT_GT(FramesUntilShown(l.btnRestart), 0);
             ASSERT_GT(StepUntil([&] { return !l.IsLocked(); }, 60), 0);
             ASSERT_TRUE(Tap(l, l.btnRestart));
         }},
    };
    const int kPlayed = 7;
    for (const Button& button : buttons) {
        for (int stored : {1, 20}) {
            SCOPED_TRACE(std::string(button.name) + ", stored level " + std::to_string(stored));
            engine::Prefs().SetInt(Config::CURR_LEVEL, stored);
            Config::LoadPlayerData();
            GamePlayManager& gpm = Play(kPlayed);
            ASSERT_EQ(gpm.Play().level, kPlayed);
            // The screen played before the button: gone once the scene was loaded again (a new
            // screen may well be made at the same address, so the address tells nothing).
            const engine::WeakRef<GamePlayManager> before(&gpm);
            button.press(gpm);
            if (HasFatalFailure()) return;
            // A new screen that has chosen its level and built its board.
            ASSERT_GT(StepUntil([&] { return test_support::ScreenNow() && !before &&
                                             test_support::PlayNow().gameState == GAME_STATE::START && test_support::BoardNow(); },
                                60),
                      0)
                << "the scene was not loaded again";
            EXPECT_EQ(test_support::ScreenNow()->Play().level, kPlayed);
            EXPECT_TRUE(PopupsOnScreen().empty());
            EXPECT_EQ(engine::Prefs().GetInt(Config::CURR_LEVEL, 0), stored);
            StepUntilPlaying();
            EXPECT_EQ(test_support::ScreenNow()->Play().level, kPlayed);
        }
    }
}

}  // namespace
}  // namespace popups_test
