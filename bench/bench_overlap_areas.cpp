// One step of the overlap areas of a board at rest: tiles three levels deep under a board and
// a table, as the game screen holds them. moving:1 moves one tile a step, moving:2 the board
// (every tile follows it).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/overlap_area.h"
#include "engine/scene.h"

namespace {

void BM_OverlapAreasStep(benchmark::State& state) {
    auto scene = std::make_unique<engine::Scene>("BenchOverlaps");
    engine::Node* table = scene->CreateRoot("table");
    engine::Node* board = table->AddChild("board");
    board->SetSize({1080, 1400});
    std::vector<engine::Node*> tiles;
    for (int i = 0; i < int(state.range(0)); ++i) {
        engine::Node* layer = board->AddChild("layer");
        engine::Node* tile = layer->AddChild("tile");
        tile->SetLocalPosition({float(i % 20) * 50.f, float(i / 20) * 50.f, 0});
        tile->AddComponent<engine::OverlapArea>(engine::Vec2{48, 48}, "tile");
        tiles.push_back(tile);
    }
    const int moving = int(state.range(1));
    float x = 0;
    for (auto _ : state) {
        x += 0.5f;
        if (moving == 1) tiles[0]->SetLocalPosition({x, 0, 0});
        if (moving == 2) board->SetLocalPosition({x, 0, 0});
        engine::OverlapArea::StepAll();
    }
    state.counters["areas"] = double(tiles.size());
}
BENCHMARK(BM_OverlapAreasStep)
    ->Args({600, 0})
    ->Args({600, 1})
    ->Args({600, 2})
    ->ArgNames({"areas", "moving"})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
