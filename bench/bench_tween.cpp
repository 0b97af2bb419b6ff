// Cost of one frame of the tween manager with many running position tweens.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "engine/handle.h"
#include "engine/math_types.h"
#include "engine/tween_manager.h"

namespace {

struct Mover : engine::LifeTracked {
    engine::Vec3 pos{};
};

// One Update of range(0) Vec3 moves (endless yoyo, so every frame is a steady-state frame).
void BM_TweenUpdate(benchmark::State& state) {
    const int count = int(state.range(0));
    engine::TweenManager tweens;
    std::vector<std::unique_ptr<Mover>> movers;
    movers.reserve(size_t(count));
    for (int i = 0; i < count; ++i) {
        auto& m = movers.emplace_back(std::make_unique<Mover>());
        Mover* p = m.get();
        tweens.To(p->AsTarget(), [p] { return p->pos; }, [p](engine::Vec3 v) { p->pos = v; },
                  engine::Vec3{float(i % 100), 5, 0}, 0.5f + 0.001f * float(i % 500))
            .SetEase(engine::Ease::OutQuad)
            .SetLoops(-1, engine::LoopType::Yoyo);
    }
    tweens.Update(1.0f / 60, 1.0f / 60);  // start them all (lazy start values)
    for (auto _ : state) {
        tweens.Update(1.0f / 60, 1.0f / 60);
        benchmark::DoNotOptimize(movers.front()->pos);
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_TweenUpdate)->Arg(10000);

}  // namespace
