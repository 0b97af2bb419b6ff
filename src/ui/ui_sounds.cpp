/*
 * Passes a clip name to the installed player or, without one, plays it from a path built under
 * Sound/.
 */
#include "ui/ui_sounds.h"

#include <string>

#include "data/config.h"
#include "engine/audio.h"

namespace ui_sounds {
namespace {

std::function<void(std::string_view)>& Player() {
    static std::function<void(std::string_view)> player;
    return player;
}

void Play(std::string_view clip) {
    // An installed player gets the clip before Config::isSound is checked, so muting is then up to
    // it.
    if (auto& p = Player()) {
        p(clip);
        return;
    }
    if (!Config::isSound) return;
    std::string path = "Sound/";
    path += clip;
    engine::GetAudio().PlayOneShot(path);
}

}  // namespace

void PlayClick() { Play(kClick); }
void PlayNotification() { Play(kNotification); }
void SetPlayer(std::function<void(std::string_view clip)> player) { Player() = std::move(player); }

}  // namespace ui_sounds
