#pragma once
// Wires the game's scenes, persistent objects and automation keys into the engine.
#include "engine/app.h"

namespace game {

/// The first scene of the game.
inline constexpr const char* kStartScene = "PreLoadScene";

/// The hooks the app runs the game with.
engine::GameHooks MakeGameHooks();

/// Reads the player data into memory and starts the music, as the loading scene does.
void LoadPlayerDataAndMusic();

}  // namespace game
