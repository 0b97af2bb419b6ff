#pragma once
// Text drawn without any font file: a built-in 5 x 7 pixel face (capitals, digits and a few
// signs) rendered into a picture. The damaged-files screen falls back on it when the game's
// font cannot be loaded, so its message is readable whatever the state of the assets.
#include <string>
#include <string_view>
#include <vector>

#include "engine/resources.h"

namespace pixel_text {

/// Pixels per character cell, spacing included: width and height.
inline constexpr int kCellWidth = 6;
inline constexpr int kCellHeight = 9;

/// Breaks text into lines of at most maxChars characters at spaces (a longer word is cut).
std::vector<std::string> Wrap(std::string_view text, int maxChars);
/// White text on transparent pixels, one line per entry, each centred; letters in capitals,
/// characters the face lacks as a small box.
engine::TextureHandle Render(const std::vector<std::string>& lines);

}  // namespace pixel_text
