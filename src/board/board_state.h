#pragma once
// The board's part of the automation state object: "board" (floors and every tile still on a
// floor, in board order), "tray" (left to right, tiles in flight included) and "undo" (the undo
// history, oldest first) of the board it is given. Writes nothing for no board.
#include <nlohmann/json_fwd.hpp>

class GameLevelManager;

void WriteBoardState(nlohmann::json& state, const GameLevelManager* board);
