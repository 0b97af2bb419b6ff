// The scenes of a launch: the start scene shows the splash from the first frame and sets 60
// frames per second; the loading scene reads the player data, starts the music and loads the
// menu two seconds after it started, its bar filling meanwhile; the menu leads to the game and
// the game's home leads back; the music plays on, one track, across every load. A window's
// launch has the splash's pictures read ahead, and its first frame reads no other.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "engine/canvas.h"
#include "engine/late_assets.h"
#include "engine/resources.h"
#include "engine/sprite_renderer.h"
#include "engine/ui_image.h"
#include "data/daily_records.h"
#include "menu/load_scene.h"
#include "menu_fixture.h"
#include "screen/game_play_manager.h"
#include "screen/play_scene.h"
#include "support/log_capture.h"
#include "support/run_program.h"
#include "ui/layout.h"
#include "support/game_screen_now.h"

namespace {

using menu_test::MenuFixture;

class SceneFlow : public MenuFixture {
protected:
    void TearDown() override {
        engine::late_assets::Arrive(engine::late_assets::Part::kGame);
        engine::late_assets::Arrive(engine::late_assets::Part::kMusic);
        MenuFixture::TearDown();
    }
};

TEST_F(SceneFlow, TheFirstFrameShowsTheSplashAndTheLaunchSetsSixtyFramesASecond) {
    engine::app_time::SetTargetFrameRate(30);
    Launch();
    EXPECT_EQ(SceneName(), "PreLoadScene");
    // Drawn before any frame ran: the splash, not black.
    renderer->Draw(engine::App::Get().Scenes());
    const SDL_Color c = renderer->ReadPixel(540, 300);
    EXPECT_GT(int(c.r) + c.g + c.b, 200) << "the first frame is black";
    EXPECT_NE(Find("logo"), nullptr);
    Step(5);
    EXPECT_EQ(engine::app_time::TargetFrameRate(), 60);
    EXPECT_EQ(SceneName(), "LoadScene");
    EXPECT_NE(LoadSceneManager::Of(*engine::App::Get().Scenes().Active()), nullptr);
}

TEST_F(SceneFlow, TheFirstFrameReadsNoPictureButTheSplashsAndThoseWereReadAhead) {
    engine::Resources().Clear();
    std::vector<std::string> read;
    engine::Texture::SetReadObserver([&](const std::string& file) { read.push_back(file); });
    // As a window's launch does before the window opens.
    const std::vector<std::string> pictures = LayoutPictures(load_scene::kLayout);
    engine::Resources().ReadPicturesAhead(pictures);
    const std::vector<std::string> ahead = read;
    EXPECT_EQ(ahead.size(), pictures.size());
    Launch();
    renderer->Draw(engine::App::Get().Scenes());
    engine::Texture::SetReadObserver({});
    EXPECT_EQ(read, ahead) << "the first frame read a picture that was not read ahead";
    // Every picture the built splash shows is one of those.
    std::vector<std::string> shown;
    std::function<void(const engine::Node&)> walk = [&](const engine::Node& n) {
        if (!n.ActiveSelf()) return;
        if (auto* img = n.GetComponent<engine::Image>(); img && img->GetTexture()) shown.push_back(img->GetTexture()->Name());
        if (auto* sr = n.GetComponent<engine::SpriteRenderer>(); sr && sr->GetTexture())
            shown.push_back(sr->GetTexture()->Name());
        for (const auto& c : n.Children()) walk(*c);
    };
    for (const auto& root : engine::App::Get().Scenes().Active()->Roots()) walk(*root);
    EXPECT_GE(shown.size(), 3u);
    for (const std::string& p : shown)
        EXPECT_NE(std::find(pictures.begin(), pictures.end(), p), pictures.end()) << p << " is not read ahead";
}

TEST_F(SceneFlow, TheMenuComesTwoSecondsAfterTheLoadingSceneStartsAndTheBarFillsMeanwhile) {
    Launch();
    ASSERT_GT(StepUntil([&] { return SceneName() == "LoadScene"; }, 10), 0);
    const double started = engine::app_time::Time();
    engine::Image* bar = Find("imgProgress")->GetComponent<engine::Image>();
    StepSeconds(1.0f);
    EXPECT_NEAR(bar->FillAmount(), 0.5f, 0.02f);
    ASSERT_GT(StepUntil([&] { return SceneName() == "Menu"; }, 300), 0);
    const double waited = engine::app_time::Time() - started;
    // Never before 2 s, and within the two frames an asynchronous load takes.
    EXPECT_GE(waited, 2.0 - 1e-6);
    EXPECT_LE(waited, 2.0 + 3.0 / 60.0);
}

// The browser's page downloads the menu's assets and the music after the first frame: the splash
// waits for the first, the music for the second, each starting in the frame after its arrival.
TEST_F(SceneFlow, TheSplashWaitsForTheMenusLateAssetsAndTheMusicStartsWhenItsTracksArrive) {
    using engine::late_assets::Part;
    struct Case {
        const char* what;
        float gameAt, musicAt;  // seconds after the loading scene started
    };
    const Case cases[] = {
        {"both in before the splash's 2 s", 0.5f, 1.0f},
        {"the menu's assets after the splash's time, the music before them", 3.0f, 2.5f},
        {"the music after the menu is up", 2.5f, 4.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        engine::late_assets::Await(Part::kGame);
        engine::late_assets::Await(Part::kMusic);
        if (MusicManager::instance) MusicManager::instance->StopMusicBG();  // the previous case's
        Launch();
        ASSERT_GT(StepUntil([&] { return SceneName() == "LoadScene"; }, 10), 0);
        const double started = engine::app_time::Time();
        const int starts = engine::GetAudio().MusicStarts();
        double menuAt = 0, musicAt = 0;
        while (engine::app_time::Time() - started < 5.0) {
            const double t = engine::app_time::Time() - started;
            if (t >= c.gameAt) engine::late_assets::Arrive(Part::kGame);
            if (t >= c.musicAt) engine::late_assets::Arrive(Part::kMusic);
            Step();
            if (!menuAt && SceneName() == "Menu") menuAt = engine::app_time::Time() - started;
            if (!musicAt && engine::GetAudio().IsMusicPlaying()) musicAt = engine::app_time::Time() - started;
            if (t < c.musicAt) {
                ASSERT_FALSE(engine::GetAudio().IsMusicPlaying()) << "the music played before its track came, at " << t;
                ASSERT_TRUE(MusicManager::instance->WaitsForTrack());
            }
        }
        const double frame = 1.0 / 60.0;
        EXPECT_GE(menuAt, std::max(2.0, double(c.gameAt)) - 1e-6);
        EXPECT_LE(menuAt, std::max(2.0, double(c.gameAt)) + 3 * frame);
        EXPECT_GE(musicAt, c.musicAt - 1e-6);
        EXPECT_LE(musicAt, c.musicAt + 2 * frame);
        EXPECT_EQ(engine::GetAudio().MusicStarts(), starts + 1) << "the track started once, from its beginning";
        EXPECT_FALSE(MusicManager::instance->WaitsForTrack());
    }
}

TEST_F(SceneFlow, MusicSwitchedOffWhileItsTracksAreOnTheirWayStaysOffWhenTheyArrive) {
    using engine::late_assets::Part;
    engine::late_assets::Await(Part::kMusic);
    Launch();
    ASSERT_GT(StepUntil([&] { return SceneName() == "Menu"; }, 300), 0);
    ASSERT_TRUE(MusicManager::instance->WaitsForTrack());
    Config::SetMusic(false);
    MusicManager::instance->StopMusicBG();
    engine::late_assets::Arrive(Part::kMusic);
    Step(30);
    EXPECT_FALSE(engine::GetAudio().IsMusicPlaying());
    EXPECT_FALSE(MusicManager::instance->WaitsForTrack());
}

TEST_F(SceneFlow, TheLoadingSceneReadsThePlayerDataAndTheMenuLoadsOnce) {
    engine::Prefs().SetInt("coin", 321);
    engine::Prefs().SetInt("CURR_LEVEL", 9);
    Launch();
    ASSERT_GT(StepUntil([&] { return SceneName() == "LoadScene"; }, 10), 0);
    Step();
    EXPECT_EQ(Config::currCoin, 321);
    EXPECT_EQ(Config::currLevel, 9);
    // A second request while the first is under way changes nothing.
    LoadSceneManager::Of(*engine::App::Get().Scenes().Active())->LoadMenuScene();
    EXPECT_TRUE(LoadSceneManager::Of(*engine::App::Get().Scenes().Active())->isLoadMenu);
    ASSERT_GT(StepUntil([&] { return SceneName() == "Menu"; }, 10), 0);
    Step();
    EXPECT_EQ(SceneName(), "Menu");
}

TEST_F(SceneFlow, MusicSwitchedOffAtLaunchChoosesNoTrackAndTheMenuDoesNotStartIt) {
    Config::SetMusic(false);
    Launch();
    ASSERT_GT(StepUntil([&] { return SceneName() == "Menu"; }, 300), 0);
    Step(60);
    EXPECT_FALSE(engine::GetAudio().IsMusicPlaying());
    EXPECT_TRUE(MusicManager::instance->CurrentClip().empty());
}

TEST_F(SceneFlow, MusicOnAtLaunchStartsOneTrackThatPlaysOnAcrossEveryLoad) {
    Launch();
    ASSERT_GT(StepUntil([&] { return engine::GetAudio().IsMusicPlaying(); }, 10), 0);
    const std::string track = MusicManager::instance->CurrentClip();
    EXPECT_FALSE(track.empty());
    const int starts = engine::GetAudio().MusicStarts();
    bool interrupted = false;
    auto watch = [&](int frames) {
        for (int i = 0; i < frames; ++i) {
            Step();
            interrupted = interrupted || !engine::GetAudio().IsMusicPlaying() ||
                          engine::GetAudio().CurrentMusic() != track;
        }
    };
    // Loading scene to the menu, the play button to the game, home to the menu, and the next
    // level reloading the game.
    ASSERT_GT(StepUntil([&] { return SceneName() == "Menu"; }, 300), 0);
    watch(90);
    Tap("btnPlay");
    ASSERT_GT(StepUntil([&] { return SceneName() == "Play"; }, 60), 0);
    watch(60);
    Load("Menu");
    watch(60);
    EXPECT_EQ(SceneName(), "Menu");
    Load("Play");
    watch(30);
    ASSERT_NE(test_support::ScreenNow(), nullptr);
    test_support::ScreenNow()->SetNextGame();
    watch(30);
    EXPECT_FALSE(interrupted);
    EXPECT_EQ(engine::GetAudio().MusicStarts(), starts) << "a scene load restarted the music";
    EXPECT_EQ(engine::GetAudio().CurrentMusic(), track);
}

TEST_F(SceneFlow, ThePlayButtonRaisesTheBlockerAndLeavesForTheGame) {
    OpenMenu();
    StepSeconds(1.2f);
    engine::GetAudio().TakeRequestedSounds();
    Tap("btnPlay");
    // The press animation runs first; then the hide sound and the blocker.
    ASSERT_GT(StepUntil([&] { return IsActive("lockGroup"); }, 60), 0);
    const auto sounds = engine::GetAudio().RequestedSounds();
    EXPECT_NE(std::find(sounds.begin(), sounds.end(), "hideView"), sounds.end());
    ASSERT_GT(StepUntil([&] { return SceneName() == "Play"; }, 5), 0);
    EXPECT_TRUE(engine::App::Get().Scenes().Active()->Arguments().Empty()) << "the play button plays the stored level";
}

// A load of the game carrying a record it does not read (the menu's calendar) must not play the
// stored level as if nothing was carried: it says so in one line and the menu opens instead.
TEST_F(SceneFlow, AGameLoadCarryingTheWrongRecordOpensTheMenuInstead) {
    OpenMenu();
    StepSeconds(0.5f);
    test_support::LogCapture logs;
    engine::App::Get().Scenes().LoadScene(play_scene::kName, daily::ShowCalendar{});
    Step(2);
    EXPECT_EQ(SceneName(), "Menu");
    EXPECT_EQ(logs.Count("scene 'Play' takes a level pick, not the daily calendar; loading 'Menu' instead"), 1);
    EXPECT_TRUE(engine::App::Get().Scenes().Active()->Arguments().Empty()) << "the menu opens bare";
}

// The binary itself: a scene that does not exist, and starting on the menu.
class SceneFlowProgram : public ::testing::Test {
protected:
    void SetUp() override {
        dir = std::filesystem::path(::testing::TempDir()) / ("tiletrio_scene_flow_" + std::to_string(::getpid()));
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    int Run(const std::string& scene, const std::string& script) {
        std::ofstream(dir / "script.txt") << script;
        test_support::Streams io;
        io.out = (dir / "out.txt").string();
        io.err = (dir / "err.txt").string();
        return test_support::RunProgram({TILETRIO_BINARY, "--headless", "--data-dir", (dir / "data").string(), "--scene",
                                         scene, "--script", (dir / "script.txt").string()},
                                        io);
    }
    std::string Read(const char* file) const {
        std::ifstream f(dir / file);
        return std::string(std::istreambuf_iterator<char>(f), {});
    }
    std::filesystem::path dir;
};

TEST_F(SceneFlowProgram, AnUnknownSceneIsAScriptErrorNotABlackScreen) {
    EXPECT_EQ(Run("Nowhere", "state\n"), 2);
    EXPECT_NE(Read("err.txt").find("Nowhere"), std::string::npos);
    EXPECT_EQ(Read("out.txt").find('{'), std::string::npos) << "the script ran on a black screen";
}

TEST_F(SceneFlowProgram, AWindowsLaunchPresentsTheSplashAndRunsOnFromThere) {
    // A window on SDL's offscreen driver, started as a player starts the game; the run ends
    // right after its first present, once the audio and the ads that come after it are up.
    std::vector<std::string> env{"SDL_VIDEODRIVER=offscreen", "SDL_AUDIODRIVER=dummy", "TILETRIO_QUIT_AFTER_FIRST_PRESENT=1",
                                 // The software GL driver behind a window keeps a few kilobytes of its own to
                                 // the end, a scripted window the same; the game's own are checked in process.
                                 "ASAN_OPTIONS=detect_leaks=0:abort_on_error=1"};
    if (const char* ub = std::getenv("UBSAN_OPTIONS")) env.push_back(std::string("UBSAN_OPTIONS=") + ub);
    test_support::Streams io;
    io.err = (dir / "err.txt").string();
    EXPECT_EQ(test_support::RunProgram({TILETRIO_BINARY, "--data-dir", (dir / "data").string()}, io, &env), 0)
        << Read("err.txt");
    EXPECT_NE(Read("err.txt").find("first present "), std::string::npos) << Read("err.txt");
}

TEST_F(SceneFlowProgram, AWindowAsksTheDisplayForItsRendererOnceAndAgainOnlyOnAnotherDisplay) {
    std::vector<std::string> env{"SDL_VIDEODRIVER=offscreen", "SDL_AUDIODRIVER=dummy", "TILETRIO_QUIT_AFTER_FIRST_PRESENT=1",
                                 "ASAN_OPTIONS=detect_leaks=0:abort_on_error=1"};
    if (const char* ub = std::getenv("UBSAN_OPTIONS")) env.push_back(std::string("UBSAN_OPTIONS=") + ub);
    const std::filesystem::path remembered = dir / "data" / "renderer";
    auto launch = [&] {
        test_support::Streams io;
        io.err = (dir / "err.txt").string();
        EXPECT_EQ(test_support::RunProgram({TILETRIO_BINARY, "--log", "--data-dir", (dir / "data").string()}, io, &env), 0)
            << Read("err.txt");
        return Read("err.txt");
    };
    auto asked = [](const std::string& log) {
        return log.find("OpenGL here is drawn by a graphics chip") != std::string::npos ||
               log.find("no OpenGL from a graphics chip here") != std::string::npos;
    };
    // The first launch asks (in a copy of the game) without waiting for the answer: it draws in
    // software from its first frame, and remembers the answer under this display when it comes
    // (at the latest as the game ends).
    const std::string first = launch();
    EXPECT_NE(first.find("drawing with SDL's software renderer while it is asked"), std::string::npos) << first;
    EXPECT_NE(first.find("remembered for the next launch"), std::string::npos) << first;
    EXPECT_TRUE(asked(first)) << first;
    EXPECT_EQ(first.find("gave no answer"), std::string::npos) << first;
    ASSERT_TRUE(std::filesystem::is_regular_file(remembered));
    std::string answer;
    {
        std::ifstream f(remembered);
        std::getline(f, answer);
        std::getline(f, answer);
    }
    EXPECT_TRUE(answer == "software" || answer == "accelerated") << answer;
    // The next launch takes it as it is.
    const std::string second = launch();
    EXPECT_FALSE(asked(second)) << second;
    if (answer == "software") {
        EXPECT_NE(second.find("as chosen before on this display"), std::string::npos) << second;
    }
    // An answer of another display, or a damaged one, is asked again and replaced.
    for (const char* other : {"x11 :0 DP-1 2560x1440@144\nsoftware\n", "offscreen"}) {
        std::ofstream(remembered, std::ios::trunc) << other;
        EXPECT_TRUE(asked(launch())) << other;
        std::ifstream f(remembered);
        std::string key;
        std::getline(f, key);
        EXPECT_EQ(key.rfind("offscreen ", 0), 0u) << key;
    }
}

TEST_F(SceneFlowProgram, SceneMenuStartsOnTheMenuWithTheDataLoaded) {
    EXPECT_EQ(Run("Menu", "wait 1.2\nexpect scene == \"Menu\"\nexpect coins == 100\n"
                          "expect menu.levelText == \"Level: 1\"\nexpect audio.musicPlaying == true\n"),
              0)
        << Read("err.txt");
}

}  // namespace
