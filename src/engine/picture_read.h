#pragma once
// Reading a picture file's pixels. A PNG is decoded through libpng's simplified interface where
// the build has libpng (the desktop), which hands its complaints back instead of printing them:
// a damaged picture then gives the game's one line and nothing else. Any other picture, and
// every picture in the browser, goes through SDL_image, but for those the page decoded itself
// (engine/web/web_platform.h, TakeDecodedPicture).
#include <SDL.h>

#include <string>

namespace engine {

/// Pictures with more pixels than this are refused unread (the largest shipped is 1080 x 1920).
inline constexpr long long kMaxPicturePixels = 4096LL * 4096LL;

/// The file's pixels as RGBA32, or nullptr with error set ("a CRC error in IDAT", "4000 x 9000
/// pixels is too large"). Touches no shared state, so it runs on worker threads too.
SDL_Surface* ReadPictureRgba(const std::string& file, std::string& error);

}  // namespace engine
