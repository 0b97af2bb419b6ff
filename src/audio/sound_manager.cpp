/*
 * Plays the game's short effects through one persistent player. The named operations all end in
 * PlayOneShot, which checks the sound switch and hands the clip to the engine's audio. The first
 * object to wake becomes the instance; later ones remove themselves.
 */
#include "audio/sound_manager.h"

#include "data/config.h"
#include "engine/app.h"
#include "engine/audio.h"
#include "engine/log.h"

void SoundManager::Awake() {
    if (instance && instance != this) {
        engine::log::Info("SoundManager", "a second sound player was created; the first one is kept");
        GetNode()->Destroy();
        return;
    }
    instance = this;
}

// A duplicate destroyed by Awake is not the instance, so its end leaves the first player
// reachable.
void SoundManager::OnDestroy() {
    if (instance == this) instance = nullptr;
}

SoundManager* SoundManager::CreatePersistent() {
    // Calling this again returns the existing player, so no second node is made once Awake has set
    // the instance.
    if (instance) return instance;
    auto& scenes = engine::App::Get().Scenes();
    engine::Node* node = scenes.Persistent().CreateRoot("SoundManager");
    return node->AddComponent<SoundManager>();
}

void SoundManager::PlayOneShot(const std::string& clip) {
    // This test comes first: with sound off, a clip neither plays nor touches the list of
    // requested clips.
    if (!Config::isSound) return;
    auto& audio = engine::GetAudio();
    // The list of requested clips is read by the automation driver; in a plain run nobody
    // reads it, so it is kept from growing without end.
    if (engine::App::Get().Options().script.empty() && audio.RequestedSounds().size() >= 256)
        audio.TakeRequestedSounds();
    audio.PlayOneShot(clip);
}

void SoundManager::PlaySound_Click() { PlayOneShot(click2); }
void SoundManager::PlaySound_BlockClick() { PlayOneShot(block_click); }
void SoundManager::PlaySound_Wind() { PlayOneShot(sfx_wind); }
void SoundManager::PlaySound_BlockMoveFinish() { PlayOneShot(blockMoveFinish); }
void SoundManager::PlaySound_FreeBlock() { PlayOneShot(free_block); }

void SoundManager::PlaySound_Voice(int index) {
    // Callers count from 1 and the array from 0: index 3 plays voice[2], while 0 and 6 are
    // refused. The range is tested before the sound switch, so a bad index is logged even with
    // sound off.
    if (index < 1 || index > int(voice.size())) {
        engine::log::Err("SoundManager", "no voice line {} (1 to {})", index, voice.size());
        return;
    }
    PlayOneShot(voice[size_t(index - 1)]);
}

void SoundManager::PlaySound_NoMoreMove() { PlayOneShot(no_more_move); }
void SoundManager::PlaySound_Clear() { PlayOneShot(blockClear); }
void SoundManager::PlaySound_ShowBoard() { PlayOneShot(showBoard); }
void SoundManager::PlaySound_ShowView() { PlayOneShot(showView); }
void SoundManager::PlaySound_HideView() { PlayOneShot(hideView); }
void SoundManager::PlaySound_Popup() { PlayOneShot(sfx_popup); }
void SoundManager::PlaySound_Win() { PlayOneShot(win); }
void SoundManager::PlaySound_Locked() { PlayOneShot(locked); }
void SoundManager::PlaySound_WinStarPop() { PlayOneShot(winstarPop); }
void SoundManager::PlaySound_GameOver() { PlayOneShot(game_over); }
void SoundManager::PlaySound_Cash() { PlayOneShot(blockCash); }
void SoundManager::PlaySound_Reward() { PlayOneShot(reward); }
void SoundManager::PlaySound_PhaoGiay() { PlayOneShot(phaogiay); }
void SoundManager::PlaySound_Spin() { PlayOneShot(spin); }
void SoundManager::PlaySound_Notification() { PlayOneShot(notification); }
void SoundManager::PlaySound_Gold() { PlayOneShot(gold); }
void SoundManager::PlaySound_Horeo() { PlayOneShot(horeo); }
