#pragma once
// The automation state's keys for the menu scenes: "menu" (level text, chest, hack mode),
// "levelSelect" (the grid: built, star total, scroll position, the cells on screen with their
// look) and "audio" (switches, music playing and its track). Absent outside their scenes.
#include <nlohmann/json_fwd.hpp>

namespace game {
void WriteMenuState(nlohmann::json& state);
}
