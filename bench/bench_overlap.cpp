// Overlap tracking on tile-like boards: our overlap world against Box2D sensors.
//
// The board: four floors of 1.2-wide tiles on a 1.2 grid, each floor shifted by half a cell
// (floor 0 at (0, 0), floor 1 at (0.6, 0), floor 2 at (0, 0.6), floor 3 at (0.6, 0.6)), so
// every tile overlaps its neighbours on the other floors and touches, without overlapping,
// its neighbours on its own floor. The work of one iteration is "a tile taken and returned":
// one box switched off, a Step, the box switched on again, a Step; the begin and end events
// are counted.
//
// Box2D set-up, and why. Box2D creates no contacts between two bodies unless one is dynamic
// (static-static and kinematic-kinematic pairs are never tested), so the tiles are dynamic
// bodies with zero gravity and fixed rotation carrying one sensor fixture each; they never
// move. They are left free to sleep, which is Box2D's cheapest case, and the returned tile is
// woken after SetEnabled(true), because contacts between sleeping bodies are not updated and
// would never begin. Box2D pads polygons with a skin of b2_polygonRadius and reports sensors
// as touching within that skin, so its boxes are shrunk by the skin plus 0.001: tiles then
// overlap in Box2D exactly when they overlap in our world (edges that only touch count in
// neither). Box2D reports EndContact at once inside SetEnabled(false) and BeginContact in the
// next Step; both are counted per pair. Before the first timing the set-up runs the workload on
// both and stops the benchmark with an error unless every iteration gives the same counts.
#include <benchmark/benchmark.h>
#include <box2d/box2d.h>

#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/overlap_world.h"

namespace {

constexpr float kTile = 1.2f;
constexpr float kHalf = kTile / 2;
constexpr int kFloors = 4;

std::vector<engine::Vec2> BoardTiles(int tiles) {
    std::vector<engine::Vec2> out;
    int perFloor = tiles / kFloors;
    int side = int(std::ceil(std::sqrt(double(perFloor))));
    for (int f = 0; f < kFloors; ++f) {
        engine::Vec2 offset{(f % 2) * kHalf, ((f / 2) % 2) * kHalf};
        int count = f == kFloors - 1 ? tiles - perFloor * (kFloors - 1) : perFloor;
        for (int i = 0; i < count; ++i) out.push_back({offset.x + (i % side) * kTile, offset.y + (i / side) * kTile});
    }
    return out;
}

// The tile taken in iteration k: a scattered walk over the whole board.
int TileOf(long k, int tiles) { return int((k * 7919L) % tiles); }

struct Counts {
    long begins = 0, ends = 0;
    bool operator==(const Counts&) const = default;
};

// ---- ours ----

struct PairCounter : engine::OverlapListener {
    Counts counts;
    // Each pair is heard by both boxes; count it once, on the box with the smaller index.
    void OnOverlapBegin(const engine::OverlapContact& c) override { counts.begins += c.self.index < c.other.index; }
    void OnOverlapEnd(const engine::OverlapContact& c) override { counts.ends += c.self.index < c.other.index; }
};

struct OurBoard {
    engine::OverlapWorld world;
    PairCounter counter;
    std::vector<engine::OverlapBoxId> ids;

    explicit OurBoard(int tiles) {
        engine::OverlapTag tag = world.InternTag("TileCheckCollision");
        for (engine::Vec2 p : BoardTiles(tiles))
            ids.push_back(world.CreateBox({p, {kHalf, kHalf}, tag, true, &counter, nullptr}));
        world.Step();
    }
    void TakeAndReturn(int tile) {
        world.SetEnabled(ids[tile], false);
        world.Step();
        world.SetEnabled(ids[tile], true);
        world.Step();
    }
};

// ---- Box2D ----

struct ContactCounter : b2ContactListener {
    Counts counts;
    void BeginContact(b2Contact*) override { ++counts.begins; }
    void EndContact(b2Contact*) override { ++counts.ends; }
};

struct Box2DBoard {
    std::unique_ptr<b2World> world = std::make_unique<b2World>(b2Vec2(0, 0));
    ContactCounter counter;
    std::vector<b2Body*> bodies;

