#pragma once
// Reading JSON that comes from outside the program (the preference file, level maps, animation
// descriptions, layouts, configuration, script values) with a bound on nesting. The JSON
// library parses without recursion, but printing, comparing and copying a value recurse once per
// level, so a text nested a hundred thousand deep would overflow the stack long after it was
// accepted. Every outside text goes through ParseJsonLimited; nothing deeper than the limit is
// ever built.
#include <cstddef>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

namespace engine {

/// Deepest nesting of arrays and objects any outside JSON text may have. Our files use at most
/// a handful of levels; layouts of nested views stay far below this.
inline constexpr int kJsonMaxDepth = 64;

/// The deepest nesting of arrays and objects in text (0 for a plain value), counted without
/// parsing; counting stops at limit + 1. Brackets inside strings do not count; text that is not
/// JSON gives the depth of its brackets.
int JsonNestingDepth(std::string_view text, int limit = kJsonMaxDepth);

/// Parses outside JSON text into out. Fails, leaving out null, with a short reason in error
/// ("nested deeper than 64 levels", "not valid JSON (...)") when the text nests deeper than
/// maxDepth or is not JSON. Never throws.
[[nodiscard]] bool ParseJsonLimited(std::string_view text, nlohmann::json& out, std::string& error,
                                    int maxDepth = kJsonMaxDepth);

}  // namespace engine
