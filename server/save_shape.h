#pragma once
// What a save sent to the cloud may look like: the preference store's values and nothing else.
// Only shape and size are checked; what the values mean is the game's business.
#include <string>

#include <nlohmann/json_fwd.hpp>

namespace cloud {

inline constexpr std::size_t kMaxSaveKeys = 256;
inline constexpr std::size_t kMaxKeyLength = 64;
inline constexpr std::size_t kMaxTextBytes = 4096;

/// Empty when save is an object of at most 256 keys of 1 to 64 characters, each holding a 32-bit
/// integer or a text of at most 4 KiB; else what is wrong, naming the first bad key.
std::string SaveShapeProblem(const nlohmann::json& save);

}  // namespace cloud