    explicit Box2DBoard(int tiles) {
        world->SetContactListener(&counter);
        b2PolygonShape shape;
        float half = kHalf - b2_polygonRadius - 0.001f;
        shape.SetAsBox(half, half);
        b2FixtureDef fixture;
        fixture.shape = &shape;
        fixture.isSensor = true;
        for (engine::Vec2 p : BoardTiles(tiles)) {
            b2BodyDef def;
            def.type = b2_dynamicBody;
            def.fixedRotation = true;
            def.gravityScale = 0;
            def.position.Set(p.x, p.y);
            b2Body* body = world->CreateBody(&def);
            body->CreateFixture(&fixture);
            bodies.push_back(body);
        }
        world->Step(kDt, 8, 3);
    }
    // Lets every body fall asleep, Box2D's cheapest steady state.
    void Settle() {
        for (int i = 0; i < 60; ++i) world->Step(kDt, 8, 3);
    }
    void TakeAndReturn(int tile) {
        bodies[tile]->SetEnabled(false);
        world->Step(kDt, 8, 3);
        bodies[tile]->SetEnabled(true);
        bodies[tile]->SetAwake(true);
        world->Step(kDt, 8, 3);
    }
    static constexpr float kDt = 1.0f / 60.0f;
};

// Runs the workload on both for a stretch of iterations; empty when they agree, else why not.
std::string CheckSameCounts(int tiles) {
    static std::map<int, std::string> verdicts;
    if (auto it = verdicts.find(tiles); it != verdicts.end()) return it->second;
    std::string verdict;
    OurBoard ours(tiles);
    Box2DBoard theirs(tiles);
    if (!(ours.counter.counts == theirs.counter.counts) || ours.counter.counts.begins == 0)
        verdict = "initial overlaps differ: ours " + std::to_string(ours.counter.counts.begins) + ", Box2D " +
                  std::to_string(theirs.counter.counts.begins);
    theirs.Settle();
    for (long k = 0; verdict.empty() && k < std::min(tiles, 600); ++k) {
        ours.counter.counts = {};
        theirs.counter.counts = {};
        ours.TakeAndReturn(TileOf(k, tiles));
        theirs.TakeAndReturn(TileOf(k, tiles));
        if (!(ours.counter.counts == theirs.counter.counts) || ours.counter.counts.begins == 0)
            verdict = "iteration " + std::to_string(k) + ": ours " + std::to_string(ours.counter.counts.begins) + "/" +
                      std::to_string(ours.counter.counts.ends) + ", Box2D " +
                      std::to_string(theirs.counter.counts.begins) + "/" + std::to_string(theirs.counter.counts.ends);
    }
    return verdicts[tiles] = verdict;
}

void BM_Overlap_Ours(benchmark::State& state) {
    int tiles = int(state.range(0));
    if (std::string why = CheckSameCounts(tiles); !why.empty()) {
        state.SkipWithError(why.c_str());
        return;
    }
    OurBoard board(tiles);
    board.counter.counts = {};
    long k = 0;
    for (auto _ : state) board.TakeAndReturn(TileOf(k++, tiles));
    state.counters["events"] = benchmark::Counter(double(board.counter.counts.begins + board.counter.counts.ends) / double(k));
}

void BM_Overlap_Box2D(benchmark::State& state) {
    int tiles = int(state.range(0));
    if (std::string why = CheckSameCounts(tiles); !why.empty()) {
        state.SkipWithError(why.c_str());
        return;
    }
    Box2DBoard board(tiles);
    board.Settle();
    board.counter.counts = {};
    long k = 0;
    for (auto _ : state) board.TakeAndReturn(TileOf(k++, tiles));
    state.counters["events"] = benchmark::Counter(double(board.counter.counts.begins + board.counter.counts.ends) / double(k));
}

BENCHMARK(BM_Overlap_Ours)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Overlap_Box2D)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace
