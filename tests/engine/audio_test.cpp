// Audio on SDL's dummy driver: effects overlap, missing clips are silent and logged once, every
// request is recorded for the automation state, music loops and stops, and a player without a
// device still records.
#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/audio.h"
#include "engine/log.h"
#include "engine/resources.h"
#include "support/log_capture.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

using test_support::LogCapture;

// A mono 16-bit WAV of a quiet tone, seconds long.
void WriteWav(const fs::path& path, float seconds) {
    fs::create_directories(path.parent_path());
    const uint32_t rate = 22050;
    // Two seconds give 44100 samples, and so 88200 bytes of data at two bytes a sample.
    const uint32_t samples = uint32_t(float(rate) * seconds);
    const uint32_t dataBytes = samples * 2;
    std::ofstream f(path, std::ios::binary);
    // Copies the value as it lies in memory, so the host must be little-endian, the byte order WAV
    // uses.
    auto u32 = [&](uint32_t v) { f.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](uint16_t v) { f.write(reinterpret_cast<const char*>(&v), 2); };
    f.write("RIFF", 4);
    // The RIFF size leaves out the eight bytes up to and including itself: 36 bytes of remaining
    // header plus the data, 88236 for a two-second clip.
    u32(36 + dataBytes);
    f.write("WAVEfmt ", 8);
    // Length of the format block, the sum of the six fields that follow: 2 + 2 + 4 + 4 + 2 + 2.
    u32(16);
    u16(1);  // PCM
    u16(1);  // mono
    u32(rate);
    // Bytes per second, then bytes per sample frame, then bits per sample; with one 16-bit channel
    // they must agree as rate * 2, 2 and 16.
    u32(rate * 2);
    u16(2);
    u16(16);
    f.write("data", 4);
    u32(dataBytes);
    // A square wave with a period of 50 samples, so 22050 / 50 = 441 Hz. The double cast keeps the
    // bit pattern of -1000 while passing it through the unsigned writer.
    for (uint32_t i = 0; i < samples; ++i) u16(uint16_t(int16_t((i % 50) < 25 ? 1000 : -1000)));
}

class AudioTest : public ::testing::Test {
protected:
    // The process id keeps test processes running at the same time out of one another's folder.
    static fs::path Dir() { return fs::path(::testing::TempDir()) / ("tiletrio_audio_assets_" + std::to_string(getpid())); }
    // Written once for the whole suite. The clips last seconds so that they are still sounding
    // when a test counts them right after starting them.
    static void SetUpTestSuite() {
        WriteWav(Dir() / "Sound/block_click.wav", 2.f);
        WriteWav(Dir() / "Sound/sfx_wind.wav", 2.f);
        WriteWav(Dir() / "Music/bg1.wav", 3.f);
    }
    void SetUp() override { Resources().SetAssetDir(Dir().string()); }
    // Playback ends before the shared resources are cleared, so no clip is dropped while a channel
    // may still be mixing it. Clearing also keeps one test's loaded or missing clips from reaching
    // the next.
    void TearDown() override {
        audio.Shutdown();
        Resources().Clear();
    }
    Audio audio;
};

TEST_F(AudioTest, DummyDriverOpensAndEffectsOverlap) {
    ASSERT_TRUE(audio.Init(true));
    EXPECT_TRUE(audio.IsOpen());
    for (int i = 0; i < 3; ++i) audio.PlayOneShot("Sound/block_click");
    audio.PlayOneShot("Sound/sfx_wind", 0.5f);
    // Three clicks and one wind: starting a clip again adds a voice instead of cutting off the one
    // that sounds.
    EXPECT_EQ(audio.PlayingCount(), 4);
}

TEST_F(AudioTest, MoreEffectsThanChannelsStillAllPlay) {
    ASSERT_TRUE(audio.Init(true));
    // SDL_mixer offers eight channels unless asked for more, so forty at once pass only if
    // channels are added and no running effect is replaced.
    for (int i = 0; i < 40; ++i) audio.PlayOneShot("Sound/block_click");
    EXPECT_EQ(audio.PlayingCount(), 40);
}

TEST_F(AudioTest, RequestsAreRecordedByClipNameInOrder) {
    ASSERT_TRUE(audio.Init(true));
    std::vector<std::string> heard;
    // The name arrives as a view, so it is copied into a string to outlast the call.
    audio.SetObserver([&](std::string_view name) { heard.emplace_back(name); });
    audio.PlayOneShot("Sound/block_click");
    audio.PlayOneShot("sfx_wind");
    audio.PlayOneShot("Sound/not_there");
    // The folder is cut off and a bare name stays as it is. A clip that does not exist is recorded
    // too, since the list holds requests and not what was heard.
    const std::vector<std::string> expected{"block_click", "sfx_wind", "not_there"};
    EXPECT_EQ(audio.RequestedSounds(), expected);
    EXPECT_EQ(heard, expected);
    // Taking returns the list and empties it, while RequestedSounds only looks.
    EXPECT_EQ(audio.TakeRequestedSounds(), expected);
    EXPECT_TRUE(audio.RequestedSounds().empty());
}

TEST_F(AudioTest, MissingClipIsSilentAndLoggedOnce) {
    ASSERT_TRUE(audio.Init(true));
    LogCapture cap;
    audio.PlayOneShot("Sound/missing");
    audio.PlayOneShot("Sound/missing");
    EXPECT_EQ(cap.Count("Sound/missing"), 1);
    EXPECT_EQ(audio.PlayingCount(), 0);
    audio.PlayMusic("Music/missing");
    EXPECT_EQ(cap.Count("Music/missing"), 1);
    EXPECT_FALSE(Mix_PlayingMusic());
}

