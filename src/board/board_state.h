#pragma once
// The board's part of the automation state object: "board" (floors and every tile still on a
// floor, in board order), "tray" (left to right, tiles in flight included) and "undo" (the undo
// history, oldest first). Writes nothing while there is no board.
#include <nlohmann/json_fwd.hpp>

void WriteBoardState(nlohmann::json& state);
