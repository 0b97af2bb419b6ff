#pragma once
// Which renderer the desktop window draws with on a display, remembered between launches.
// Finding out costs a whole OpenGL renderer (40 ms and some 60 MB on a CPU rasteriser), so it is
// done once per display: the answer is kept in a two-line file of the data folder ("renderer":
// the display's key, then "accelerated" or "software") and a later launch on the same display
// goes straight to that renderer. A display is its video driver, its name and its mode: another
// monitor, another X server or another resolution asks again.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

enum class RenderChoice {
    Accelerated,  ///< OpenGL (or another GPU API) drawn by a graphics chip
    Software,     ///< SDL's own 2D renderer: OpenGL here is a CPU rasteriser, or there is none
};

/// The key of a display: video driver, the display server's address (e.g. X's DISPLAY), the
/// display's name and its desktop mode (pixels and refresh rate). Line breaks become spaces.
std::string DisplayKey(std::string_view driver, std::string_view server, std::string_view name, int width, int height,
                       int refreshHz);
/// The file's text for a choice made on the display with that key.
std::string FormatRenderChoice(std::string_view displayKey, RenderChoice choice);
/// The choice remembered in text for the display with that key: nullopt when the text is of
/// another display, damaged or empty.
std::optional<RenderChoice> ParseRenderChoice(std::string_view text, std::string_view displayKey);

/// The file in the data folder that remembers the choice.
std::filesystem::path RenderChoiceFile(const std::filesystem::path& dataDir);
/// The remembered text, empty when there is none (or it cannot be read; logged).
std::string ReadRememberedRenderChoice(const std::filesystem::path& dataDir);
/// Remembers the choice made on a display (logged when it cannot be written).
void RememberRenderChoice(const std::filesystem::path& dataDir, std::string_view displayKey, RenderChoice choice);

}  // namespace engine
