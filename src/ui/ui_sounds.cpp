/*
 * Routes both sounds through one function, which hands the clip name to an installed player or
 * else plays it from the sound folder. An installed player bypasses the switch.
 */
#include "ui/ui_sounds.h"

#include <string>

#include "engine/audio.h"

namespace ui_sounds {
namespace {

// A function-local static is built on first use, so static initialisers elsewhere may install a
// player.
std::function<void(std::string_view)>& Player() {
    static std::function<void(std::string_view)> player;
    return player;
}

bool soundOn = true;

void Play(std::string_view clip) {
    if (auto& p = Player()) {
        p(clip);
        return;
    }
    if (!soundOn) return;
    std::string path = "Sound/";
    path += clip;
    engine::GetAudio().PlayOneShot(path);
}

}  // namespace

void PlayClick() { Play(kClick); }
void PlayNotification() { Play(kNotification); }
void SetSoundOn(bool on) { soundOn = on; }
bool SoundOn() { return soundOn; }
void SetPlayer(std::function<void(std::string_view clip)> player) { Player() = std::move(player); }

}  // namespace ui_sounds
