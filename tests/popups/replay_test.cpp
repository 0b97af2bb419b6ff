// Every button that replays a level plays the level being played again, not the stored level:
// a level picked in the level map below (or above) the level reached.
#include <functional>

#include "data/config.h"
#include "end_flow_fixture.h"
#include "engine/pref_store.h"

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
             gpm.SetGameLose();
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
            ASSERT_EQ(gpm.Level(), kPlayed);
            // The screen played before the button: gone once the scene was loaded again (a new
            // screen may well be made at the same address, so the address tells nothing).
            const engine::WeakRef<GamePlayManager> before(&gpm);
            button.press(gpm);
            if (HasFatalFailure()) return;
            ASSERT_GT(StepUntil([&] { return GamePlayManager::instance && !before &&
                                             Config::gameState == GAME_STATE::START; },
                                60),
                      0)
                << "the scene was not loaded again";
            EXPECT_EQ(GamePlayManager::instance->Level(), kPlayed);
            EXPECT_TRUE(PopupsOnScreen().empty());
            EXPECT_EQ(engine::Prefs().GetInt(Config::CURR_LEVEL, 0), stored);
            StepUntilPlaying();
            EXPECT_EQ(GamePlayManager::instance->Level(), kPlayed);
        }
    }
}

}  // namespace
}  // namespace popups_test
