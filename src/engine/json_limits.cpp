/*
 * Measures bracket nesting in one scan of the characters and uses that count as a gate in front of
 * nlohmann::json, whose exceptions become a false return with an error text.
 */
#include "engine/json_limits.h"

#include <nlohmann/json.hpp>

namespace engine {

int JsonNestingDepth(std::string_view text, int limit) {
    int depth = 0, deepest = 0;
    bool inString = false, escaped = false;
    for (const char c : text) {
        if (inString) {
            // The character after a backslash is passed over, so an escaped quote does not end the
            // string.
            if (escaped) escaped = false;
            else if (c == '\\') escaped = true;
            else if (c == '"') inString = false;
            continue;
        }
        switch (c) {
            case '"': inString = true; break;
            case '[':
            case '{':
                if (++depth > deepest) {
                    deepest = depth;
                    // Ends the scan early: with limit 64 the 65th open level returns 65, while
                    // exactly 64 levels pass.
                    if (deepest > limit) return limit + 1;
                }
                break;
            case ']':
            case '}':
                // Stray closing brackets are ignored; a negative depth would hide nesting that
                // follows.
                if (depth > 0) --depth;
                break;
            default: break;
        }
    }
    return deepest;
}

bool ParseJsonLimited(std::string_view text, nlohmann::json& out, std::string& error, int maxDepth) {
    out = nullptr;
    // Counted before parsing, so a deep text is refused without building any of it.
    if (JsonNestingDepth(text, maxDepth) > maxDepth) {
        error = "nested deeper than " + std::to_string(maxDepth) + " levels";
        return false;
    }
    try {
        out = nlohmann::json::parse(text.begin(), text.end());
        return true;
    } catch (const nlohmann::json::exception& e) {
        out = nullptr;
        error = text.empty() ? std::string("empty text") : std::string("not valid JSON (") + e.what() + ")";
        return false;
    } catch (const std::exception& e) {
        out = nullptr;
        error = std::string("could not be read (") + e.what() + ")";
        return false;
    }
}

}  // namespace engine
