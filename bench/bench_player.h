#pragma once
// A fresh player's data in a scratch folder of the benchmark's own, with the game's scenes and
// services set up once per process (the ad networks too when `withLateSetup`).
#include <unistd.h>

#include <filesystem>
#include <string>

#include "app/game_setup.h"
#include "data/config.h"
#include "engine/log.h"
#include "engine/pref_store.h"

namespace bench {

inline std::filesystem::path OpenFreshPlayer(const std::string& name, bool withLateSetup = false) {
    engine::log::SetEnabled(false);
    const auto dir = std::filesystem::temp_directory_path() / ("tiletrio_bench_" + name + "_" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    engine::Prefs().Open(dir);
    static engine::GameHooks hooks = [] {
        engine::GameHooks made = game::MakeGameHooks();
        made.setup();
        return made;
    }();
    static bool lateDone = false;
    if (withLateSetup && !lateDone) {
        hooks.lateSetup();
        lateDone = true;
    }
    Config::LoadPlayerData();
    return dir;
}

}  // namespace bench
