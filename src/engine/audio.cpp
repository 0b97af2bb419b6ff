/*
 * Plays effects and music through SDL_mixer and keeps its own record of what was asked for. Init
 * opens the device; the play, pause and volume calls update that record whether or not it is open,
 * and reach the mixer only when it is. Two separate reasons can keep music paused, a caller's
 * pause and the gesture hold, and resuming has to respect both. Shutdown undoes Init and also runs
 * from the destructor.
 */
#include "engine/audio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>

#include "engine/log.h"

namespace engine {
namespace {
constexpr int kChannels = 32;
constexpr int kMaxChannels = 256;

// MIX_MAX_VOLUME is 128, so 0.5 gives 64; values outside 0 to 1 are clamped first.
int ToMixVolume(float v) { return int(std::lround(std::clamp(v, 0.f, 1.f) * MIX_MAX_VOLUME)); }

std::string_view BaseName(std::string_view path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}
}  // namespace

Audio::~Audio() { Shutdown(); }

bool Audio::Init(bool headless) {
    if (open_) return true;
    requested_.reserve(64);
    if (headless) SDL_SetHint(SDL_HINT_AUDIODRIVER, "dummy");
    // The audio subsystem is started, and later quit, only when nobody else had started it;
    // ownsSubsystem_ remembers which case applies.
    if (SDL_WasInit(SDL_INIT_AUDIO) == 0) {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            log::Err("Audio", "no audio device ({}); running silent", SDL_GetError());
            return false;
        }
        ownsSubsystem_ = true;
    }
    Mix_Init(MIX_INIT_OGG | MIX_INIT_MP3);
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        log::Err("Audio", "cannot open audio ({}); running silent", Mix_GetError());
        if (ownsSubsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
        ownsSubsystem_ = false;
        return false;
    }
    channels_ = Mix_AllocateChannels(kChannels);
    Mix_VolumeMusic(ToMixVolume(musicVolume_));
    open_ = true;
    return true;
}

void Audio::Shutdown() {
    if (!open_) return;
    Mix_HaltChannel(-1);
    Mix_HaltMusic();
    // Music and chunks must be freed while the mixer is still open, so both steps come before
    // Mix_CloseAudio.
    music_.reset();
    // Cached chunks belong to this device.
    Resources().Clear();
    Mix_CloseAudio();
    Mix_Quit();
    if (ownsSubsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    ownsSubsystem_ = false;
    open_ = false;
    musicPlaying_ = false;
    currentMusic_.clear();
}

void Audio::PlayOneShot(std::string_view clipPath, float volume) {
    const std::string_view name = BaseName(clipPath);
    requested_.emplace_back(name);
    // The name is a view into clipPath, so an observer that keeps it must copy it.
    if (observer_) observer_(name);
    if (!open_) return;
    SoundClipHandle clip = Resources().LoadSound(clipPath);
    if (!clip->Get()) return;
    int ch = Mix_PlayChannel(-1, clip->Get(), 0);
    // Doubling goes 32, 64, 128, 256; at that cap a further effect is dropped with a log line.
    if (ch < 0 && channels_ < kMaxChannels) {
        // Every channel is busy: effects must overlap freely, so add channels.
        channels_ = Mix_AllocateChannels(std::min(kMaxChannels, channels_ * 2));
        ch = Mix_PlayChannel(-1, clip->Get(), 0);
    }
    if (ch < 0) {
        log::Info("Audio", "no free channel for '{}'", clipPath);
        return;
    }
    // The channel is known only after the start, and a channel keeps its last volume, so it is set
    // for each effect.
    Mix_Volume(ch, ToMixVolume(volume));
}

int Audio::PlayingCount() const { return open_ ? Mix_Playing(-1) : 0; }

void Audio::PlayMusic(std::string_view path, bool loop) {
    currentMusic_ = path;
    musicPlaying_ = true;
    musicPausedByCaller_ = false;  // a track played anew plays, as SDL_mixer does
    ++musicStarts_;
    if (!open_) return;
    music_ = Resources().LoadMusic(path);
    if (!music_->Get()) return;
    // SDL_mixer starts a track unpaused, so under a hold it is paused again right after starting.
    // A loop count of -1 repeats forever, 1 plays once.
    if (Mix_PlayMusic(music_->Get(), loop ? -1 : 1) != 0)
        log::Err("Audio", "cannot play music '{}': {}", path, Mix_GetError());
    else if (gestureHold_)
        Mix_PauseMusic();
}

void Audio::StopMusic() {
    musicPlaying_ = false;
    currentMusic_.clear();
    if (open_) Mix_HaltMusic();
}

void Audio::SetMusicVolume(float volume) {
    musicVolume_ = std::clamp(volume, 0.f, 1.f);
    if (open_) Mix_VolumeMusic(ToMixVolume(musicVolume_));
}

void Audio::PauseMusic() {
    musicPausedByCaller_ = true;
    if (open_) Mix_PauseMusic();
}

void Audio::ResumeMusic() {
    musicPausedByCaller_ = false;
    // Under a hold only the flag is cleared; ReleaseGestureHold then sees it and resumes the
    // music.
    if (open_ && !gestureHold_) Mix_ResumeMusic();
}

void Audio::PauseAll() {
    musicPausedByCaller_ = true;
    if (!open_) return;
    Mix_Pause(-1);
    Mix_PauseMusic();
}

void Audio::ResumeAll() {
    musicPausedByCaller_ = false;
    if (!open_) return;
    Mix_Resume(-1);
    if (!gestureHold_) Mix_ResumeMusic();
}

void Audio::HoldMusicUntilGesture() {
    gestureHold_ = true;
    if (open_ && musicPlaying_) Mix_PauseMusic();
}

void Audio::ReleaseGestureHold() {
    if (!gestureHold_) return;
    gestureHold_ = false;
    if (open_ && musicPlaying_ && !musicPausedByCaller_) Mix_ResumeMusic();
}

std::vector<std::string> Audio::TakeRequestedSounds() {
    std::vector<std::string> out;
    out.swap(requested_);
    requested_.reserve(64);
    return out;
}

Audio& GetAudio() {
    // The cache is made first so that it outlives the player, whose shutdown clears it.
    Resources();
    static Audio audio;
    return audio;
}

}  // namespace engine
