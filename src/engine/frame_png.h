#pragma once
// Writing the frame a renderer has drawn as a PNG file: a screenshot.
#include <SDL.h>

#include <string>

namespace engine {

/// Writes what target has drawn (after drawing, before presenting) to path as a PNG, through a
/// temporary file renamed into place. frame, when not null, is the memory the target draws into
/// (headless): it is written as it is instead of being read back. False, a log line and the
/// reason in error (when given) on failure (a full disk, a path that is not a regular file),
/// never a truncated file.
bool SaveFramePng(SDL_Renderer* target, SDL_Surface* frame, const std::string& path, std::string* error = nullptr);

}  // namespace engine
