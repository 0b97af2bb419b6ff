// The benchmarks' entry: the game's sorting layers are registered as the game does at start.
#include <benchmark/benchmark.h>

#include "app/game_layers.h"

int main(int argc, char** argv) {
    game::RegisterSortingLayers();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
