// The board of the largest level: reading and building it (tiles created, entrance started),
// one frame during the entrance and one frame of idle play, and the heap allocations of an idle
// frame, counted through a replaced global operator new (reported as the "allocs/frame" counter;
// steady play must allocate nothing); and a take with its Undo, the frames they play included.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>

#include "bench_alloc.h"
#include "bench_restore.h"
#include "board/game_level_manager.h"
#include "board/item_tile.h"
#include "rules/level_asset.h"
#include "board/level_board.h"
#include "data/config.h"
#include "engine/app.h"
#include "engine/log.h"
#include "engine/resources.h"
#include "engine/routine.h"
#include "engine/scene.h"
#include "engine/tween_manager.h"

namespace {
std::atomic<uint64_t> gAllocations{0};
}  // namespace

uint64_t BenchAllocations() { return gAllocations.load(std::memory_order_relaxed); }

// Kept out of line: inlined into this file's callers, GCC would pair malloc with a sized delete
// and warn about a mismatch that is not there.
[[gnu::noinline]] void* operator new(std::size_t n) {
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
[[gnu::noinline]] void* operator new[](std::size_t n) {
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
[[gnu::noinline]] void operator delete(void* p) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete[](void* p) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace {

constexpr float kFrame = 1.0f / 60.0f;

// The level with the most places of the 1000, found once.
int LargestLevel(int* placesOut = nullptr) {
    static int best = 0, bestPlaces = -1;
    if (bestPlaces < 0) {
        for (int n = 1; n <= LEVEL_COUNT; ++n) {
            LevelLoadResult r = LoadLevelAssetFromFile(LevelFilePath(engine::Resources().AssetDir(), n));
            if (r.IsValid() && r.asset->CountPlaces() > bestPlaces) {
                bestPlaces = r.asset->CountPlaces();
                best = n;
            }
        }
    }
    if (placesOut) *placesOut = bestPlaces;
    return best;
}

engine::Scene& FreshScene() {
    engine::log::SetEnabled(false);
    auto& scenes = engine::App::Get().Scenes();
    scenes.Register("BenchBoard", [](engine::Scene&) {});
    scenes.LoadScene("BenchBoard");
    scenes.EndOfFrame();
    engine::Routines().Clear();
    engine::Tweens().Clear();
    return *scenes.Active();
}

void Step() { engine::App::Get().Step(kFrame); }

void BM_LoadLargestLevel(benchmark::State& state) {
    BenchProcessState keep;
    int places = 0;
    const int level = LargestLevel(&places);
    engine::Scene& scene = FreshScene();
    for (auto _ : state) {
        LevelBoardResult r = LoadLevelBoard(scene, level);
        if (!r.IsValid()) {
            state.SkipWithError(r.error.c_str());
            return;
        }
        Step();  // the start step: grids read, kinds dealt, tiles created, entrance started
        benchmark::DoNotOptimize(r.board->listItemTileDatas.size());
        state.PauseTiming();
        r.levelGame->Destroy();
        Step();
        engine::Tweens().Clear();
        engine::Routines().Clear();
        state.ResumeTiming();
    }
    state.counters["level"] = level;
    state.counters["places"] = places;
}
BENCHMARK(BM_LoadLargestLevel)->Unit(benchmark::kMicrosecond);

// The board object of the largest level, after its start step.
GameLevelManager* BuildLargest(engine::Scene& scene) {
    LevelBoardResult r = LoadLevelBoard(scene, LargestLevel());
    if (!r.IsValid()) return nullptr;
    Step();
    return r.board;
}

void BM_BoardFrame_Entrance(benchmark::State& state) {
    BenchProcessState keep;
    engine::Scene& scene = FreshScene();
    GameLevelManager* board = BuildLargest(scene);
    if (!board) {
        state.SkipWithError("no board");
        return;
    }
    int frames = 0;
    for (auto _ : state) {
        Step();
        if (++frames == 60) {  // the entrance is nearly over: start a new board
            state.PauseTiming();
            board->GetNode()->Destroy();
            Step();
            engine::Tweens().Clear();
            engine::Routines().Clear();
            board = BuildLargest(scene);
            frames = 0;
            state.ResumeTiming();
        }
    }
    board->GetNode()->Destroy();
    Step();
}
BENCHMARK(BM_BoardFrame_Entrance)->Unit(benchmark::kMicrosecond);

// The largest board in play, its entrance over and every delayed uncover done; null (the
// benchmark stopped with an error) when it cannot be built.
GameLevelManager* LargestInPlay(benchmark::State& state) {
    GameLevelManager* board = BuildLargest(FreshScene());
    if (!board) {
        state.SkipWithError("no board");
        return nullptr;
    }
    board->Play().gameState = GAME_STATE::PLAYING;  // a board without a screen plays on its own state
    for (int i = 0; i < 180; ++i) Step();  // entrance over, every delayed uncover done
    return board;
}

void BM_BoardFrame_Play(benchmark::State& state) {
    BenchProcessState keep;
    GameLevelManager* board = LargestInPlay(state);
    if (!board) return;
    const uint64_t before = gAllocations.load();
    uint64_t frames = 0;
    for (auto _ : state) {
        Step();
        ++frames;
    }
    const uint64_t allocs = gAllocations.load() - before;
    state.counters["allocs/frame"] = frames ? double(allocs) / double(frames) : 0.0;
    state.counters["tiles"] = double(board->listItemTileDatas.size());
    board->GetNode()->Destroy();
    Step();
}
BENCHMARK(BM_BoardFrame_Play)->Unit(benchmark::kMicrosecond);

// One take and its Undo on the largest board at rest, each followed by the frames that play it
// out (the tiles below uncovered, the tile back on its floor): the tile taken is the first free
// one of the highest floor, which lies on tiles below, and it comes back over them.
void BM_BoardTakeAndUndo(benchmark::State& state) {
    BenchProcessState keep;
    GameLevelManager* board = LargestInPlay(state);
    if (!board) return;
    std::vector<ItemTile*> tiles;
    board->FloorTiles(tiles);
    ItemTile* top = nullptr;
    for (ItemTile* t : tiles)
        if (t->IsTouchable() && (!top || t->floorIndex > top->floorIndex)) top = t;
    if (!top) {
        state.SkipWithError("no free tile");
        return;
    }
    constexpr int kTakeFrames = 10, kUndoFrames = 16;
    for (auto _ : state) {
        top->SetItemTileSuggest();
        for (int i = 0; i < kTakeFrames; ++i) Step();
        board->UndoLastTake();
        for (int i = 0; i < kUndoFrames; ++i) Step();
    }
    state.counters["frames"] = kTakeFrames + kUndoFrames;
    state.counters["free_at_end"] = top->IsTouchable() ? 1 : 0;
    board->GetNode()->Destroy();
    Step();
}
BENCHMARK(BM_BoardTakeAndUndo)->Unit(benchmark::kMicrosecond);

}  // namespace
