// Headless frame rate of the game scene on its largest level, stepped through the automation
// driver's "frames" command exactly as a script steps it. The acceptance bar is 1000 frames per
// second of wall time; the counter "frames/s" reports it.
#include <nlohmann/json.hpp>
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>
#include <string>

#include "screen/play_scene.h"
#include "rules/level_asset.h"
#include "data/config.h"
#include "engine/app.h"
#include "engine/automation.h"
#include "engine/log.h"
#include "engine/pref_store.h"
#include "engine/resources.h"
#include "app/game_setup.h"
#include "screen/game_play_manager.h"

#include "bench_restore.h"

namespace {

// The level with the most tile places.
int LargestLevel(int& places) {
    int best = 1;
    places = 0;
    const std::string dir = engine::Resources().AssetDir();
    for (int n = 1; n <= LEVEL_COUNT; ++n) {
        LevelLoadResult r = LoadLevelAssetFromFile(LevelFilePath(dir, n));
        if (r.IsValid() && r.asset->CountPlaces() > places) {
            places = r.asset->CountPlaces();
            best = n;
        }
    }
    return best;
}

void BM_PlayLargestLevelHeadless(benchmark::State& state) {
    BenchProcessState keep;
    engine::log::SetEnabled(false);
    const auto dir = std::filesystem::temp_directory_path() / ("tiletrio_bench_play_" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    engine::Prefs().Open(dir);
    static int places = 0;
    static const int level = LargestLevel(places);
    {
        engine::GameHooks hooks = game::MakeGameHooks();
        hooks.setup();
        hooks.lateSetup();
    }
    Config::LoadPlayerData();
    auto& scenes = engine::App::Get().Scenes();
    scenes.LoadScene(play_scene::kName, play_scene::Arguments{level});
    scenes.EndOfFrame();

    engine::AutomationDriver driver;
    std::ostringstream out, err;
    // The entrance first, so the frames measured are frames of play.
    driver.RunLine("wait 3", 1, out, err);
    const int framesPerIteration = int(state.range(0));
    const std::string command = "frames " + std::to_string(framesPerIteration);
    for (auto _ : state) driver.RunLine(command, 2, out, err);
    state.counters["frames/s"] =
        benchmark::Counter(double(framesPerIteration), benchmark::Counter::kIsIterationInvariantRate);
    state.counters["level"] = level;
    state.counters["places"] = places;
    const GamePlayManager* screen = GamePlayManager::Of(scenes.Active());
    state.counters["playing"] = screen && screen->Play().IsPlaying() ? 1 : 0;
    scenes.Register("BenchEmpty", [](engine::Scene&) {});
    scenes.LoadScene("BenchEmpty");
    scenes.EndOfFrame();
    engine::Prefs().Close();
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_PlayLargestLevelHeadless)->Arg(600)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
