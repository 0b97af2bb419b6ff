/*
 * Checks a save key by key and stops at the first problem, returned as a message; an empty string
 * means the save passed. Key names pass through Shown before they are quoted in a message.
 */
#include "save_shape.h"

#include <cstdint>
#include <limits>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

namespace cloud {
namespace {

// Keys are shown in messages: cut and made printable, so a hostile key cannot break a log line.
std::string Shown(const std::string& key) {
    std::string out;
    for (char c : key.substr(0, kMaxKeyLength)) {
        auto u = static_cast<unsigned char>(c);
        out.push_back(u >= 0x20 && u < 0x7f && c != '"' && c != '\\' ? c : '?');
    }
    return out;
}

}  // namespace

std::string SaveShapeProblem(const nlohmann::json& save) {
    if (!save.is_object()) return "\"save\" must be an object";
    if (save.size() > kMaxSaveKeys) return fmt::format("a save holds at most {} keys", kMaxSaveKeys);
    for (const auto& [key, value] : save.items()) {
        if (key.empty() || key.size() > kMaxKeyLength)
            return fmt::format("keys are 1 to {} characters", kMaxKeyLength);
        if (value.is_number_integer()) {
            // The JSON library keeps non-negative parsed integers as unsigned. They are compared
            // as such, since 18446744073709551615 read as signed would turn into -1 and pass.
            bool fits = value.is_number_unsigned()
                ? value.get<std::uint64_t>() <= std::uint64_t{std::numeric_limits<std::int32_t>::max()}
                : value.get<std::int64_t>() >= std::numeric_limits<std::int32_t>::min() &&
                      value.get<std::int64_t>() <= std::numeric_limits<std::int32_t>::max();
            if (!fits) return fmt::format("\"{}\" is out of the 32-bit range", Shown(key));
        } else if (value.is_string()) {
            if (value.get_ref<const std::string&>().size() > kMaxTextBytes)
                return fmt::format("\"{}\" is longer than {} bytes", Shown(key), kMaxTextBytes);
        } else {
            // Fractions, booleans, null, arrays and nested objects end here; even 1.0 counts as a
            // fraction.
            return fmt::format("\"{}\" must be an integer or a text", Shown(key));
        }
    }
    return {};
}

}  // namespace cloud
