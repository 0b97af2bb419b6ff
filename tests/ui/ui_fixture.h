#pragma once
// Shared by the interface kit's tests: a fresh active scene per test, the clocks, routines,
// tweens, input and the global button block reset, every requested UI sound recorded, and
// frame stepping at 1/60 s through the app's own frame loop.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/app.h"
#include "engine/app_time.h"
#include "engine/input.h"
#include "engine/log.h"
#include "engine/routine.h"
#include "engine/scene.h"
#include "engine/tween_manager.h"
#include "ui/fk_ui_button.h"
#include "ui/ui_animation.h"
#include "ui/ui_sounds.h"
#include "support/frame_steps.h"
#include "support/log_capture.h"

namespace ui_test {

constexpr float kFrame = 1.0f / 60.0f;

using test_support::LogCapture;

/// A description with one enabled part, for tests that need an exact press or view length.
inline UIAnimation OnePart(UIAnimationKind kind, float duration, float delay = 0) {
    UIAnimation a;
    a.kind = kind;
    a.scale.enabled = true;
    a.scale.duration = duration;
    a.scale.startDelay = delay;
    a.scale.ease = engine::Ease::Linear;
    switch (kind) {
        case UIAnimationKind::Punch: a.scale.vec = {0.2f, 0.2f}; break;
        case UIAnimationKind::State: a.scale.vec = {-0.1f, -0.1f}; break;
        default: a.scale.vec = {0.5f, 0.5f}; break;
    }
    return a;
}

class UiTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::log::SetEnabled(false);
        engine::app_time::Reset();
        engine::Routines().Clear();
        engine::Tweens().Clear();
        engine::GetInput().Reset();
        ClearUIAnimationCache();
        SettingFKUIButton::isClickAvaiable = true;
        UIAnimationSettings::ignoreTimeScale = true;
        ui_sounds::SetPlayer([this](std::string_view clip) { sounds.emplace_back(clip); });
        auto& scenes = engine::App::Get().Scenes();
        scenes.Register("UiTest", [](engine::Scene&) {});
        scenes.LoadScene("UiTest");
        scenes.EndOfFrame();
        scene = scenes.Active();
        ASSERT_NE(scene, nullptr);
    }
    void TearDown() override {
        auto& scenes = engine::App::Get().Scenes();
        scenes.Register("UiEmpty", [](engine::Scene&) {});
        scenes.LoadScene("UiEmpty");
        scenes.EndOfFrame();
        scenes.Persistent().Clear();
        engine::Routines().Clear();
        engine::Tweens().Clear();
        engine::GetInput().Reset();
        ui_sounds::SetPlayer(nullptr);
        SettingFKUIButton::isClickAvaiable = true;
    }
    /// Frames of 1/60 s through the app's frame loop.
    void Step(int frames = 1) { test_support::StepFrames(frames); }
    /// Steps until pred holds (checked after each frame); returns the frames taken, or -1.
    int StepUntil(const std::function<bool()>& pred, int maxFrames = 600) { return test_support::StepFramesUntil(pred, maxFrames); }

    engine::Scene* scene = nullptr;
    std::vector<std::string> sounds;
};

}  // namespace ui_test
