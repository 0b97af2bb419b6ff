#include "app/game_setup.h"

#include <cstdlib>

#include <nlohmann/json.hpp>

#include "ads/api.h"
#include "data/cloud_save.h"
#include "data/config.h"
#include "data/daily_records.h"
#include "engine/app_time.h"
#include "engine/audio.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/resources.h"
#include "app/game_state_keys.h"
#include "audio/music_manager.h"
#include "audio/sound_manager.h"
#include "screen/play_scene.h"
#include "app/cloud_save_driver.h"
#include "app/fps_overlay.h"
#include "app/gallery_scene.h"
#include "menu/load_scene.h"
#include "menu/menu_scene.h"
#include "ui/damaged_files_screen.h"
#include "ui/layout.h"
#include "ui/ui_sounds.h"

namespace game {
namespace {

// The start scene: switches the debug log off, sets 60 frames per second and sets off the
// loading scene. It shows the loading scene's splash, so the launch's first frame is the game's.
class PreLoadSceneManager : public engine::ComponentBase<PreLoadSceneManager> {
public:
    void Start() override {
        engine::log::SetEnabled(false);
        engine::app_time::SetTargetFrameRate(60);
        engine::App::Get().Scenes().LoadSceneAsync(load_scene::kName);
    }
    bool WantsUpdate() const override { return false; }
};

}  // namespace

void LoadPlayerDataAndMusic() {
    Config::LoadPlayerData();
    if (MusicManager::instance) MusicManager::instance->PlayMusicBG();
}

engine::GameHooks MakeGameHooks(const GameOptions& game) {
    engine::GameHooks hooks;
    hooks.setup = [] {
        auto& scenes = engine::App::Get().Scenes();
        // Text in a damaged or missing face is drawn in the other shipped one, so it stays readable.
        engine::Resources().SetStandInFont("Font/Comfortaa-Regular");
        SoundManager::CreatePersistent();
        MusicManager::CreatePersistent();
        // The interface kit's own player follows the stored sound setting, now and on change.
        ui_sounds::SetSoundOn(Config::isSound);
        Config::OnChangeSound.Connect([](bool on) { ui_sounds::SetSoundOn(on); });
        // Button clicks and toast chimes go through the sound player and its switch.
        ui_sounds::SetPlayer([](std::string_view clip) {
            if (!SoundManager::instance) return;
            if (clip == ui_sounds::kClick) SoundManager::instance->PlaySound_Click();
            else if (clip == ui_sounds::kNotification) SoundManager::instance->PlaySound_Notification();
        });
        FpsOverlay::CreatePersistent()->SetShown(engine::App::Get().Options().showFps);
        // The cloud save's address is a setting (Config/cloud.json); tests point it elsewhere.
        const char* cloudAddress = std::getenv("TILETRIO_CLOUD_ADDRESS");
        CloudSave::Init(cloudAddress ? cloudAddress : "");
        CloudSaveDriver::CreatePersistent();
        // Each scene is built only from sound layout files, else the damaged-files screen shows.
        using damaged_files_screen::Checked;
        scenes.Register(kStartScene, Checked([](engine::Scene& scene) {
            // The same splash; nothing of it is bound.
            if (!BuildLayout(scene, load_scene::kLayout, BoundNodes{}).Usable()) return;
            scene.CreateRoot("PreLoadSceneManager")->AddComponent<PreLoadSceneManager>();
        }));
        scenes.Register(load_scene::kName, Checked(load_scene::Build));
        scenes.Register<daily::ShowCalendar>(menu_scene::kName, Checked(menu_scene::Build));
        scenes.Register<play_scene::Arguments>(play_scene::kName, Checked(play_scene::Build));
        // A load carrying what its scene does not read goes to the menu, not to a level the
        // player did not ask for.
        scenes.SetWrongArgumentsScene(menu_scene::kName);
        // A bare scene kept for engine smoke runs.
        scenes.Register("Demo", [](engine::Scene& scene) { scene.CreateRoot("DemoRoot")->AddChild("Hello"); });
        RegisterGalleryScene(scenes);
    };
    // The ad facade lives across scene loads; its start brings up the networks. It is not on the
    // splash, so a window shows the splash before it is made.
    hooks.lateSetup = [] { API::CreatePersistent(); };
    hooks.firstScene = [](const engine::AppOptions& o) {
        if (o.scene.empty()) return std::string(kStartScene);
        // Starting in a later scene: the log goes off as the start scene would switch it, and
        // the player data is read as the loading scene reads it.
        engine::log::SetEnabled(false);
        LoadPlayerDataAndMusic();
        return o.scene;
    };
    hooks.firstSceneArguments = [game](const engine::AppOptions& o) -> engine::SceneArguments {
        // A level asked for at start plays as if picked in the level select.
        if (game.daily && o.scene == play_scene::kName) return play_scene::Arguments{0, *game.daily};
        if (game.level && o.scene == play_scene::kName) return play_scene::Arguments{*game.level};
        return {};
    };
    hooks.writeState = WriteGameState;
    hooks.stateShown = StartNewStateLists;
    hooks.command = RunGameCommand;
    hooks.onFocus = [](bool gained) {
        API::OnWindowFocus(gained);
        CloudSave::OnFocus(gained);
    };
    hooks.onKey = [](int key) {
        if (key != FpsOverlay::ToggleKey()) return;
        if (FpsOverlay* overlay = FpsOverlay::Find()) overlay->Toggle();
    };
    return hooks;
}

}  // namespace game
