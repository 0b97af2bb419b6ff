/*
 * Keeps one background track per launch and starts it only when both the music switch and the
 * track's file allow it. PlayMusicBG picks the track once; if the file is not in yet it sets
 * waiting_, which turns on Update until the file arrives or StopMusicBG cancels the wait.
 */
#include "audio/music_manager.h"

#include "data/config.h"
#include "engine/app.h"
#include "engine/audio.h"
#include "engine/late_assets.h"
#include "engine/log.h"
#include "engine/random.h"

void MusicManager::Awake() {
    // The duplicate never becomes the instance, so its OnDestroy leaves the first player's music
    // running.
    if (instance && instance != this) {
        engine::log::Info("MusicManager", "a second music player was created; the first one is kept");
        GetNode()->Destroy();
        return;
    }
    instance = this;
}

void MusicManager::OnDestroy() {
    if (instance == this) {
        instance = nullptr;
        engine::GetAudio().StopMusic();
    }
}

MusicManager* MusicManager::CreatePersistent() {
    if (instance) return instance;
    auto& scenes = engine::App::Get().Scenes();
    engine::Node* node = scenes.Persistent().CreateRoot("MusicManager");
    return node->AddComponent<MusicManager>();
}

void MusicManager::PlayMusicBG() {
    if (!Config::isMusic) return;
    if (clip_.empty()) {
        if (listBgMusic.empty()) {
            engine::log::Err("MusicManager", "no background track to play");
            return;
        }
        // With two tracks the index is 0 or 1; the result indexes the list directly, so the upper
        // bound has to be exclusive.
        const int index = engine::random::Range(0, int(listBgMusic.size()));
        engine::log::Info("MusicManager", "random play {}", index);
        clip_ = listBgMusic[size_t(index)];
    }
    // A track asked for before its file arrived would be taken for missing (and stay silent for
    // the launch): the start waits for the file instead.
    if (!engine::late_assets::Arrived(engine::late_assets::Part::kMusic)) {
        waiting_ = true;
        return;
    }
    waiting_ = false;
    engine::GetAudio().PlayMusic(clip_, true);
}

void MusicManager::Update(float) {
    if (!waiting_ || !engine::late_assets::Arrived(engine::late_assets::Part::kMusic)) return;
    waiting_ = false;
    // The switch is read again because it may have been turned off during the wait.
    if (Config::isMusic) engine::GetAudio().PlayMusic(clip_, true);
}

void MusicManager::StopMusicBG() {
    waiting_ = false;
    engine::GetAudio().StopMusic();
}
