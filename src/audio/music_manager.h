#pragma once
// MusicManager: the one looping background track. Persistent across scene loads; the track
// is chosen at random the first time the music plays and kept for the rest of the launch.
#include <string>
#include <vector>

#include "engine/node.h"

class MusicManager : public engine::ComponentBase<MusicManager> {
public:
    static inline MusicManager* instance = nullptr;

    // The background tracks to choose from (resource paths).
    std::vector<std::string> listBgMusic{"Music/bgm_breeze", "Music/bgm_sunny"};

    void Awake() override;
    void OnDestroy() override;
    bool WantsUpdate() const override { return false; }

    // Starts the background music when Config::isMusic is on (same track from its start).
    void PlayMusicBG();
    // Stops the music.
    void StopMusicBG();
    // The track given to the music source, empty until the music first played.
    const std::string& CurrentClip() const { return clip_; }

    // Creates the persistent music player if there is none yet; returns it.
    static MusicManager* CreatePersistent();

private:
    std::string clip_;
};
