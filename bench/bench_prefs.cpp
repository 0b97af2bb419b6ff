// Main-thread cost of the preference store's setters with the save every setter does.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "engine/pref_store.h"

namespace {

namespace fs = std::filesystem;

// A store shaped like the game's: a dozen-odd integer keys and, for range(0) levels won,
// the "levelStar" text with one entry per level.
void FillLikeTheGame(engine::PrefStore& s, int levels) {
    for (const char* key : {"coin", "UNDO", "SUGGEST", "SHUFFLE", "sound", "music", "CURR_LEVEL", "tut_1",
                            "tut_2", "tut_3", "tut_4", "TUT_TOUCHSPIN_LEVEL5", "rate", "daily_freecoin",
                            "daily_videocoin", "daily_videocoin_count", "daily_freerevive", "chest_star"})
        s.SetInt(key, 1);
    s.SetString("spin_lastTime", "1718000000");
    if (levels > 0) {
        std::string stars = "[";
        for (int level = 1; level <= levels; ++level)
            stars += (level > 1 ? ",\"" : "\"") + std::to_string(level) + "_3\"";
        stars += "]";
        s.SetString("levelStar", stars);
    }
}

fs::path BenchDir(const char* name) {
    return fs::temp_directory_path() / ("tiletrio_bench_prefs_" + std::to_string(::getpid())) / name;
}

// SetInt + Save as the game's setters do it: the disk write happens on the writer thread.
void BM_Prefs_SetIntAndSave(benchmark::State& state) {
    const fs::path dir = BenchDir("async");
    {
        engine::PrefStore s;
        s.Open(dir);
        FillLikeTheGame(s, int(state.range(0)));
        int coin = 0;
        for (auto _ : state) {
            s.SetInt("coin", ++coin);
            s.Save();
        }
        s.Flush();
    }
    fs::remove_all(dir.parent_path());
}
BENCHMARK(BM_Prefs_SetIntAndSave)->Arg(0)->Arg(1000)->Unit(benchmark::kMicrosecond);

// The same with the write done on the calling thread, for comparison: what Save avoids.
void BM_Prefs_SetIntAndSaveNow(benchmark::State& state) {
    const fs::path dir = BenchDir("sync");
    {
        engine::PrefStore s;
        s.Open(dir);
        FillLikeTheGame(s, int(state.range(0)));
        int coin = 0;
        for (auto _ : state) {
            s.SetInt("coin", ++coin);
            benchmark::DoNotOptimize(s.SaveNow());
        }
    }
    fs::remove_all(dir.parent_path());
}
BENCHMARK(BM_Prefs_SetIntAndSaveNow)->Arg(1000)->Unit(benchmark::kMicrosecond)->Iterations(200);

// Recording a win rewrites the "levelStar" text: its value checksum is over the whole text.
void BM_Prefs_SetLevelStarAndSave(benchmark::State& state) {
    const fs::path dir = BenchDir("stars");
    {
        engine::PrefStore s;
        s.Open(dir);
        FillLikeTheGame(s, int(state.range(0)));
        const std::string stars = s.GetString("levelStar");
        int n = 0;
        for (auto _ : state) {
            s.SetString("levelStar", stars.substr(0, stars.size() - 1) + (++n % 2 ? "]" : " ]"));
            s.Save();
        }
        s.Flush();
    }
    fs::remove_all(dir.parent_path());
}
BENCHMARK(BM_Prefs_SetLevelStarAndSave)->Arg(1000)->Unit(benchmark::kMicrosecond);

// One player action: a transaction of two setters and its one save, committed (range(1) 0) or
// rolled back (1: the values put back, nothing handed to the disk). The transaction keeps a copy
// of the values for its rollback, so its cost grows with the store (range(0) levels won).
void BM_Prefs_Transaction(benchmark::State& state) {
    const fs::path dir = BenchDir("transaction");
    const bool rollBack = state.range(1) != 0;
    {
        engine::PrefStore s;
        s.Open(dir);
        FillLikeTheGame(s, int(state.range(0)));
        int coin = 0;
        for (auto _ : state) {
            engine::PrefStore::Transaction action(s);
            s.SetInt("coin", ++coin);
            s.SetInt("UNDO", coin);
            s.Save();
            if (rollBack) action.Rollback();
        }
        s.Flush();
    }
    fs::remove_all(dir.parent_path());
}
BENCHMARK(BM_Prefs_Transaction)->ArgsProduct({{0, 1000}, {0, 1}})->Unit(benchmark::kMicrosecond);

// Opening the store at start: read, parse and verify every value of a full game's file.
void BM_Prefs_Open(benchmark::State& state) {
    const fs::path dir = BenchDir("open");
    {
        engine::PrefStore s;
        s.Open(dir);
        FillLikeTheGame(s, int(state.range(0)));
        s.SaveNow();
    }
    for (auto _ : state) {
        engine::PrefStore s;
        benchmark::DoNotOptimize(s.Open(dir));
    }
    fs::remove_all(dir.parent_path());
}
BENCHMARK(BM_Prefs_Open)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace
