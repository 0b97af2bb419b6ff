#pragma once
// The cloud save's popup as a player reaches it from the menu: open it from the settings, and
// switch the cloud save on there, waiting for the first sync with every popup closed after.
#include <nlohmann/json.hpp>

#include "game_process.h"

namespace e2e::cloud_steps {

inline void OpenCloudPopup(GameProcess& game) {
    game.Send("tap btnSetting");
    game.Send("wait 1");
    game.Send("tap btnCloud");
    game.Send("until popups contains \"CloudPopup\" 2");
    game.Send("wait 0.8");
}

inline void SwitchCloudOn(GameProcess& game) {
    OpenCloudPopup(game);
    game.Send("tap btnSwitch");
    game.Send("until cloud.status == \"SYNCED\" 5");
    game.Send("tap CloudPopup/popup/btnClose");
    game.Send("wait 1");
    const nlohmann::json open = game.State()["popups"];  // kept: the state is a temporary
    for (const nlohmann::json& popup : open)
        if (popup == "SettingPopup") game.Send("tap SettingPopup/popup/btnClose");
    game.Send("until popups.length == 0 2");
}

}  // namespace e2e::cloud_steps
