// The ad facade's share of a frame: the API object, its two network wrappers and the simulated
// networks' overlay, stepped with the banner on screen (steady play), and with a rewarded video
// playing (its countdown text changes once a second). Reports "allocs/frame".
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "ads/api.h"
#include "ads/simulated_ads.h"
#include "bench_alloc.h"
#include "bench_restore.h"
#include "engine/app.h"
#include "engine/device_clock.h"
#include "engine/log.h"
#include "engine/pref_store.h"

namespace {

void BM_AdsFrame(benchmark::State& state) {
    BenchProcessState keep;
    const bool videoUp = state.range(0) == 1;
    engine::log::SetEnabled(false);
    const auto dir = std::filesystem::temp_directory_path() / ("tiletrio_bench_ads_" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    engine::Prefs().Open(dir);
    engine::device_clock::SetLocal(*engine::device_clock::Parse("2024-05-01T10:00:00"));
    API::ResetForTests();
    engine::App::Get().Scenes().EndOfFrame();
    API::CreatePersistent();
    auto& app = engine::App::Get();
    for (int i = 0; i < 120; ++i) app.Step(1.0f / 60.0f);  // loaded, banner up
    auto& sim = sim_ads::SimulatedAds::Get();
    sim.settings.rewardSeconds = 1e6f;  // a video that lasts the whole measurement
    if (videoUp) {
        API::ShowRewardVideo([](bool) {});
        app.Step(1.0f / 60.0f);
    }
    const uint64_t before = BenchAllocations();
    int64_t frames = 0;
    for (auto _ : state) {
        app.Step(1.0f / 60.0f);
        ++frames;
    }
    state.counters["allocs/frame"] = double(BenchAllocations() - before) / double(frames ? frames : 1);
    state.counters["banner"] = sim.BannerOnScreen() ? 1 : 0;
    state.counters["video"] = sim.FullScreenUp() ? 1 : 0;
    API::ResetForTests();
    engine::App::Get().Scenes().EndOfFrame();
    engine::Prefs().Close();
    engine::device_clock::UseSystemClock();
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_AdsFrame)->Arg(0)->Arg(1)->ArgNames({"video"})->Unit(benchmark::kMicrosecond);

}  // namespace