TEST_F(AudioTest, MusicLoopsStopsPausesAndRestarts) {
    ASSERT_TRUE(audio.Init(true));
    audio.PlayMusic("Music/bg1", true);
    EXPECT_TRUE(audio.IsMusicPlaying());
    EXPECT_EQ(audio.CurrentMusic(), "Music/bg1");
    // The mixer is asked directly as well, so the player's own bookkeeping cannot pass while
    // nothing plays.
    EXPECT_TRUE(Mix_PlayingMusic());
    audio.PauseMusic();
    EXPECT_TRUE(Mix_PausedMusic());
    audio.ResumeMusic();
    EXPECT_FALSE(Mix_PausedMusic());
    audio.SetMusicVolume(0.25f);
    // Passing -1 reads the volume without changing it; 0.25 of the maximum 128 is 32.
    EXPECT_EQ(Mix_VolumeMusic(-1), MIX_MAX_VOLUME / 4);
    audio.StopMusic();
    EXPECT_FALSE(audio.IsMusicPlaying());
    EXPECT_FALSE(Mix_PlayingMusic());
    audio.PlayMusic("Music/bg1", true);
    EXPECT_TRUE(Mix_PlayingMusic());
}

TEST_F(AudioTest, WithoutADeviceEverythingIsSilentButRecorded) {
    // Never initialised: no device, nothing mixed, requests still seen by the automation.
    audio.PlayOneShot("Sound/block_click");
    audio.PlayMusic("Music/bg1");
    audio.PauseAll();
    audio.ResumeAll();
    EXPECT_FALSE(audio.IsOpen());
    EXPECT_EQ(audio.PlayingCount(), 0);
    // Only the effect is listed: the music request does not go into this record.
    EXPECT_EQ(audio.RequestedSounds(), std::vector<std::string>{"block_click"});
    // A clip loaded before any device is not kept silent once a device opens.
    EXPECT_EQ(Resources().LoadSound("Sound/block_click")->Get(), nullptr);
    // SDL_mixer cannot load a chunk without an open device, so the clip above came back empty.
    // That empty result must not be reused after Init.
    ASSERT_TRUE(audio.Init(true));
    EXPECT_NE(Resources().LoadSound("Sound/block_click")->Get(), nullptr);
}

TEST_F(AudioTest, PauseAllHoldsEffectsAndMusic) {
    ASSERT_TRUE(audio.Init(true));
    audio.PlayOneShot("Sound/block_click");
    audio.PlayMusic("Music/bg1");
    audio.PauseAll();
    // With -1 this counts paused channels, and one effect was started.
    EXPECT_EQ(Mix_Paused(-1), 1);
    EXPECT_TRUE(Mix_PausedMusic());
    audio.ResumeAll();
    EXPECT_EQ(Mix_Paused(-1), 0);
    EXPECT_FALSE(Mix_PausedMusic());
}

// A browser allows sound only after the player's first touch: until then the music is held,
// whatever plays or resumes it, and what the game itself paused stays paused after it.
TEST_F(AudioTest, MusicHeldUntilTheFirstGestureThenPlaysAsTheGameLeftIt) {
    struct Case {
        const char* name;
        bool playBeforeHold;             // the track already plays when the hold begins
        std::vector<void (Audio::*)()> meanwhile;  // what the game does during the hold
        bool pausedAfterRelease;
    };
    const Case cases[] = {
        {"played during the hold", false, {}, false},
        {"playing when the hold began", true, {}, false},
        {"paused by the game meanwhile", false, {&Audio::PauseMusic}, true},
        {"paused and resumed meanwhile", false, {&Audio::PauseMusic, &Audio::ResumeMusic}, false},
        {"focus lost and regained meanwhile", false, {&Audio::PauseAll, &Audio::ResumeAll}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case opens and shuts down the player, so a hold or pause left by one case cannot
        // colour the next.
        ASSERT_TRUE(audio.Init(true));
        if (c.playBeforeHold) audio.PlayMusic("Music/bg1", true);
        audio.HoldMusicUntilGesture();
        if (!c.playBeforeHold) audio.PlayMusic("Music/bg1", true);
        EXPECT_TRUE(audio.MusicHeld());
        EXPECT_TRUE(Mix_PausedMusic());
        for (auto step : c.meanwhile) {
            (audio.*step)();
            // Checked after each step, because a resume in the middle must not break the hold; it
            // only changes what happens on release.
            EXPECT_TRUE(Mix_PausedMusic());
        }
        audio.ReleaseGestureHold();
        EXPECT_FALSE(audio.MusicHeld());
        // Release follows the game's last wish: PauseMusic alone leaves the track paused,
        // PauseMusic then ResumeMusic lets it run.
        EXPECT_EQ(bool(Mix_PausedMusic()), c.pausedAfterRelease);
        // A paused track still counts as playing, so this holds in the paused case as well.
        EXPECT_TRUE(audio.IsMusicPlaying());
        audio.ReleaseGestureHold();  // once only
        EXPECT_EQ(bool(Mix_PausedMusic()), c.pausedAfterRelease);
        audio.Shutdown();
    }
}

}  // namespace
}  // namespace engine
