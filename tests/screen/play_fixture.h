#pragma once
// A fresh player and a real game scene per test: the preference store on an empty folder, the
// clocks, routines, tweens and input reset, and frames of 1/60 s through the app's frame loop.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "../data/config_fixture.h"
#include "ads/api.h"
#include "engine/app.h"
#include "engine/app_time.h"
#include "engine/audio.h"
#include "engine/input.h"
#include "engine/routine.h"
#include "engine/scene.h"
#include "engine/tween_manager.h"
#include "audio/sound_manager.h"
#include "screen/booster_bar.h"
#include "screen/game_play_manager.h"
#include "screen/in_game_tutorials.h"
#include "screen/level_flow.h"
#include "screen/top_bar.h"
#include "screen/play_scene.h"
#include "screen/star_group.h"
#include "ui/fk_ui_button.h"

#include "support/frame_steps.h"
#include "support/game_screen_now.h"

namespace screen_test {

constexpr float kFrame = 1.0f / 60.0f;

class PlayFixture : public ConfigFixture {
protected:
    void SetUp() override {
        ConfigFixture::SetUp();
        engine::log::SetEnabled(false);
        engine::app_time::Reset();
        engine::Routines().Clear();
        engine::Tweens().Clear();
        engine::GetInput().Reset();
        SettingFKUIButton::isClickAvaiable = true;
        API::ResetForTests();
        engine::GetAudio().TakeRequestedSounds();
        auto& scenes = engine::App::Get().Scenes();
        scenes.Register<play_scene::Arguments>(play_scene::kName, play_scene::Build);
        scenes.Register("Empty", [](engine::Scene&) {});
        Config::LoadPlayerData();
        SoundManager::CreatePersistent();
    }
    void TearDown() override {
        auto& scenes = engine::App::Get().Scenes();
        scenes.LoadScene("Empty");
        scenes.EndOfFrame();
        scenes.Persistent().Clear();
        SoundManager::instance = nullptr;
        engine::Routines().Clear();
        engine::Tweens().Clear();
        engine::GetInput().Reset();
        API::ResetForTests();
        ConfigFixture::TearDown();
    }

    /// Opens "Play" on a level as if it was picked in the level list, and steps one frame so
    /// that the screen's start step has run.
    GamePlayManager& OpenLevel(int level) { return OpenPlay(play_scene::Arguments{level}); }
    GamePlayManager& OpenPlay(engine::SceneArguments arguments = {}) {
        auto& scenes = engine::App::Get().Scenes();
        scenes.LoadScene(play_scene::kName, std::move(arguments));
        scenes.EndOfFrame();
        Step();
        EXPECT_NE(test_support::ScreenNow(), nullptr);
        return *test_support::ScreenNow();
    }
    /// Steps until play has started (the board's entrance is over).
    void StepUntilPlaying() {
        ASSERT_GT(StepUntil([] { return test_support::PlayNow().gameState == GAME_STATE::PLAYING; }, 600), 0)
            << "play never started";
    }

    void Step(int frames = 1) { test_support::StepFrames(frames); }
    void StepSeconds(float s) { test_support::StepNearestSeconds(s); }
    int StepUntil(const std::function<bool()>& pred, int maxFrames) { return test_support::StepFramesUntil(pred, maxFrames); }

    static int CountEvents(const std::string& name) {
        int n = 0;
        for (const auto& e : API::LoggedEvents())
            if (e.name == name) ++n;
        return n;
    }
    static std::string EventValue(const std::string& name, const std::string& key) {
        for (const auto& e : API::LoggedEvents())
            if (e.name == name)
                for (const auto& [k, v] : e.data)
                    if (k == key) return v;
        return "<none>";
    }
};

}  // namespace screen_test
