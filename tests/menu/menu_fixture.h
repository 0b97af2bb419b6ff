#pragma once
// A fresh player and the game's own scenes per test: the preference store on an empty folder,
// clocks, routines, tweens, input and the ad facade reset, the game's hooks set up (its scenes,
// the persistent sound and music players, the frame-time line), touches picked through a
// headless renderer as in the game, and frames of 1/60 s through the app's frame loop.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "../data/config_fixture.h"
#include "ads/api.h"
#include "app/fps_overlay.h"
#include "app/game_setup.h"
#include "audio/music_manager.h"
#include "audio/sound_manager.h"
#include "engine/app.h"
#include "engine/app_time.h"
#include "engine/audio.h"
#include "engine/input.h"
#include "engine/render_hooks.h"
#include "engine/renderer.h"
#include "engine/routine.h"
#include "engine/scene.h"
#include "engine/tween_manager.h"
#include "engine/window.h"
#include "menu/menu_ads.h"
#include "menu/menu_manager.h"
#include "popups/rate_popup.h"
#include "ui/fk_ui_button.h"
#include "ui/popup_host.h"

#include "support/frame_steps.h"

namespace menu_test {

constexpr float kFrame = 1.0f / 60.0f;

class MenuFixture : public ConfigFixture {
protected:
    void SetUp() override {
        ConfigFixture::SetUp();
        engine::log::SetEnabled(false);
        engine::app_time::Reset();
        engine::app_time::SetTimeScale(1.0f);
        engine::Routines().Clear();
        engine::Tweens().Clear();
        engine::GetInput().Reset();
        engine::GetAudio().StopMusic();
        engine::GetAudio().TakeRequestedSounds();
        SettingFKUIButton::isClickAvaiable = true;
        API::ResetForTests();
        menu_ads::Requests() = {};
        RatePopup::ResetStorePageRequests();
        auto made = engine::Window::Create(true);
        ASSERT_TRUE(made.window) << made.error;
        window = std::move(made.window);
        renderer = std::make_unique<engine::Renderer>();
        engine::InstallRenderHooks(engine::App::Get(), engine::GetInput(), window.get(), renderer.get());
        hooks = game::MakeGameHooks();
        hooks.setup();
        hooks.lateSetup();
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
        engine::GetInput().Reset();
        engine::InstallRenderHooks(engine::App::Get(), engine::GetInput(), nullptr, nullptr);
        renderer.reset();
        window.reset();
        engine::app_time::SetTargetFrameRate(60);
        engine::app_time::SetTimeScale(1.0f);
        API::ResetForTests();
        ConfigFixture::TearDown();
    }

    /// Loads a scene as the app does for its first one.
    void Load(const std::string& scene, engine::SceneArguments arguments = {}) {
        auto& scenes = engine::App::Get().Scenes();
        scenes.LoadScene(scene, std::move(arguments));
        scenes.EndOfFrame();
    }
    /// The launch: the start scene of a player's start.
    void Launch() { Load(hooks.firstScene(engine::AppOptions{})); }
    /// The menu as `--scene Menu` opens it, the data read, and its first frame run.
    MenuManager& OpenMenu() {
        engine::AppOptions o;
        o.scene = "Menu";
        Load(hooks.firstScene(o));
        Step();
        EXPECT_NE(Menu(), nullptr);
        return *Menu();
    }
    /// The menu of the scene showing, or null.
    static MenuManager* Menu() {
        engine::Scene* s = engine::App::Get().Scenes().Active();
        return s ? MenuManager::Of(*s) : nullptr;
    }
    /// A popup of the menu showing, or null.
    template <class T>
    static T* MenuPopup() {
        MenuManager* menu = Menu();
        PopupHost* host = menu ? menu->popupHost.Get() : nullptr;
        return host ? host->Get<T>() : nullptr;
    }
    const std::string& SceneName() const { return engine::App::Get().Scenes().ActiveName(); }
    engine::Node* Find(const std::string& name) const {
        engine::Scene* s = engine::App::Get().Scenes().Active();
        return s ? s->Find(name) : nullptr;
    }
    /// A finger's tap at the centre of the active object of that name, through normal input.
    void Tap(const std::string& name) {
        engine::Node* n = Find(name);
        ASSERT_NE(n, nullptr) << "no active " << name;
        engine::Vec2 p;
        ASSERT_TRUE(engine::Renderer::NodeToReference(*n, p));
        engine::GetInput().Press(p);
        Step();
        engine::GetInput().Release(p);
    }
    void Step(int frames = 1) { test_support::StepFrames(frames); }
    void StepSeconds(float s) { test_support::StepNearestSeconds(s); }
    int StepUntil(const std::function<bool()>& pred, int maxFrames = 600) { return test_support::StepFramesUntil(pred, maxFrames); }
    bool IsActive(const std::string& name) const { return Find(name) != nullptr; }

    engine::GameHooks hooks;
    std::unique_ptr<engine::Window> window;
    std::unique_ptr<engine::Renderer> renderer;
};

}  // namespace menu_test
