#pragma once
// MusicManager: the one looping background track. Persistent across scene loads; the track
// is chosen at random the first time the music plays and kept for the rest of the launch.
// In the browser the tracks arrive after the game has started (engine/late_assets.h): music
// asked for before then starts, from its beginning, once they are in; until then it is silent.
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
    void Update(float dt) override;
    // Only while a track waits for its file.
    bool WantsUpdate() const override { return waiting_; }

    // Starts the background music when Config::isMusic is on (same track from its start), or as
    // soon as the tracks are in when they are still on their way.
    void PlayMusicBG();
    // Stops the music, or the start it waited for.
    void StopMusicBG();
    // The track given to the music source, empty until the music first played.
    const std::string& CurrentClip() const { return clip_; }
    // Whether the music waits for its tracks to arrive.
    bool WaitsForTrack() const { return waiting_; }

    // Creates the persistent music player if there is none yet; returns it.
    static MusicManager* CreatePersistent();

private:
    std::string clip_;
    bool waiting_ = false;
};
