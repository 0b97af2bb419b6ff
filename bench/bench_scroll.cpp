// The level select's grid: the menu scene with its level select open on the 1000 levels, cells
// drawn by their level's case. Frames run through the app's frame loop, headless, and are drawn
// (range(1) = 1) or not:
//   Idle           a screen of the grid shown, nothing moving;
//   ShowOneScreen  every cell of the screen bound anew each frame: what showing one screen of the
//                  grid costs;
//   ScrollTopToBottom  the grid scrolled from top to bottom and back at range(0) units a frame
//                  (60: a brisk flick's 3600 a second), with the heap allocations of a
//                  scrolling frame ("allocs/frame", 0 once the screen's worth of cells exists).
// A scrolling frame must cost no more than ShowOneScreen, whatever the length of the list.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <string>

#include "bench_player.h"
#include "app/game_setup.h"
#include "bench_alloc.h"
#include "bench_restore.h"
#include "data/config.h"
#include "engine/pref_store.h"
#include "menu/level_popup.h"
#include "menu/menu_manager.h"
#include "engine/app.h"
#include "engine/canvas.h"
#include "engine/renderer.h"
#include "engine/window.h"
#include "engine/log.h"
#include "engine/scene.h"
#include "engine/text_label.h"
#include "engine/ui_image.h"
#include "ui/fk_ui_button.h"
#include "ui/popup_host.h"
#include "ui/scroll_view.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;

std::filesystem::path gDataDir;

// The menu with its level select open and its grid built, on a fresh player's data with hack
// mode on, so every cell shows its number and stars.
ScrollView* MakeGrid() {
    gDataDir = bench::OpenFreshPlayer("scroll", true);
    for (int level = 1; level <= 200; ++level) Config::SetLevelStar(level, 1 + level % 3);
    Config::isHackMode = true;
    auto& scenes = engine::App::Get().Scenes();
    scenes.LoadScene("Menu");
    scenes.EndOfFrame();
    for (int i = 0; i < 90; ++i) engine::App::Get().Step(kFrame);
    MenuManager* menu = MenuManager::Of(*scenes.Active());
    menu->OpenPopupLevel();
    for (int i = 0; i < 60; ++i) engine::App::Get().Step(kFrame);
    return menu->popupHost->Get<LevelPopup>()->Grid();
}

// Draws the frame when the benchmark asks for drawing.
struct Drawer {
    explicit Drawer(bool on) {
        if (!on) return;
        window = engine::Window::Create(true).window;
        if (!window) return;
        // As the game draws headless: into the frame's own pixels.
        renderer.SetTarget(window->GetRenderer());
        renderer.SetFrameSurface(window->FrameSurface());
        // The first frame reads the pictures' files and makes their copies for this renderer:
        // a cost of the screen's first showing, not of a frame, so it is paid before timing.
        (*this)();
    }
    void operator()() {
        if (window) renderer.Draw(engine::App::Get().Scenes());
    }
    std::unique_ptr<engine::Window> window;
    engine::Renderer renderer;
};

void Finish() {
    auto& scenes = engine::App::Get().Scenes();
    scenes.Register("BenchEmpty", [](engine::Scene&) {});
    scenes.LoadScene("BenchEmpty");
    scenes.EndOfFrame();
    Config::isHackMode = false;
    engine::Prefs().Close();
    std::filesystem::remove_all(gDataDir);
}

void BM_LevelGridIdle(benchmark::State& state) {
    BenchProcessState keep;
    MakeGrid();
    Drawer draw(state.range(0) != 0);
    for (auto _ : state) {
        engine::App::Get().Step(kFrame);
        draw();
    }
    Finish();
}
BENCHMARK(BM_LevelGridIdle)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_LevelGridShowOneScreen(benchmark::State& state) {
    BenchProcessState keep;
    ScrollView* grid = MakeGrid();
    Drawer draw(state.range(0) != 0);
    int shift = 0;
    for (auto _ : state) {
        // Each frame the screen shows other numbers (four pages apart), so every cell is new.
        shift = (shift + 1) % 4;
        grid->SetPosition(float(shift) * 824 * 4);
        grid->NotifyListChanged();
        engine::App::Get().Step(kFrame);
        draw();
    }
    Finish();
}
BENCHMARK(BM_LevelGridShowOneScreen)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// Top to bottom and back, range(0) units a frame (60 a frame is a brisk flick's 3600 per second).
void BM_LevelGridScrollTopToBottom(benchmark::State& state) {
    BenchProcessState keep;
    ScrollView* grid = MakeGrid();
    Drawer draw(state.range(1) != 0);
    const float step = float(state.range(0));
    float dir = 1;
    auto frame = [&] {
        if (grid->Position() >= grid->MaxPosition()) dir = -1;
        if (grid->Position() <= 0) dir = 1;
        grid->OnScroll(dir * step);
        engine::App::Get().Step(kFrame);
        draw();
    };
    // One pass first, so every cell a screen can show exists.
    while (grid->Position() < grid->MaxPosition()) frame();
    const uint64_t before = BenchAllocations();
    int64_t frames = 0;
    for (auto _ : state) {
        frame();
        ++frames;
    }
    state.counters["allocs/frame"] = double(BenchAllocations() - before) / double(frames ? frames : 1);
    state.counters["cells"] = grid->CellCount();
    Finish();
}
BENCHMARK(BM_LevelGridScrollTopToBottom)
    ->Args({60, 0})
    ->Args({250, 0})
    ->Args({60, 1})
    ->Args({250, 1})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
