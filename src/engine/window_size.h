#pragma once
// The desktop window's size: the first launch opens the game at most of the display's height in
// the game's 9:16 shape; afterwards the window opens at the size the player last gave it, kept
// in a one-line file of the data folder ("window_size": "W H", window points). A damaged or
// impossible remembered size is ignored with a log line.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

struct WindowSize {
    int width = 0;   ///< window points
    int height = 0;  ///< window points
    bool operator==(const WindowSize&) const = default;
};

/// The smallest window the game allows (its 9:16 shape at a readable size).
inline constexpr WindowSize kMinWindowSize{180, 320};
/// Share of the display's usable height the first window takes, in percent.
inline constexpr int kWindowHeightPercent = 90;
/// The size of the first window on a display whose usable area (without task bars) is
/// usableW x usableH points: 90% of the height at 9:16, narrower when the width is short.
WindowSize DefaultWindowSize(int usableW, int usableH);
/// A remembered size ("W H") checked against the display: nullopt when it is not two decimal
/// numbers, is below kMinWindowSize or larger than the usable area.
std::optional<WindowSize> ParseWindowSize(std::string_view text, int usableW, int usableH);
std::string FormatWindowSize(WindowSize size);

/// The file in the data folder that remembers the window's size.
std::filesystem::path WindowSizeFile(const std::filesystem::path& dataDir);
/// The remembered text, empty when there is none (or it cannot be read; logged).
std::string ReadRememberedWindowSize(const std::filesystem::path& dataDir);
/// Remembers a size (logged when it cannot be written).
void RememberWindowSize(const std::filesystem::path& dataDir, WindowSize size);

}  // namespace engine
