#pragma once
// Sound effects and music over SDL_mixer. Effects are one-shots that overlap freely (32 mixing
// channels, more are added when all are busy); one music source loops a track. When no audio
// device can be opened (headless runs use SDL's dummy driver) everything still works, silently.
// Every requested effect is recorded by name for the automation driver, even when silent.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/resources.h"

namespace engine {

class Audio {
public:
    Audio() = default;
    ~Audio();
    Audio(const Audio&) = delete;
    Audio& operator=(const Audio&) = delete;

    /// Opens the audio device (headless: SDL's dummy driver). Never fails hard: without a
    /// device it logs one line and runs silent. Returns true when a device is open.
    bool Init(bool headless);
    /// Stops everything and closes the device (frees cached clips first).
    void Shutdown();
    /// True when a device is open and sounds are really mixed.
    bool IsOpen() const { return open_; }

    /// Plays an effect once by resource path at volume in [0, 1]; overlaps whatever plays.
    void PlayOneShot(std::string_view clipPath, float volume = 1.f);
    /// Number of effects playing right now.
    int PlayingCount() const;

    /// Plays a music track by resource path from its start, looping or once.
    void PlayMusic(std::string_view path, bool loop = true);
    /// Stops the music.
    void StopMusic();
    /// Music volume in [0, 1].
    void SetMusicVolume(float volume);
    float MusicVolume() const { return musicVolume_; }
    /// Pauses and resumes the music where it was.
    void PauseMusic();
    void ResumeMusic();
    /// True while a track is started and not stopped (paused counts as playing).
    bool IsMusicPlaying() const { return musicPlaying_; }
    /// The path of the current track, empty when stopped.
    const std::string& CurrentMusic() const { return currentMusic_; }
    /// How many times a track was started from its beginning in this process (tests).
    int MusicStarts() const { return musicStarts_; }

    /// Pauses or resumes every effect and the music (focus changes).
    void PauseAll();
    void ResumeAll();
    /// Keeps the music paused, whatever plays or resumes it, until ReleaseGestureHold: a
    /// browser lets a page make sound only after the player's first touch, click or key.
    void HoldMusicUntilGesture();
    /// Ends the hold; the music plays on unless it was paused by PauseMusic or PauseAll.
    void ReleaseGestureHold();
    /// True while the music waits for the player's first gesture.
    bool MusicHeld() const { return gestureHold_; }

    /// Effect names requested since the last TakeRequestedSounds, in order: the last part of
    /// each requested path ("Sound/block_click" is recorded as "block_click").
    const std::vector<std::string>& RequestedSounds() const { return requested_; }
    /// Hands over the recorded names and starts a new list.
    std::vector<std::string> TakeRequestedSounds();
    /// Called with each requested effect name as it is requested.
    void SetObserver(std::function<void(std::string_view name)> observer) { observer_ = std::move(observer); }

private:
    bool open_ = false;
    bool ownsSubsystem_ = false;
    int channels_ = 0;
    float musicVolume_ = 1.f;
    bool musicPlaying_ = false;
    bool musicPausedByCaller_ = false;  // PauseMusic or PauseAll since the last resume
    bool gestureHold_ = false;          // the music waits for the player's first gesture
    std::string currentMusic_;
    int musicStarts_ = 0;
    MusicTrackHandle music_;
    std::vector<std::string> requested_;
    std::function<void(std::string_view)> observer_;
};

/// The app's audio player.
Audio& GetAudio();

}  // namespace engine
