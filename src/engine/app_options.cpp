/*
 * Turns the words of the command line into an AppOptions in one pass from left to right, stopping
 * at the first word it cannot accept. A flag with a value takes the following word through one
 * shared helper, which moves the loop on past it. The engine's flags are compared before the
 * game's, and a word that matches neither ends the parse. Failures and --help leave the same way,
 * with nullopt and a text in error.
 */
#include "engine/app_options.h"

#include <fmt/format.h>

#include <algorithm>

#include "engine/file_read.h"

namespace engine {

namespace {

// Scripts are small; anything this large is not one.
constexpr size_t kMaxScriptBytes = 16u << 20;

}  // namespace

std::optional<AppOptions> ParseAppOptions(int argc, char** argv, std::string& error,
                                          std::span<const GameFlag> gameFlags) {
    AppOptions o;
    std::string program = argc > 0 && argv[0] ? argv[0] : "app";
    if (auto slash = program.rfind('/'); slash != std::string::npos) program.erase(0, slash + 1);
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Captures i by reference, so taking a value also skips it in the loop. The next word is
        // taken whatever it looks like: "--scene --log" asks for a scene called "--log" and leaves
        // forceLog false.
        auto value = [&](const char* flag) -> const char* {
            if (i + 1 >= argc) {
                error = std::string(flag) + " needs a value";
                return nullptr;
            }
            return argv[++i];
        };
        if (a == "--headless") {
            o.headless = true;
        } else if (a == "--log") {
            o.forceLog = true;
        } else if (a == "--fps") {
            o.showFps = true;
        } else if (a == "--data-dir") {
            const char* v = value("--data-dir");
            if (!v) return std::nullopt;
            // An empty dataDir stands for the per-user folder, so an empty value let through would
            // silently use the player's own saves.
            if (!*v) {
                error = "--data-dir takes a folder";
                return std::nullopt;
            }
            o.dataDir = v;
        } else if (a == "--seed") {
            const char* v = value("--seed");
            if (!v) return std::nullopt;
            uint64_t s = 0;
            // Refuses "-1" at its first character, "12x" for what is left over, and
            // 18446744073709551616 because it overflows 64 bits.
            if (!ParseDecimal(v, s)) {
                error = "--seed takes a whole number from 0 to 18446744073709551615, not '" + std::string(v) + "'";
                return std::nullopt;
            }
            o.seed = s;
        } else if (a == "--clock") {
            const char* v = value("--clock");
            if (!v) return std::nullopt;
            o.clock = device_clock::Parse(v);
            if (!o.clock) {
                error = "--clock takes a local time YYYY-MM-DDTHH:MM:SS, not '" + std::string(v) + "'";
                return std::nullopt;
            }
        } else if (a == "--scene") {
            const char* v = value("--scene");
            if (!v) return std::nullopt;
            // Not checked here, since scenes are registered later: App::Run refuses an unknown
            // name.
            o.scene = v;
        } else if (a == "--script") {
            const char* v = value("--script");
            if (!v) return std::nullopt;
            o.script = v;
            if (o.script.empty()) {
                error = "--script takes a file or -";
                return std::nullopt;
            }
            // Read whole before anything starts: a folder, a FIFO or a missing file is a bad flag.
            if (o.script != "-") {
                const FileReadResult read = ReadRegularFile(o.script, kMaxScriptBytes, o.scriptText);
                if (!read.Ok()) {
                    error = "--script: cannot read " + o.script + ": " + read.error;
                    return std::nullopt;
                }
            }
        } else if (a == "--help" || a == "-h") {
            error = "usage: " + program + " [--headless] [--data-dir DIR] [--seed N] [--clock YYYY-MM-DDTHH:MM:SS] [--scene NAME]";
            for (const GameFlag& g : gameFlags) error += fmt::format(" [{} {}]", g.name, g.valueHelp);
            error += " [--log] [--fps] [--script FILE|-]";
            return std::nullopt;
        } else if (auto g = std::find_if(gameFlags.begin(), gameFlags.end(), [&](const GameFlag& f) { return f.name == a; });
                   g != gameFlags.end()) {
            const char* v = value(a.c_str());
            if (!v) return std::nullopt;
            // A repeated game flag adds another pair, whereas a repeated engine flag overwrites
            // its earlier value.
            o.gameFlags.emplace_back(a, v);
        } else {
            error = "unknown option " + a;
            return std::nullopt;
        }
    }
    return o;
}


}  // namespace engine
