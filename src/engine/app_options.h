#pragma once
// The command line of the app: the engine's own flags parsed strictly, and the flags a game
// names as its own taken off the line for the game to read.
#include <charconv>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/device_clock.h"

namespace engine {

/// A flag that belongs to the game (say "--level" with the value help "N"): the engine takes it
/// and its value off the command line and hands both to the game (AppOptions::gameFlags).
struct GameFlag {
    std::string_view name;
    std::string_view valueHelp;  ///< shown in the usage line after the flag
};

struct AppOptions {
    bool headless = false;
    std::string dataDir;                          ///< empty: the platform's per-user folder
    std::optional<uint64_t> seed;
    std::optional<device_clock::DateTime> clock;
    std::string scene;                            ///< start scene override
    /// The game's own flags as given (name, value), in command-line order.
    std::vector<std::pair<std::string, std::string>> gameFlags;
    bool forceLog = false;
    bool showFps = false;                         ///< the frame-time line from the start
    std::string script;                           ///< file, or "-" for standard input
    std::string scriptText;                       ///< the script file's commands, read with the flags
    // Who the app is: set by the game before Init (the per-user data folder and the window title).
    std::string organisation;
    std::string application;
    std::string title;
};

/// Parses the command line strictly (decimal numbers only, the clock in its one format, a
/// script that is a readable regular file, read here); the game's flags (each taking a value)
/// are kept for the game as given. On error returns nullopt and fills error with a line naming
/// the flag (for --help, the usage line, which starts "usage:").
std::optional<AppOptions> ParseAppOptions(int argc, char** argv, std::string& error,
                                          std::span<const GameFlag> gameFlags = {});

/// True when a run with these options opens a window on its start scene: its first frame
/// presented is the start scene's, before anything else is made (a script or another first
/// scene starts with everything made, as headless runs do).
inline bool StartsOnSplash(const AppOptions& o) { return !o.headless && o.script.empty() && o.scene.empty(); }

/// A whole decimal number made of digits only: no sign, blank, base prefix or anything after.
template <typename T>
bool ParseDecimal(std::string_view s, T& out) {
    if (s.empty() || s.front() < '0' || s.front() > '9') return false;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && end == s.data() + s.size();
}

}  // namespace engine
