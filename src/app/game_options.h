#pragma once
// The game's own command-line flags: a level or a daily puzzle to play at start.
#include <optional>
#include <string>

#include "engine/app_options.h"
#include "engine/civil_date.h"

namespace game {

/// The flags the game reads: "--level N" (with --scene Play, that level) and "--daily
/// YYYY-MM-DD" (with --scene Play, the daily puzzle of that date).
inline constexpr engine::GameFlag kGameFlags[] = {{"--level", "N"}, {"--daily", "YYYY-MM-DD"}};

struct GameOptions {
    std::optional<int> level;
    std::optional<engine::CivilDate> daily;
};

/// Reads the game's flags the app's parser kept (AppOptions::gameFlags): a level the game has,
/// a real date. On error nullopt and a line naming the flag in error.
std::optional<GameOptions> ParseGameOptions(const engine::AppOptions& options, std::string& error);

}  // namespace game
