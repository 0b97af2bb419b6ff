// Drawing cost: one frame of 500 world sprites (about a full board of tiles with their shadows)
// plus a small UI canvas, headless on the software renderer at 1080 x 1920; and the collect and
// sort part alone, which also runs for touch picking.
#include <SDL.h>
#include <SDL_image.h>
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <span>

#include "engine/camera.h"
#include "engine/canvas.h"
#include "engine/renderer.h"
#include "engine/resources.h"
#include "engine/scene.h"
#include "engine/sprite_renderer.h"
#include "engine/ui_image.h"
#include "engine/window.h"

#include "bench_restore.h"

namespace {

// The constructor does all the set-up before timing starts: it writes one picture, points the
// resources at it, then builds a camera, a board of sprites and a canvas of images that all name
// that picture.
struct BenchScene {
    // Declared first, so it is destroyed last: the asset folder is put back and the empty scene
    // loaded only after the scene, resources and window below are gone.
    BenchProcessState keep;  // the asset folder goes back to the game's
    std::unique_ptr<engine::Window> window;
    std::unique_ptr<engine::Scene> scene;
    engine::Renderer renderer;

    explicit BenchScene(int sprites) {
        namespace fs = std::filesystem;
        const fs::path dir = fs::temp_directory_path() / "tiletrio_bench_assets";
        fs::create_directories(dir / "Sprite");
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 128, 128, 32, SDL_PIXELFORMAT_RGBA32);
        SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 200, 120, 40, 255));
        IMG_SavePNG(s, (dir / "Sprite/tile.png").c_str());
        SDL_FreeSurface(s);
        // Must come before the nodes are made, since their components name "Sprite/tile" relative
        // to this folder.
        engine::Resources().SetAssetDir(dir.string());

        window = engine::Window::Create(true).window;
        renderer.SetTarget(window->GetRenderer());
        scene = std::make_unique<engine::Scene>("Bench");
        scene->CreateRoot("Main Camera")->AddComponent<engine::Camera>();
        engine::Node* board = scene->CreateRoot("Board");
        for (int i = 0; i < sprites; ++i) {
            // Sprites go round the five floors before moving to the next cell, so 500 give 100
            // cells, ten by ten. Sprite 237 is floor 2, cell 47 (column 7, row 4), at x 3.0, y
            // -1.2, z -2.
            const int floor = i % 5, cell = i / 5;
            engine::Node* n = board->AddChild("tile");
            n->SetLocalPosition({float(cell % 10) * 1.2f - 6 + float(floor) * 0.3f,
                                 float(cell / 10) * 1.2f - 6, -float(floor)});
            auto* sr = n->AddComponent<engine::SpriteRenderer>("Sprite/tile");
            sr->SetSize({1.2f, 1.2f});
            // Floors 3 and 4 share the layer "Floor4".
            sr->SetSortingLayer(floor == 0 ? "Floor1" : floor == 1 ? "Floor2" : floor == 2 ? "Floor3" : "Floor4");
            // A row step of 20 exceeds the ten columns, so the orders of two rows never mix: row 0
            // has 400 to 409, row 1 has 380 to 389.
            sr->SetSortingOrder(cell % 10 - 20 * (cell / 10) + 400);
        }
        engine::Node* canvas = scene->CreateRoot("Canvas");
        canvas->AddComponent<engine::Canvas>()->SetSortingLayer("UI");
        for (int i = 0; i < 20; ++i) {
            engine::Node* n = canvas->AddChild("btn");
            n->SetSize({120, 120});
            n->SetLocalPosition({float(i % 5) * 150 - 300, -800 + float(i / 5) * 150, 0});
            n->AddComponent<engine::Image>("Sprite/tile");
        }
    }
    // The scene goes first because its components use the resources, and the window last because
    // loaded textures belong to its SDL renderer.
    ~BenchScene() {
        scene.reset();
        engine::Resources().Clear();
        window.reset();
    }
    // The span points at the member itself, so it is valid only while this object lives, and
    // sceneRaw must be set before the first call.
    std::span<engine::Scene* const> Scenes() { return {&sceneRaw, 1}; }
    engine::Scene* sceneRaw = nullptr;
};

void BM_Frame500Sprites(benchmark::State& state) {
    BenchScene b(500);
    b.sceneRaw = b.scene.get();
    for (auto _ : state) {
        // Collecting is repeated each frame because DrawCollected works from the list it leaves.
        b.renderer.Collect(b.Scenes());
        b.renderer.DrawCollected();
        benchmark::ClobberMemory();
    }
    state.counters["items"] = double(b.renderer.Items().size());
}
BENCHMARK(BM_Frame500Sprites)->Unit(benchmark::kMillisecond);

void BM_CollectSort500Sprites(benchmark::State& state) {
    BenchScene b(500);
    b.sceneRaw = b.scene.get();
    for (auto _ : state) {
        b.renderer.Collect(b.Scenes());
        // Using the list's address keeps the compiler from dropping the work, as nothing is drawn
        // here.
        benchmark::DoNotOptimize(b.renderer.Items().data());
    }
    state.counters["items"] = double(b.renderer.Items().size());
}
BENCHMARK(BM_CollectSort500Sprites)->Unit(benchmark::kMicrosecond);

}  // namespace
