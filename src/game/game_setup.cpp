/*
 * Fills the engine's hooks: setup registers a builder for the "Demo" scene, and firstScene picks
 * "Demo" when the options name no scene.
 */
#include "game/game_setup.h"

#include "engine/log.h"

namespace game {

engine::GameHooks MakeGameHooks() {
    engine::GameHooks hooks;
    hooks.setup = [] {
        auto& scenes = engine::App::Get().Scenes();
        scenes.Register("Demo", [](engine::Scene& scene) {
            auto* root = scene.CreateRoot("DemoRoot");
            root->AddChild("Hello");
        });
    };
    hooks.firstScene = [](const engine::AppOptions& o) { return o.scene.empty() ? std::string("Demo") : o.scene; };
    return hooks;
}

}  // namespace game
