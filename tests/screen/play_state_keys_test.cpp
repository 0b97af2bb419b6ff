// The automation state's view of play: gameState, level, board and stars come from the game
// screen of the scene being played, found through the scene, and from nothing once it is gone.
#include <nlohmann/json.hpp>

#include "app/game_state_keys.h"
#include "play_fixture.h"

namespace screen_test {
namespace {

using PlayStateKeys = PlayFixture;

nlohmann::json StateNow() {
    nlohmann::json s;
    game::WriteGameState(s);
    return s;
}

TEST_F(PlayStateKeys, TheStateReadsTheScreenOfTheSceneAndNothingAfterIt) {
    Config::SetCurrLevel(9);
    GamePlayManager& gpm = OpenLevel(6);
    StepUntilPlaying();
    nlohmann::json s = StateNow();
    EXPECT_EQ(s["gameState"], "PLAYING");
    EXPECT_EQ(s["level"], 6) << "the level the screen plays, not the stored one";
    ASSERT_TRUE(s.contains("board"));
    EXPECT_EQ(s["board"]["floors"], gpm.Flow().Board()->FloorCount());
    EXPECT_TRUE(s.contains("stars"));
    // The screen's own phase is what the state shows.
    gpm.Play().gameState = GAME_STATE::PAUSE;
    EXPECT_EQ(StateNow()["gameState"], "PAUSE");

    // Another scene: no screen, so play has not started and the level is the stored one.
    auto& scenes = engine::App::Get().Scenes();
    scenes.LoadScene("Empty");
    scenes.EndOfFrame();
    Step();
    s = StateNow();
    EXPECT_EQ(s["gameState"], "START");
    EXPECT_EQ(s["level"], 9);
    EXPECT_FALSE(s.contains("board"));
    EXPECT_FALSE(s.contains("stars"));
}

}  // namespace
}  // namespace screen_test
