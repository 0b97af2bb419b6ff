#pragma once
// Wires the game's scenes, persistent objects and automation keys into the engine.
#include "engine/app.h"

namespace game {

/// The hooks the app runs the game with.
engine::GameHooks MakeGameHooks();

}  // namespace game
