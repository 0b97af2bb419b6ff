#pragma once
// The game's keys of the automation state object and its automation commands.
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace game {

/// Adds gameState, level, coins, boosters, board, tray, undo, stars, popups, and what happened
/// since the previous `state` print: sounds, events, toasts.
void WriteGameState(nlohmann::json& state);

/// After a `state` print: the sounds, events and toasts lists start anew.
void StartNewStateLists();

/// "ads fill|none", "ads reward complete|skip". Returns false with an error for anything else.
bool RunGameCommand(const std::vector<std::string>& words, std::string& error);

}  // namespace game
