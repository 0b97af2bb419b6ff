#pragma once
// What a request body and a save sent to the cloud may look like: a JSON object with each key
// once, and as the save the preference store's values and nothing else. Only shape and size are
// checked; what the values mean is the game's business. The sizes are the game's own
// (data/cloud_save_limits.h).
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "data/cloud_save_limits.h"

namespace cloud {

using cloud_save_limits::kMaxKeyChars;
using cloud_save_limits::kMaxKeys;
using cloud_save_limits::kMaxTextBytes;

/// Parses a request body as the bounded reader does (engine/json_limits.h) and refuses an
/// object that names one key twice at any depth, where a reader would keep one of the two
/// silently. False with the reason in error ("holds the key \"coin\" twice", "not valid JSON
/// (...)", "nested deeper than 64 levels"); out is then null. Never throws.
[[nodiscard]] bool ParseBody(std::string_view text, nlohmann::json& out, std::string& error);

/// Empty when save is an object of at most 256 keys of 1 to 64 characters (code points of valid
/// UTF-8, no control character), each holding a 32-bit integer or a text of at most 32 KiB; else
/// what is wrong, naming the first bad key.
std::string SaveShapeProblem(const nlohmann::json& save);

}  // namespace cloud
