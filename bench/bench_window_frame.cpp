// The frames of a window drawn in software (where OpenGL is the CPU's), at the 518 x 921 of a
// first window on a 1080p display: the menu drawn whole, and the menu standing still with its
// logo floating, the frame the window draws at its idle rate. range(0) = 1 is the window's frame
// as it is now (RGBA32 in memory, the frame's own fast paths, only the changed parts drawn in
// place); 0 is the frame kept as before, an ARGB8888 picture SDL draws into by itself.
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
#include "engine/resources.h"
#include "engine/retained_frame.h"
#include "engine/scene.h"
#include "engine/screen.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr int kW = 518, kH = 921;

struct MenuInAWindow {
    explicit MenuInAWindow(bool fastPaths) : fast(fastPaths) {
        dir = bench::OpenFreshPlayer("window");
        // As the desktop window makes its frame: pictures stretched smoothly.
        SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
        frame = SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 32, SDL_PIXELFORMAT_RGBA32);
        sdl = frame ? SDL_CreateSoftwareRenderer(frame) : nullptr;
        if (!sdl) return;
        SDL_SetRenderDrawBlendMode(sdl, SDL_BLENDMODE_BLEND);
        engine::screen::SetSize(kW, kH);
        renderer.SetTarget(sdl);
        if (fast) renderer.SetFrameSurface(frame);
        auto& scenes = engine::App::Get().Scenes();
        scenes.LoadScene("Menu");
        scenes.EndOfFrame();
        for (int i = 0; i < 240; ++i) engine::App::Get().Step(kFrame);  // past the entrance
    }
    ~MenuInAWindow() {
        auto& scenes = engine::App::Get().Scenes();
        scenes.Register("BenchEmpty", [](engine::Scene&) {});
        scenes.LoadScene("BenchEmpty");
        scenes.EndOfFrame();
        kept.Release();
        renderer.SetTarget(nullptr);
        if (sdl) {
            engine::Texture::ReleaseAllFor(sdl);
            SDL_DestroyRenderer(sdl);
        }
        if (frame) SDL_FreeSurface(frame);
        engine::Resources().Clear();
        SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, nullptr);
        engine::Prefs().Close();
        std::filesystem::remove_all(dir);
    }
    // Brings the window's frame up to date as the window's loop does.
    engine::RetainedFrame::Result Present(bool whole) {
        renderer.Collect(engine::App::Get().Scenes());
        renderer.LookSignature();
        const auto r = fast ? kept.UpdateInPlace(renderer, whole) : kept.Update(renderer, sdl, kW, kH, whole);
        SDL_RenderFlush(sdl);
        return r;
    }
    bool fast;
    std::filesystem::path dir;
    SDL_Surface* frame = nullptr;
    SDL_Renderer* sdl = nullptr;
    engine::Renderer renderer;
    engine::RetainedFrame kept;
};

void BM_WindowFrameWhole(benchmark::State& state) {
    MenuInAWindow menu(state.range(0) != 0);
    if (!menu.sdl) {
        state.SkipWithError("no software renderer");
        return;
    }
    for (auto _ : state) menu.Present(true);
}
BENCHMARK(BM_WindowFrameWhole)->Arg(0)->Arg(1)->ArgNames({"fast"})->Unit(benchmark::kMillisecond);

void BM_WindowFrameIdle(benchmark::State& state) {
    MenuInAWindow menu(state.range(0) != 0);
    if (!menu.sdl) {
        state.SkipWithError("no software renderer");
        return;
    }
    menu.Present(true);
    int64_t drawn = 0, frames = 0;
    for (auto _ : state) {
        // A tenth of a second of the floating logo, then the frame the idle rate presents.
        state.PauseTiming();
        for (int i = 0; i < 10; ++i) engine::App::Get().Step(kFrame);
        state.ResumeTiming();
        menu.Present(false);
        drawn += menu.kept.LastDrawnPixels();
        ++frames;
    }
    state.counters["drawn_px"] = frames ? double(drawn) / double(frames) : 0;
}
BENCHMARK(BM_WindowFrameIdle)->Arg(0)->Arg(1)->ArgNames({"fast"})->Unit(benchmark::kMillisecond);

}  // namespace
