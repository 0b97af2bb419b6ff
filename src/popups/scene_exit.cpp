/*
 * Popups leave the game scene through these helpers, which check that a scene is registered, load
 * it at normal speed, or let the popup's owner replay the level.
 */
#include "popups/scene_exit.h"

#include "engine/app.h"
#include "engine/app_time.h"
#include "engine/log.h"
#include "popups/popup_owner.h"

namespace scene_exit {

bool CanLoad(std::string_view scene) {
    if (engine::App::Get().Scenes().IsRegistered(scene)) return true;
    engine::log::Info("Popup", "scene \"{}\" is not in this build yet; staying", scene);
    return false;
}

void Load(std::string_view scene, engine::SceneArguments arguments) {
    // A slowed or stopped clock would otherwise carry over into the next scene.
    engine::app_time::SetTimeScale(1.0f);
    engine::App::Get().Scenes().LoadScene(scene, std::move(arguments));
}

void Replay(const Popup& popup) {
    if (PopupOwner* owner = OwnerOf(popup)) owner->SetReplayGame();
    else Load("Play");
}

}  // namespace scene_exit
