// The scroll view over a grid of 1000 level-like cells (a picture, a number, three stars), in a
// frame the size of the level select's. Frames run through the app's frame loop, headless, and
// are drawn (range(1) = 1) or not:
//   Idle           a screen of the grid shown, nothing moving;
//   ShowOneScreen  every cell of the screen bound anew each frame: what showing one screen of the
//                  grid costs;
//   ScrollTopToBottom  the grid scrolled from top to bottom and back at range(0) units a frame
//                  (60: a brisk flick's 3600 a second), with the heap allocations of a
//                  scrolling frame ("allocs/frame", 0 once the screen's worth of cells exists).
// A scrolling frame must cost no more than ShowOneScreen, whatever the length of the list.
#include <benchmark/benchmark.h>

#include <string>

#include "bench_alloc.h"
#include "engine/app.h"
#include "engine/canvas.h"
#include "engine/renderer.h"
#include "engine/window.h"
#include "engine/log.h"
#include "engine/scene.h"
#include "engine/text_label.h"
#include "engine/ui_image.h"
#include "ui/fk_ui_button.h"
#include "ui/scroll_view.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;

// Builds the grid in a fresh scene and shows its first screen.
ScrollView* MakeGrid() {
    engine::log::SetEnabled(false);
    auto& scenes = engine::App::Get().Scenes();
    scenes.Register("BenchScroll", [](engine::Scene& scene) {
        engine::Node* canvas = scene.CreateRoot("Canvas");
        canvas->AddComponent<engine::Canvas>();
        engine::Node* templ = canvas->AddChild("cellTemplate");
        templ->SetSize({200, 230});
        templ->AddComponent<engine::Image>("UI/Menu/level_cell");
        auto* b = templ->AddComponent<FKUIButton>();
        b->UseOnPointerClick = true;
        templ->AddChild("txtLevel")->AddComponent<engine::TextLabel>("1");
        for (int i = 0; i < 3; ++i) templ->AddChild("star" + std::to_string(i))->AddComponent<engine::Image>("UI/Menu/level_star_on");
        engine::Node* frame = canvas->AddChild("scrollLevels");
        frame->SetSize({920, 1300});
        auto* grid = frame->AddComponent<ScrollView>();
        grid->columns = 4;
        grid->cellSize = {200, 230};
        grid->spacing = {20, 20};
        grid->SetCellTemplate(templ);
        grid->SetBinder([](engine::Node* cell, int index) {
            char text[16];
            std::snprintf(text, sizeof text, "%d", index + 1);
            cell->Child(0)->GetComponent<engine::TextLabel>()->SetText(text);
            for (int i = 0; i < 3; ++i) cell->Child(size_t(1 + i))->SetActive(index % 4 > i);
        });
        grid->SetItemCount(1000);
    });
    scenes.LoadScene("BenchScroll");
    scenes.EndOfFrame();
    engine::App::Get().Step(kFrame);
    return scenes.Active()->Find("scrollLevels")->GetComponent<ScrollView>();
}

// Draws the frame when the benchmark asks for drawing.
struct Drawer {
    explicit Drawer(bool on) {
        if (!on) return;
        window = engine::Window::Create(true).window;
        if (window) renderer.SetTarget(window->GetRenderer());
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
}

void BM_LevelGridIdle(benchmark::State& state) {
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
    ScrollView* grid = MakeGrid();
    Drawer draw(state.range(0) != 0);
    int shift = 0;
    for (auto _ : state) {
        // Each frame the screen shows other numbers (four pages apart), so every cell is new.
        shift = (shift + 1) % 4;
        grid->SetPosition(float(shift) * 1250 * 4);
        grid->NotifyListChanged();
        engine::App::Get().Step(kFrame);
        draw();
    }
    Finish();
}
BENCHMARK(BM_LevelGridShowOneScreen)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// Top to bottom and back, range(0) units a frame (60 a frame is a brisk flick's 3600 per second).
void BM_LevelGridScrollTopToBottom(benchmark::State& state) {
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
