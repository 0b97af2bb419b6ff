// The start scene of a launch: it sets 60 frames per second, reads the player data, starts
// the music when it is on, and moves on to the game.
#include <gtest/gtest.h>

#include "../data/config_fixture.h"
#include "engine/app.h"
#include "engine/app_time.h"
#include "engine/audio.h"
#include "engine/routine.h"
#include "engine/scene.h"
#include "engine/tween_manager.h"
#include "app/game_setup.h"
#include "audio/music_manager.h"
#include "audio/sound_manager.h"
#include "screen/booster_bar.h"
#include "screen/game_play_manager.h"
#include "screen/in_game_tutorials.h"
#include "screen/level_flow.h"
#include "screen/top_bar.h"

namespace {

class StartScene : public ConfigFixture {
protected:
    void SetUp() override {
        ConfigFixture::SetUp();
        engine::app_time::Reset();
        hooks = game::MakeGameHooks();
        hooks.setup();
    }
    void TearDown() override {
        auto& scenes = engine::App::Get().Scenes();
        scenes.Register("Empty", [](engine::Scene&) {});
        scenes.LoadScene("Empty");
        scenes.EndOfFrame();
        scenes.Persistent().Clear();
        scenes.EndOfFrame();
        SoundManager::instance = nullptr;
        MusicManager::instance = nullptr;
        engine::GetAudio().StopMusic();
        engine::Routines().Clear();
        engine::Tweens().Clear();
        engine::app_time::SetTargetFrameRate(60);
        ConfigFixture::TearDown();
    }
    // Runs the launch from the start scene for a few frames.
    void Launch() {
        auto& scenes = engine::App::Get().Scenes();
        scenes.LoadScene(hooks.firstScene(engine::AppOptions{}));
        scenes.EndOfFrame();
        for (int i = 0; i < 5; ++i) engine::App::Get().Step(1.0f / 60.0f);
    }
    engine::GameHooks hooks;
};

TEST_F(StartScene, SetsSixtyFramesASecond) {
    engine::app_time::SetTargetFrameRate(30);
    Launch();
    EXPECT_EQ(engine::app_time::TargetFrameRate(), 60);
    EXPECT_NE(GamePlayManager::instance, nullptr) << "the launch did not reach the game";
}

TEST_F(StartScene, MusicSwitchedOffAtLaunchChoosesNoTrack) {
    Config::SetMusic(false);
    Launch();
    EXPECT_FALSE(engine::GetAudio().IsMusicPlaying());
    EXPECT_TRUE(MusicManager::instance->CurrentClip().empty());
}

TEST_F(StartScene, MusicOnAtLaunchStartsOneTrackThatTheGameKeeps) {
    Launch();
    EXPECT_TRUE(engine::GetAudio().IsMusicPlaying());
    const std::string track = MusicManager::instance->CurrentClip();
    EXPECT_FALSE(track.empty());
    EXPECT_EQ(engine::GetAudio().CurrentMusic(), track);
    // The next level reloads the game scene; the music plays on, same track.
    auto& scenes = engine::App::Get().Scenes();
    GamePlayManager::instance->SetNextGame();
    scenes.EndOfFrame();
    engine::App::Get().Step(1.0f / 60.0f);
    EXPECT_TRUE(engine::GetAudio().IsMusicPlaying());
    EXPECT_EQ(engine::GetAudio().CurrentMusic(), track);
}

}  // namespace
