// The fade between scenes, headless (the software renderer of automation runs and tests, where
// it costs the most): Capture draws the menu scene once more into the fade's 1080 x 1920
// picture, as every scene change does; DrawOver lays that picture over a frame, as every frame
// of the 0.3 s fade does.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <string>

#include "bench_player.h"
#include "app/game_setup.h"
#include "data/config.h"
#include "engine/app.h"
#include "engine/log.h"
#include "engine/pref_store.h"
#include "engine/renderer.h"
#include "engine/scene.h"
#include "engine/scene_fade.h"
#include "engine/window.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;

struct MenuOnScreen {
    MenuOnScreen() {
        dir = bench::OpenFreshPlayer("fade");
        auto& scenes = engine::App::Get().Scenes();
        scenes.LoadScene("Menu");
        scenes.EndOfFrame();
        for (int i = 0; i < 90; ++i) engine::App::Get().Step(kFrame);
        window = engine::Window::Create(true).window;
        if (window) renderer.SetTarget(window->GetRenderer());
    }
    ~MenuOnScreen() {
        engine::Fade().Release();
        auto& scenes = engine::App::Get().Scenes();
        scenes.Register("BenchEmpty", [](engine::Scene&) {});
        scenes.LoadScene("BenchEmpty");
        scenes.EndOfFrame();
        renderer.SetTarget(nullptr);
        window.reset();
        engine::Prefs().Close();
        std::filesystem::remove_all(dir);
    }
    void Capture() {
        engine::Fade().Capture(window->GetRenderer(), window->FrameSurface(), window->Width(), window->Height(),
                               [&] { renderer.Draw(engine::App::Get().Scenes()); });
    }
    std::filesystem::path dir;
    std::unique_ptr<engine::Window> window;
    engine::Renderer renderer;
};

void BM_SceneFadeCapture(benchmark::State& state) {
    MenuOnScreen menu;
    if (!menu.window) {
        state.SkipWithError("no headless renderer");
        return;
    }
    for (auto _ : state) menu.Capture();
    state.counters["active"] = engine::Fade().IsActive() ? 1 : 0;
}
BENCHMARK(BM_SceneFadeCapture)->Unit(benchmark::kMillisecond);

void BM_SceneFadeFrame(benchmark::State& state) {
    MenuOnScreen menu;
    if (!menu.window) {
        state.SkipWithError("no headless renderer");
        return;
    }
    menu.Capture();
    // range(0) = 1: the frame with the old picture over it; 0: the same frame without a fade.
    const bool fading = state.range(0) != 0;
    for (auto _ : state) {
        menu.renderer.Draw(engine::App::Get().Scenes());
        if (fading) engine::Fade().DrawOver();
    }
}
BENCHMARK(BM_SceneFadeFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
