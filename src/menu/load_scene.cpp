#include "menu/load_scene.h"

#include <algorithm>

#include "audio/music_manager.h"
#include "data/config.h"
#include "engine/app.h"
#include "engine/late_assets.h"
#include "engine/log.h"
#include "engine/scene.h"
#include "engine/ui_image.h"
#include "menu/menu_scene.h"
#include "ui/layout.h"

namespace load_scene {
namespace {

// Every node the code below binds.
constexpr std::string_view kBinds[] = {"LoadSceneManager", "imgProgress"};

}  // namespace

void Build(engine::Scene& scene) {
    Layout layout = BuildLayout(scene, kLayout, kBinds);
    if (!layout.Usable()) return;  // the damaged-files screen takes the scene's place
    auto* manager = layout.Find("LoadSceneManager")->AddComponent<LoadSceneManager>();
    manager->imgProgress = layout.Get<engine::Image>("imgProgress");
}

}  // namespace load_scene

LoadSceneManager* LoadSceneManager::Of(const engine::Scene& scene) {
    engine::Node* n = scene.Find("LoadSceneManager", false);
    return n ? n->GetComponent<LoadSceneManager>() : nullptr;
}

void LoadSceneManager::Start() {
    // The player's data, read in this order: sound, music, coins, level reached, level stars.
    Config::LoadPlayerData();
    if (Config::isMusic && MusicManager::instance) MusicManager::instance->PlayMusicBG();
    StartRoutine(LoadMenuAfterWait());
}

void LoadSceneManager::Update(float dt) {
    elapsed_ += dt;
    if (engine::Image* bar = imgProgress.Get()) bar->SetFillAmount(std::min(1.0f, elapsed_ / load_scene::kLoadTime));
}

engine::Routine LoadSceneManager::LoadMenuAfterWait() {
    co_await engine::WaitSeconds{load_scene::kLoadTime};
    // In the browser the menu's pictures and layouts may still be downloading: the splash stays,
    // its bar full, until they are in.
    if (!engine::late_assets::Arrived(engine::late_assets::Part::kGame))
        co_await engine::WaitUntil{[] { return engine::late_assets::Arrived(engine::late_assets::Part::kGame); }};
    LoadMenuScene();
}

void LoadSceneManager::LoadMenuScene() {
    if (isLoadMenu) return;
    isLoadMenu = true;
    engine::App::Get().Scenes().LoadSceneAsync(menu_scene::kName);
}
