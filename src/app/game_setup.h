#pragma once
// Wires the game's scenes, persistent objects and automation keys into the engine.
#include "app/game_options.h"
#include "engine/app.h"

namespace game {

/// The first scene of the game.
inline constexpr const char* kStartScene = "PreLoadScene";

/// The hooks the app runs the game with, starting where the game's flags ask.
engine::GameHooks MakeGameHooks(const GameOptions& options = {});

/// Reads the player data into memory and starts the music, as the loading scene does.
void LoadPlayerDataAndMusic();

}  // namespace game
