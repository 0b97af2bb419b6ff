#pragma once
// Writing a whole file so that a full disk, a crash or a cut power never leaves half of it: the
// bytes go to a temporary file "<path>.tmp-XXXXXX" in the same folder, which is synced, renamed
// over the old one, and the folder synced so that the rename itself is on the disk.
#include <functional>
#include <string>
#include <string_view>

namespace engine {

/// Replaces the file at path with bytes: afterwards it holds the old bytes or the new ones, never
/// a part. beforeReplace, when given, runs once the new bytes are on the disk and just before they
/// take the old file's place (the preference store keeps a backup of the old file then). False
/// with a short reason in error when it cannot (a path that is not a regular file, a full disk;
/// the temporary file is removed).
bool WriteFileAtomically(const std::string& path, std::string_view bytes, std::string& error,
                         const std::function<void()>& beforeReplace = {});

}  // namespace engine
