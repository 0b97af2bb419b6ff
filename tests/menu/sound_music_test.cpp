// The sound and music players: the sound switch gates every effect, voice lines are addressed
// from 1, and the background track is chosen once, the first time the music plays.
#include <gtest/gtest.h>

#include "../data/config_fixture.h"
#include "engine/app.h"
#include "engine/audio.h"
#include "engine/random.h"
#include "audio/music_manager.h"
#include "audio/sound_manager.h"

namespace {

// Gives each test its own pair of persistent players and an empty list of requested sounds, on top
// of the configuration that ConfigFixture prepares.
class SoundMusic : public ConfigFixture {
protected:
    void SetUp() override {
        ConfigFixture::SetUp();
        sound = SoundManager::CreatePersistent();
        music = MusicManager::CreatePersistent();
        engine::GetAudio().TakeRequestedSounds();
    }
    // CreatePersistent hands back a player that already exists, so the persistent scene is emptied
    // and both instance pointers are reset. Otherwise a later test could start with a player, and
    // a chosen track, from this one.
    void TearDown() override {
        auto& scenes = engine::App::Get().Scenes();
        scenes.Persistent().Clear();
        SoundManager::instance = nullptr;
        MusicManager::instance = nullptr;
        ConfigFixture::TearDown();
    }
    // Reading also empties the list, so each call reports only what was requested since the one
    // before.
    static std::vector<std::string> Played() { return engine::GetAudio().TakeRequestedSounds(); }
    SoundManager* sound = nullptr;
    MusicManager* music = nullptr;
};

TEST_F(SoundMusic, EveryEffectPlaysItsClipOnlyWhileSoundIsOn) {
    struct Case {
        // A plain function pointer is enough because the lambdas in the table capture nothing.
        void (*play)(SoundManager&);
        const char* clip;
    };
    // Clip names are spelled out because they cannot be derived from the method names:
    // PlaySound_Cash, for example, requests "blockCash".
    const Case cases[] = {
        {[](SoundManager& m) { m.PlaySound_Click(); }, "click2"},          {[](SoundManager& m) { m.PlaySound_BlockClick(); }, "block_click"},
        {[](SoundManager& m) { m.PlaySound_Wind(); }, "sfx_wind"},         {[](SoundManager& m) { m.PlaySound_BlockMoveFinish(); }, "blockMoveFinish"},
        {[](SoundManager& m) { m.PlaySound_FreeBlock(); }, "free_block"},  {[](SoundManager& m) { m.PlaySound_NoMoreMove(); }, "no_more_move"},
        {[](SoundManager& m) { m.PlaySound_Clear(); }, "blockClear"},      {[](SoundManager& m) { m.PlaySound_ShowBoard(); }, "showBoard"},
        {[](SoundManager& m) { m.PlaySound_ShowView(); }, "showView"},     {[](SoundManager& m) { m.PlaySound_HideView(); }, "hideView"},
        {[](SoundManager& m) { m.PlaySound_Popup(); }, "sfx_popup"},       {[](SoundManager& m) { m.PlaySound_Win(); }, "win"},
        {[](SoundManager& m) { m.PlaySound_WinStarPop(); }, "winstarPop"}, {[](SoundManager& m) { m.PlaySound_GameOver(); }, "game_over"},
        {[](SoundManager& m) { m.PlaySound_Cash(); }, "blockCash"},        {[](SoundManager& m) { m.PlaySound_Reward(); }, "reward"},
        {[](SoundManager& m) { m.PlaySound_PhaoGiay(); }, "phaogiay"},     {[](SoundManager& m) { m.PlaySound_Spin(); }, "spin"},
        {[](SoundManager& m) { m.PlaySound_Notification(); }, "notification"}, {[](SoundManager& m) { m.PlaySound_Gold(); }, "gold"},
        {[](SoundManager& m) { m.PlaySound_Horeo(); }, "horeo"},          {[](SoundManager& m) { m.PlaySound_Locked(); }, "locked"},
    };
    for (const Case& c : cases) {
        // Set again on each pass, since the previous case ended with the sound off. Comparing the
        // whole list also catches an effect that requests a second clip.
        Config::isSound = true;
        c.play(*sound);
        EXPECT_EQ(Played(), std::vector<std::string>{c.clip});
        Config::isSound = false;
        c.play(*sound);
        EXPECT_TRUE(Played().empty()) << c.clip << " played with sound off";
    }
}

// Numbers 1 to 5 map straight to "voice1" to "voice5". The neighbours on both sides, 0 and 6, are
// ignored silently instead of wrapping round or reading past the list.
TEST_F(SoundMusic, VoiceLinesAreAddressedFromOne) {
    for (int i = 1; i <= 5; ++i) sound->PlaySound_Voice(i);
    EXPECT_EQ(Played(), (std::vector<std::string>{"voice1", "voice2", "voice3", "voice4", "voice5"}));
    sound->PlaySound_Voice(0);
    sound->PlaySound_Voice(6);
    EXPECT_TRUE(Played().empty());
}

TEST_F(SoundMusic, OnePlayerOfEachKindSurvivesSceneLoads) {
    // Asking again returns the same object, so a scene that creates the players on entry does not
    // end up with a second pair.
    EXPECT_EQ(SoundManager::CreatePersistent(), sound);
    EXPECT_EQ(MusicManager::CreatePersistent(), music);
    auto& scenes = engine::App::Get().Scenes();
    scenes.Register("SoundA", [](engine::Scene&) {});
    scenes.LoadScene("SoundA");
    scenes.EndOfFrame();
    EXPECT_EQ(SoundManager::instance, sound);
    EXPECT_EQ(MusicManager::instance, music);
}

TEST_F(SoundMusic, TheTrackIsChosenOnceWhenTheMusicFirstPlays) {
    Config::isMusic = false;
    // With music off the call returns without choosing, which leaves the choice to the first call
    // that really plays.
    music->PlayMusicBG();
    EXPECT_TRUE(music->CurrentClip().empty());
    Config::isMusic = true;
    engine::random::Seed(5);
    music->PlayMusicBG();
    const std::string first = music->CurrentClip();
    ASSERT_FALSE(first.empty());
    EXPECT_TRUE(engine::GetAudio().IsMusicPlaying());
    music->StopMusicBG();
    EXPECT_FALSE(engine::GetAudio().IsMusicPlaying());
    // A track drawn afresh would be likely to differ for at least one of the eight seeds. Seed 0
    // plays after a stop, the other seven while the music is already running, so both situations
    // must keep the first choice.
    for (uint64_t seed = 0; seed < 8; ++seed) {
        engine::random::Seed(seed);
        music->PlayMusicBG();
        EXPECT_EQ(music->CurrentClip(), first);
    }
}

}  // namespace
