#include "app/cloud_save_driver.h"

#include "data/cloud_save.h"
#include "data/daily_cloud.h"
#include "engine/app.h"
#include "menu/menu_manager.h"
#include "menu/menu_scene.h"

CloudSaveDriver* CloudSaveDriver::CreatePersistent() {
    auto& scenes = engine::App::Get().Scenes();
    engine::Node* node = scenes.Persistent().CreateRoot("CloudSaveDriver");
    return node->AddComponent<CloudSaveDriver>();
}

void CloudSaveDriver::Update(float dt) {
    CloudSave::Update(dt);
    daily_cloud::Update(dt);
    auto& scenes = engine::App::Get().Scenes();
    // Only the menu asks; it is looked up once per menu shown, not searched for every frame.
    engine::Scene* scene = scenes.Active();
    if (scene && scene->Name() == menu_scene::kName) {
        if (menuScene_ != scene || !menu_.Get()) {
            menuScene_ = scene;
            menu_ = MenuManager::Of(*scene);
        }
        if (MenuManager* menu = menu_.Get()) menu->OpenCloudChoiceIfDue();
    }
    if (CloudSave::ReplacedCount() == replacedSeen_) return;
    replacedSeen_ = CloudSave::ReplacedCount();
    // The progress changed under the menu: build it anew from the new data. The loading scene
    // reads the data itself on its way to the menu.
    if (scenes.Active() && scenes.Active()->Name() == menu_scene::kName) scenes.LoadScene(menu_scene::kName);
}
