#pragma once
// Writing a whole file so that a full disk, a crash or a cut power never leaves half of it: the
// bytes go to a temporary file in the same folder, which is synced and renamed over the old one.
#include <string>
#include <string_view>

namespace engine {

/// Replaces the file at path with bytes: afterwards it holds the old bytes or the new ones, never
/// a part. False with a short reason in error when it cannot (the temporary file is removed).
bool WriteFileAtomically(const std::string& path, std::string_view bytes, std::string& error);

}  // namespace engine
