/*
 * Turns the flag and value pairs kept by the app's parser into typed options, stopping at the
 * first bad value.
 */
#include "app/game_options.h"

#include <fmt/format.h>

#include "data/config.h"

namespace game {

std::optional<GameOptions> ParseGameOptions(const engine::AppOptions& options, std::string& error) {
    GameOptions o;
    // Other flags are passed over, and a repeated flag's last value wins.
    for (const auto& [flag, value] : options.gameFlags) {
        if (flag == "--level") {
            int n = 0;
            // "0" fails here, while a number above MAX_LEVEL gets the range message below.
            if (!engine::ParseDecimal(value, n) || n < 1) {
                error = fmt::format("--level takes a level number, not '{}'", value);
                return std::nullopt;
            }
            if (n > Config::MAX_LEVEL) {
                error = fmt::format("--level takes a level from 1 to {}, not {}", Config::MAX_LEVEL, n);
                return std::nullopt;
            }
            o.level = n;
        } else if (flag == "--daily") {
            o.daily = engine::ParseCivilDate(value);
            if (!o.daily) {
                error = fmt::format("--daily takes a date YYYY-MM-DD, not '{}'", value);
                return std::nullopt;
            }
        }
    }
    // Both fields may be set; the start scene's hook then tests daily first.
    return o;
}

}  // namespace game
